/*
 * Maps a few single bytes of code pages 932 and 949 to 16-bit units and back; both directions
 * search one table, so an entry added there serves both.
 */
#if !defined(_WIN32)

#include "platform/posix_code_page_extras.h"

namespace hostkit::platform {

namespace {

struct SingleByte {
    std::uint32_t codePage;
    unsigned char byte;
    std::uint16_t unit;
};

// No unit may be 0, which extraCodePageUnit answers for no match.
constexpr SingleByte kSingleBytes[] = {
    {932, 0x80, 0x0080}, {932, 0xA0, 0xF8F0}, {932, 0xFD, 0xF8F1}, {932, 0xFE, 0xF8F2},
    {932, 0xFF, 0xF8F3}, {949, 0x80, 0x0080},
};

}  // namespace

// On a 0 answer consumed keeps its old value.
std::uint32_t extraCodePageUnit(std::uint32_t codePage, const unsigned char* bytes, std::size_t available,
                                int& consumed) {
    if (available == 0) return 0;
    for (const SingleByte& entry : kSingleBytes) {
        if (entry.codePage == codePage && entry.byte == bytes[0]) {
            consumed = 1;
            return entry.unit;
        }
    }
    return 0;
}

// For 932, 0xF8F1 gives byte 0xFD; without a match out stays untouched.
int extraCodePageBytes(std::uint32_t codePage, std::uint32_t codePoint, char* out) {
    for (const SingleByte& entry : kSingleBytes) {
        if (entry.codePage == codePage && entry.unit == codePoint) {
            out[0] = static_cast<char>(entry.byte);
            return 1;
        }
    }
    return 0;
}

}  // namespace hostkit::platform

#endif  // !_WIN32
