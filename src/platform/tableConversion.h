// The table engine: conversions of the single- and double-byte code pages read straight
// from the tables codepage-dump measured (codePageTable.h), into whatever unit the caller
// holds (16-bit units of the C interface, wide elements of a std::wstring). Every byte of
// the source counts, NULs included, so the caller says how far to go and no copy of the
// source is ever made.
//
// The sequences are the Windows converters': a byte that does not lead is one unit; a
// lead byte takes the byte after it whatever that is, unless it is a NUL or the end of
// the text, and then gives the table's lone-lead unit by itself. Narrowing takes each
// 16-bit unit by itself (a surrogate, paired or not, narrows to the default character).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/codePageTable.h"
#include "platform/utfPrimitives.h"

namespace hostkit::platform {

// The unit of the pair lead+trail of a double-byte table (trail not 0).
inline std::uint16_t pairUnit(const CodePageTable& table, unsigned row, unsigned trail) {
    const unsigned block = table.pairIndex[4 * (row - 1) + (trail >> 6)];
    return table.pairBlocks[64 * block + (trail & 63U)];
}

// A narrowed unit: a byte, or lead << 8 | trail in a double-byte table.
inline unsigned narrowCharacter(const CodePageTable& table, std::uint32_t unit) {
    const unsigned at = 64U * table.narrowIndex[unit >> 6] + (unit & 63U);
    return table.doubleByte() ? table.narrowCharacters[at] : table.narrowBytes[at];
}

// Widens the length bytes at source into out, which holds capacity units. Answers the
// number of units of the whole result (never more than length); when that is more than
// capacity, out holds the first capacity of them.
template <typename Unit>
std::size_t widenWithTable(const CodePageTable& table, const unsigned char* source, std::size_t length,
                           Unit* __restrict out, std::size_t capacity) {
    const std::uint16_t* const byteUnits = table.byteUnits;
    if (!table.doubleByte()) {
        const std::size_t count = length < capacity ? length : capacity;
        for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<Unit>(byteUnits[source[i]]);
        return length;
    }
    const std::uint8_t* const leadRows = table.leadRows;
    std::size_t written = 0;
    for (std::size_t i = 0; i < length; ++written) {
        const unsigned byte = source[i];
        const unsigned row = leadRows[byte];
        std::uint16_t unit;
        if (row == 0) {
            unit = byteUnits[byte];
            ++i;
        } else if (i + 1 < length && source[i + 1] != 0) {
            unit = pairUnit(table, row, source[i + 1]);
            i += 2;
        } else {
            unit = table.loneLeadUnit;
            ++i;
        }
        if (written < capacity) out[written] = static_cast<Unit>(unit);
    }
    return written;
}

#if defined(__SSE2__)
// Whether the eight elements at source are all below 0x80; if so, their bytes are put at out.
template <typename Unit>
bool narrowEightAscii(const Unit* source, char* out) {
    const __m128i zero = _mm_setzero_si128();
    __m128i units;
    if constexpr (sizeof(Unit) == 2) {
        units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i beyond = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(beyond, zero)) != 0xFFFF) return false;
    } else {
        static_assert(sizeof(Unit) == 4, "units in 16- or 32-bit elements");
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4));
        const __m128i beyond = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi32(static_cast<int>(0xFFFFFF80U)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(beyond, zero)) != 0xFFFF) return false;
        units = _mm_packs_epi32(low, high);
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
    return true;
}
#endif

// Narrows the length units at source (only their low 16 bits count) into out, which holds
// capacity bytes. Answers the number of bytes of the whole result; when that is more than
// capacity, out holds as many whole characters of it as fit.
template <typename Unit>
std::size_t narrowWithTable(const CodePageTable& table, const Unit* source, std::size_t length, char* __restrict out,
                            std::size_t capacity) {
    if (!table.doubleByte()) {
        // The table's fields in locals: a char pointer may alias anything, so they would be
        // read again after every byte written to out.
        const std::uint16_t* const narrowIndex = table.narrowIndex;
        const std::uint8_t* const narrowBytes = table.narrowBytes;
        const auto narrowed = [narrowIndex, narrowBytes](std::uint32_t unit) {
            return static_cast<char>(narrowBytes[64U * narrowIndex[unit >> 6] + (unit & 63U)]);
        };
        const std::size_t count = length < capacity ? length : capacity;
        std::size_t i = 0;
#if defined(__SSE2__)
        if (count >= 8 && narrowsAsciiAsItself(table)) {
            for (; i + 8 <= count; i += 8) {
                if (narrowEightAscii(source + i, out + i)) continue;
                for (std::size_t j = i; j < i + 8; ++j) out[j] = narrowed(unitValue(source[j]));
            }
        }
#endif
        for (; i < count; ++i) out[i] = narrowed(unitValue(source[i]));
        return length;
    }
    std::size_t written = 0;
    if (capacity / 2 >= length) {
        // Room for two bytes a unit: nothing to check on the way, and no branch on the
        // character's width, which text mixing ASCII and double-byte characters would
        // mispredict at every change. Both bytes are written each time; after a single-byte
        // character the second is scratch, within the room, which the next character (or
        // the caller's terminator) writes over.
        const std::uint16_t* const narrowIndex = table.narrowIndex;
        const std::uint16_t* const narrowCharacters = table.narrowCharacters;
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint32_t unit = unitValue(source[i]);
            const unsigned character = narrowCharacters[64U * narrowIndex[unit >> 6] + (unit & 63U)];
            const bool twoBytes = character > 0xFFU;
            out[written] = static_cast<char>(twoBytes ? character >> 8 : character);
            out[written + 1] = static_cast<char>(character & 0xFFU);
            written += twoBytes ? 2 : 1;
        }
        return written;
    }
    bool full = false;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned character = narrowCharacter(table, unitValue(source[i]));
        if (character < 0x100U) {
            if (!full && written < capacity) {
                out[written] = static_cast<char>(character);
            } else {
                full = true;
            }
            ++written;
        } else {
            if (!full && written + 2 <= capacity) {
                out[written] = static_cast<char>(character >> 8);
                out[written + 1] = static_cast<char>(character & 0xFFU);
            } else {
                full = true;
            }
            written += 2;
        }
    }
    return written;
}

}  // namespace hostkit::platform
