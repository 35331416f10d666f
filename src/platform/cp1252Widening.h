// Widening 1252, the hot path of the POSIX converters (every translation of a catalogue
// read in the ANSI code page goes through it). It gives the units of the measured 1252
// table: Windows' own from 0x80 to 0x9F (the five unassigned bytes the C1 controls of the
// same value), Latin-1 everywhere else; the tests hold it against that table.
//
// Sixteen bytes at a time through SSSE3 where the processor has it (checked once at run
// time), with no branch on what the bytes are: the 32 units of 0x80 to 0x9F are looked up
// in registers and put where those bytes are, every other byte is widened as it is. Text
// beyond Latin-1 (UTF-8 read in 1252, for one) has such bytes in nearly every block, so a
// test per block or per byte would be mispredicted at every turn. Elsewhere, eight bytes
// at a time: a block without such a byte is widened as it is, any other through the table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/processorFeatures.h"

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#include <tmmintrin.h>
#define HOSTKIT_CP1252_SHUFFLE 1
#endif

namespace hostkit::platform {

namespace cp1252 {

// The units of 0x80 to 0x9F.
// clang-format off
constexpr std::uint16_t kHighUnits[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
// clang-format on

struct Units {
    std::uint16_t of[256];
};
constexpr Units makeUnits() {
    Units units{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        units.of[byte] = static_cast<std::uint16_t>((byte & 0xE0U) == 0x80U ? kHighUnits[byte - 0x80U] : byte);
    }
    return units;
}
// The unit of every byte.
constexpr Units kUnits = makeUnits();

// The eight bytes at b, the first in the lowest bits (written out, so that compilers
// make one load of it where the machine is little-endian).
inline std::uint64_t littleEndianWord(const unsigned char* b) {
    return static_cast<std::uint64_t>(b[0]) | static_cast<std::uint64_t>(b[1]) << 8 |
           static_cast<std::uint64_t>(b[2]) << 16 | static_cast<std::uint64_t>(b[3]) << 24 |
           static_cast<std::uint64_t>(b[4]) << 32 | static_cast<std::uint64_t>(b[5]) << 40 |
           static_cast<std::uint64_t>(b[6]) << 48 | static_cast<std::uint64_t>(b[7]) << 56;
}

// Whether a byte of word lies in 0x80 to 0x9F (its top three bits are 100).
inline bool hasHighControlByte(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t zeroWhereHigh = (word & 0xE0E0E0E0E0E0E0E0ULL) ^ 0x8080808080808080ULL;
    return ~(((zeroWhereHigh & kLow7) + kLow7) | zeroWhereHigh | kLow7) != 0;
}

template <typename Unit>
void widenPortable(const unsigned char* __restrict bytes, std::size_t count, Unit* __restrict out) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        if (!hasHighControlByte(littleEndianWord(bytes + i))) {
            for (std::size_t j = 0; j < 8; ++j) out[i + j] = static_cast<Unit>(bytes[i + j]);
        } else {
            for (std::size_t j = 0; j < 8; ++j) out[i + j] = static_cast<Unit>(kUnits.of[bytes[i + j]]);
        }
    }
    for (; i < count; ++i) out[i] = static_cast<Unit>(kUnits.of[bytes[i]]);
}

#if defined(HOSTKIT_CP1252_SHUFFLE)
// The low or the high bytes of the units of 0x80 + 16 * half to 0x8F + 16 * half.
constexpr std::uint8_t highUnitByte(unsigned half, unsigned i, unsigned shift) {
    return static_cast<std::uint8_t>(kHighUnits[16 * half + i] >> shift);
}
struct alignas(16) ShuffleTable {
    std::uint8_t bytes[16];
};
constexpr ShuffleTable makeShuffleTable(unsigned half, unsigned shift) {
    ShuffleTable table{};
    for (unsigned i = 0; i < 16; ++i) table.bytes[i] = highUnitByte(half, i, shift);
    return table;
}
constexpr ShuffleTable kLowOf8x = makeShuffleTable(0, 0);
constexpr ShuffleTable kLowOf9x = makeShuffleTable(1, 0);
constexpr ShuffleTable kHighOf8x = makeShuffleTable(0, 8);
constexpr ShuffleTable kHighOf9x = makeShuffleTable(1, 8);

inline __m128i loadTable(const ShuffleTable& table) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(table.bytes));
}

// The sixteen units of the sixteen bytes at bytes, into out.
template <typename Unit>
[[gnu::target("ssse3")]] inline void widenSixteen(const unsigned char* bytes, Unit* out) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i high = _mm_cmpeq_epi8(_mm_and_si128(b, _mm_set1_epi8(static_cast<char>(0xE0))),
                                        _mm_set1_epi8(static_cast<char>(0x80)));
    const __m128i nineX = _mm_cmpeq_epi8(_mm_and_si128(b, _mm_set1_epi8(0x10)), _mm_set1_epi8(0x10));
    const __m128i index = _mm_and_si128(b, _mm_set1_epi8(0x0F));
    const __m128i lowOfHigh = _mm_or_si128(_mm_and_si128(nineX, _mm_shuffle_epi8(loadTable(kLowOf9x), index)),
                                           _mm_andnot_si128(nineX, _mm_shuffle_epi8(loadTable(kLowOf8x), index)));
    const __m128i highOfHigh = _mm_or_si128(_mm_and_si128(nineX, _mm_shuffle_epi8(loadTable(kHighOf9x), index)),
                                            _mm_andnot_si128(nineX, _mm_shuffle_epi8(loadTable(kHighOf8x), index)));
    const __m128i low = _mm_or_si128(_mm_and_si128(high, lowOfHigh), _mm_andnot_si128(high, b));
    const __m128i upper = _mm_and_si128(high, highOfHigh);
    const __m128i first = _mm_unpacklo_epi8(low, upper);
    const __m128i second = _mm_unpackhi_epi8(low, upper);
    if constexpr (sizeof(Unit) == 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), second);
    } else {
        static_assert(sizeof(Unit) == 4, "units of 16 or 32 bits");
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(first, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(first, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(second, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(second, zero));
    }
}

// Sixteen bytes at a time; the last sixteen of a text of at least sixteen overlap the
// block before them (those units are written twice, the same both times), a shorter
// text goes byte by byte.
template <typename Unit>
[[gnu::target("ssse3")]] void widenShuffled(const unsigned char* bytes, std::size_t count, Unit* out) {
    if (count < 16) {
        for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<Unit>(kUnits.of[bytes[i]]);
        return;
    }
    for (std::size_t i = 0; i + 16 < count; i += 16) widenSixteen(bytes + i, out + i);
    widenSixteen(bytes + count - 16, out + count - 16);
}

#endif

}  // namespace cp1252

// Widens the length bytes at bytes into out, which holds capacity units: as many as fit.
// Answers length, the size of the whole result.
template <typename Unit>
std::size_t cp1252Widen(const unsigned char* bytes, std::size_t length, Unit* out, std::size_t capacity) {
    const std::size_t count = length <= capacity ? length : capacity;
#if defined(HOSTKIT_CP1252_SHUFFLE)
    if (hasByteShuffles()) {
        cp1252::widenShuffled(bytes, count, out);
        return length;
    }
#endif
    cp1252::widenPortable(bytes, count, out);
    return length;
}

}  // namespace hostkit::platform
