// Mappings Windows has for 932, 936 and 949 that iconv lacks: the user-defined areas and
// the unassigned codes of 936 that Windows maps to the Private Use Area, and a few single
// bytes. The POSIX converters consult them only where iconv refuses a sequence or a
// character, so they never override what iconv knows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostkit::platform {

// The UTF-16 unit Windows gives for the sequence at bytes (available bytes left, the
// terminator included), setting consumed to its length; 0 when there is none.
std::uint32_t extraCodePageUnit(std::uint32_t codePage, const unsigned char* bytes, std::size_t available,
                                int& consumed);

// The bytes Windows gives for codePoint, written to out (room for 2); 0 when there are none.
int extraCodePageBytes(std::uint32_t codePage, std::uint32_t codePoint, char* out);

}  // namespace hostkit::platform
