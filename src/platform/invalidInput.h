// Input the system itself calls invalid in a code page, for the tool's count of
// substitutions. Windows converters put a character of the code page's choosing in place
// of an invalid sequence (U+30FB in 932, "?" in 936, 949 and 950), which no reading of the
// result tells from a genuine one; the system says it only when asked to refuse such
// input (MB_ERR_INVALID_CHARS).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace hostkit::platform {

// How many characters of text (no NUL in it, no character cut short at its end) the
// system calls invalid in the code page, each read as the system reads it (on POSIX: as
// the Windows converters the tables were measured from). Nothing when the platform's
// converters mark invalid input with U+FFFD themselves (UTF-8 and the other code pages of
// longer characters; on POSIX every code page without a table) or the code page refuses
// the question.
std::optional<std::uint64_t> invalidCharacters(std::uint32_t codePage, const std::string& text);

}  // namespace hostkit::platform
