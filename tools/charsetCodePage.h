// What a catalogue's header entry says about its encoding, in the library's terms: the
// charset it names and the Windows code page that charset stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hostkit {

// Code page 20127, US-ASCII: every code page the library widens translations with
// shows its characters unchanged.
constexpr std::uint32_t kAsciiCodePage = 20127;

// The charset of the header entry's Content-Type field ("charset=CP1252"), or empty
// when the header names none.
std::string charsetOfHeaderEntry(const std::string& header);

// The Windows code page a charset name stands for (case and the separators "-" and "_"
// do not matter: "windows-1252", "CP1252" and "cp_1252" all give 1252), or nothing for
// a name that is no code page the library converts with.
std::optional<std::uint32_t> codePageOfCharset(const std::string& charset);

// The code page a command-line argument names: a number ("1252"), or any name
// codePageOfCharset knows ("windows-1252", "Shift_JIS", "UTF-8").
std::optional<std::uint32_t> codePageOfName(const std::string& name);

// Whether text in the charset's code page displays unchanged when widened with
// codePage.
bool charsetFitsCodePage(std::uint32_t charsetCodePage, std::uint32_t codePage);

}  // namespace hostkit
