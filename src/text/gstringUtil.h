// Text conversion: narrow text in a Windows code page <-> wide UTF-16 text, and the
// library's own UTF-8 encoder. A std::wstring holds one UTF-16 unit per element on
// every platform. All functions are stateless and safe to call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/terminatedText.h"

namespace hostkit {

// The system's ANSI code page, and UTF-8.
constexpr std::uint32_t kAnsiCodePage = 0;
constexpr std::uint32_t kUtf8CodePage = 65001;

// Writes the UTF-8 sequence of value (one to six bytes, shortest form, no terminator)
// to destination. Answers the number of bytes written, -1 when value is 0x80000000 or
// more, -2 when capacity is smaller than the sequence; nothing is written on failure.
std::int32_t encodeUtf8CodePoint(char* destination, std::uint32_t value, std::int32_t capacity);

// Encodes every unit by itself (surrogates are not paired; a pair gives two three-byte
// sequences). NUL units are dropped and the units behind them still converted.
// Never fails for want of room or range: a 16-bit unit takes at most three bytes, so the
// encoder's guard (a sequence too long, a value out of range) cannot be reached, and the
// error text "UTF8 error: result too large" is never thrown. Only std::bad_alloc escapes.
std::string toUtf8(const std::wstring& text);

// Encodes the units before the first NUL unit. Never fails.
std::string toUtf8UpToNul(const std::wstring& text);

// Widens narrow text in codePage, up to its first NUL byte. A conversion the platform
// refuses gives an empty text; invalid bytes become the platform's substitute.
std::wstring toWide(const std::string& text, std::uint32_t codePage);
std::wstring toWide(const std::string& text);  // code page 0

// The same for text already terminated in place, which need not be copied: exactly
// toWide(std::string(text.data(), text.size()), codePage).
std::wstring toWide(TerminatedText text, std::uint32_t codePage);

// Narrows wide text to codePage, up to its first NUL unit; 65001 goes through toUtf8
// instead. Unrepresentable characters become the platform's substitute; a refused
// conversion gives an empty text.
std::string toNarrow(const std::wstring& text, std::uint32_t codePage);

// The forms of the C interface: the same conversions written into the caller's buffer of
// UTF-16 units or bytes. At most capacity-1 elements and a terminator go to out when
// capacity > 0 (out may be null when capacity is 0), and the answer is the length of the
// whole result, as the string forms give it. A result that fits is produced straight
// into out; one that does not is converted in a working buffer and counted there. They
// throw std::bad_alloc where the string forms do. In the two forms of the C interface out
// may lie over text: the result is the one separate buffers give.

// toWide(text, codePage) into out.
std::size_t toWideInto(TerminatedText text, std::uint32_t codePage, std::uint16_t* out, std::size_t capacity);

// toWide of the length bytes at text, which need not be followed by a NUL.
std::size_t toWideIntoFromUnterminated(const char* text, std::size_t length, std::uint32_t codePage, std::uint16_t* out,
                                       std::size_t capacity);

// toNarrow of the length units at text into out (65001 as toUtf8 encodes it).
std::size_t toNarrowInto(const std::uint16_t* text, std::size_t length, std::uint32_t codePage, char* out,
                         std::size_t capacity);

}  // namespace hostkit
