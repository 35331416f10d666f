// The conversion tables of the single- and double-byte Windows code pages, as measured
// from the Windows converters by tools/codepage-dump (the files in codePageTables/ are
// its output, never edited by hand). Entries come in blocks of 64; a block that repeats,
// in one table or across tables, is stored once in one of two pools every table shares,
// and reached through the table's indexes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostkit::platform {

struct CodePageTable {
    std::uint32_t codePage;
    // What a lead byte gives when a NUL or the end of the text follows it (the byte after
    // it is then not taken).
    std::uint16_t loneLeadUnit;
    const std::uint16_t* byteUnits;  // [256]: the unit of each byte by itself
    // Double-byte code pages only (null otherwise):
    const std::uint8_t* leadRows;     // [256]: 0 for a byte that does not lead, else its row + 1
    const std::uint16_t* pairIndex;   // 4 a row: the block of the trails 64 * i to 64 * i + 63
    const std::uint16_t* pairBlocks;  // units of lead+trail pairs (a trail is never 0 here)
    // Narrowing, one entry per BMP unit (surrogates too, each by itself):
    const std::uint16_t* narrowIndex;       // [1024]: the block of units 64 * i to 64 * i + 63
    const std::uint8_t* narrowBytes;        // single-byte code pages: the byte
    const std::uint16_t* narrowCharacters;  // double-byte: a byte, or lead << 8 | trail
    // What the converters refuse when asked to refuse invalid input (MB_ERR_INVALID_CHARS),
    // as bits, least significant first: 256 for the bytes by themselves, then, double-byte
    // code pages only, 256 for the trails of each lead byte's row.
    const std::uint8_t* invalid;

    bool doubleByte() const { return leadRows != nullptr; }

    // Whether the converters refuse the byte by itself, or the lead byte and trail.
    bool refuses(unsigned char byte) const { return (invalid[byte / 8] >> (byte % 8) & 1U) != 0; }
    bool refuses(unsigned char lead, unsigned char trail) const {
        const unsigned bit = 256U * leadRows[lead] + trail;
        return (invalid[bit / 8] >> (bit % 8) & 1U) != 0;
    }
};

// The pools: 16-bit entries (units of pairs, characters of double-byte narrowing) and
// bytes (single-byte narrowing), block after block.
extern const std::uint16_t kCodePageUnitBlocks[];
extern const std::uint8_t kCodePageByteBlocks[];

// The table of a code page, or null when none was made for it.
const CodePageTable* codePageTable(std::uint32_t codePage);

// Whether a single-byte table narrows each unit from 0 to 127 to the byte of its value.
bool narrowsAsciiAsItself(const CodePageTable& table);

}  // namespace hostkit::platform
