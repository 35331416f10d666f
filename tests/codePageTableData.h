// The committed tables read entry by entry, the plain way: what a test compares a
// conversion with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codePageTable.h"

namespace hostkit::test {

// Every table codepage-dump wrote.
std::vector<const platform::CodePageTable*> allCodePageTables();

inline std::uint16_t tableByteUnit(const platform::CodePageTable& table, unsigned byte) {
    return table.byteUnits[byte];
}

inline bool tableLeads(const platform::CodePageTable& table, unsigned byte) {
    return table.doubleByte() && table.leadRows[byte] != 0;
}

inline std::uint16_t tablePairUnit(const platform::CodePageTable& table, unsigned lead, unsigned trail) {
    const unsigned row = table.leadRows[lead] - 1U;
    return table.pairBlocks[64U * table.pairIndex[4U * row + trail / 64U] + trail % 64U];
}

// The bytes of one BMP unit narrowed.
inline std::string tableNarrowed(const platform::CodePageTable& table, unsigned unit) {
    const unsigned at = 64U * table.narrowIndex[unit / 64U] + unit % 64U;
    if (!table.doubleByte()) return std::string(1, static_cast<char>(table.narrowBytes[at]));
    const unsigned character = table.narrowCharacters[at];
    if (character < 0x100U) return std::string(1, static_cast<char>(character));
    return std::string{static_cast<char>(character >> 8), static_cast<char>(character & 0xFFU)};
}

}  // namespace hostkit::test
