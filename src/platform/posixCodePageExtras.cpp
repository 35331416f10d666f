// The extra mappings were measured by running the Windows converters on every single
// byte, every lead+trail pair and every BMP unit of 932, 936 and 949, and keeping what
// iconv does not map the same way.
#if !defined(_WIN32)

#include "platform/posixCodePageExtras.h"

namespace hostkit::platform {

namespace {

struct SingleByte {
    std::uint16_t codePage;
    unsigned char byte;
    std::uint16_t unit;
};

constexpr SingleByte kSingleBytes[] = {
    {932, 0x80, 0x0080}, {932, 0xA0, 0xF8F0}, {932, 0xFD, 0xF8F1}, {932, 0xFE, 0xF8F2},
    {932, 0xFF, 0xF8F3}, {936, 0xFF, 0xF8F5}, {949, 0x80, 0x0080}, {949, 0xFF, 0xF8F7},
};

// A block of double-byte sequences mapped onto consecutive units, lead byte first: every
// lead from firstLead to lastLead, each with every trail from firstTrail to lastTrail
// except 0x7F, which is never a trail byte.
struct DoubleByteRange {
    std::uint16_t codePage;
    unsigned char firstLead, lastLead, firstTrail, lastTrail;
    std::uint16_t firstUnit;

    unsigned trailsPerLead() const {
        const unsigned all = lastTrail - firstTrail + 1U;
        return (firstTrail <= 0x7F && lastTrail >= 0x7F) ? all - 1 : all;
    }
    unsigned size() const { return (lastLead - firstLead + 1U) * trailsPerLead(); }
    // Position of a trail byte among the trails of its lead.
    unsigned trailIndex(unsigned trail) const { return trail - firstTrail - (trail > 0x7F && firstTrail <= 0x7F); }
};

constexpr DoubleByteRange kDoubleByteRanges[] = {
    // 932: the user-defined area, rows F0 to F9.
    {932, 0xF0, 0xF9, 0x40, 0xFC, 0xE000},
    // 936: the three user-defined areas.
    {936, 0xAA, 0xAF, 0xA1, 0xFE, 0xE000},
    {936, 0xF8, 0xFE, 0xA1, 0xFE, 0xE234},
    {936, 0xA1, 0xA7, 0x40, 0xA0, 0xE4C6},
    // 936: codes left unassigned among the symbols, which follow on from U+E766.
    {936, 0xA2, 0xA2, 0xAB, 0xB0, 0xE766},
    {936, 0xA2, 0xA2, 0xE3, 0xE4, 0xE76C},
    {936, 0xA2, 0xA2, 0xEF, 0xF0, 0xE76E},
    {936, 0xA2, 0xA2, 0xFD, 0xFE, 0xE770},
    {936, 0xA4, 0xA4, 0xF4, 0xFE, 0xE772},
    {936, 0xA5, 0xA5, 0xF7, 0xFE, 0xE77D},
    {936, 0xA6, 0xA6, 0xB9, 0xC0, 0xE785},
    {936, 0xA6, 0xA6, 0xD9, 0xDF, 0xE78D},
    {936, 0xA6, 0xA6, 0xEC, 0xED, 0xE794},
    {936, 0xA6, 0xA6, 0xF3, 0xF3, 0xE796},
    {936, 0xA6, 0xA6, 0xF6, 0xFE, 0xE797},
    {936, 0xA7, 0xA7, 0xC2, 0xD0, 0xE7A0},
    {936, 0xA7, 0xA7, 0xF2, 0xFE, 0xE7AF},
    {936, 0xA8, 0xA8, 0x96, 0xA0, 0xE7BC},
    {936, 0xA8, 0xA8, 0xBC, 0xBC, 0xE7C7},
    {936, 0xA8, 0xA8, 0xBF, 0xBF, 0xE7C8},
    {936, 0xA8, 0xA8, 0xC1, 0xC4, 0xE7C9},
    {936, 0xA8, 0xA8, 0xEA, 0xFE, 0xE7CD},
    {936, 0xA9, 0xA9, 0x58, 0x58, 0xE7E2},
    {936, 0xA9, 0xA9, 0x5B, 0x5B, 0xE7E3},
    {936, 0xA9, 0xA9, 0x5D, 0x5F, 0xE7E4},
    {936, 0xA9, 0xA9, 0x89, 0x95, 0xE7E7},
    {936, 0xA9, 0xA9, 0x97, 0xA3, 0xE7F4},
    {936, 0xA9, 0xA9, 0xF0, 0xFE, 0xE801},
    {936, 0xD7, 0xD7, 0xFA, 0xFE, 0xE810},
    {936, 0xFE, 0xFE, 0x50, 0xA0, 0xE815},
    // 949: the two user-defined rows.
    {949, 0xC9, 0xC9, 0xA1, 0xFE, 0xE000},
    {949, 0xFE, 0xFE, 0xA1, 0xFE, 0xE05E},
};

}  // namespace

std::uint32_t extraCodePageUnit(std::uint32_t codePage, const unsigned char* bytes, std::size_t available,
                                int& consumed) {
    if (available == 0) return 0;
    const unsigned lead = bytes[0];
    if (available >= 2) {
        const unsigned trail = bytes[1];
        for (const DoubleByteRange& range : kDoubleByteRanges) {
            if (range.codePage != codePage || lead < range.firstLead || lead > range.lastLead ||
                trail < range.firstTrail || trail > range.lastTrail || trail == 0x7F) {
                continue;
            }
            consumed = 2;
            return range.firstUnit + (lead - range.firstLead) * range.trailsPerLead() + range.trailIndex(trail);
        }
    }
    for (const SingleByte& entry : kSingleBytes) {
        if (entry.codePage == codePage && entry.byte == lead) {
            consumed = 1;
            return entry.unit;
        }
    }
    return 0;
}

int extraCodePageBytes(std::uint32_t codePage, std::uint32_t codePoint, char* out) {
    for (const DoubleByteRange& range : kDoubleByteRanges) {
        if (range.codePage != codePage || codePoint < range.firstUnit) continue;
        const unsigned offset = codePoint - range.firstUnit;
        if (offset >= range.size()) continue;
        const unsigned trailIndex = offset % range.trailsPerLead();
        unsigned trail = range.firstTrail + trailIndex;
        if (range.firstTrail <= 0x7F && trail >= 0x7F) ++trail;  // step over 0x7F
        out[0] = static_cast<char>(range.firstLead + offset / range.trailsPerLead());
        out[1] = static_cast<char>(trail);
        return 2;
    }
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
