// The one UTF-16 -> UTF-8 kernel of the library. It encodes every unit by itself (the
// reading of toUtf8 and of the C interface's 65001 narrowing); the POSIX 65001 converter,
// which pairs surrogates, hands it the runs between them. It lives here, at the lowest
// level, so that the text layer above and the platform's own converter share it.
//
// A unit is a wide element taken to 16 bits (where wchar_t is wider, the element's low
// 16 bits). A unit of 0 gives nothing; every other gives one to three bytes, surrogates
// included (three bytes each, not paired). Output needs room for three bytes a unit.
//
// Long runs of ASCII go sixteen units at a time through SSE2 where the target has it
// (every x86 and x86-64 target); the portable path gives the same bytes. The rest goes
// eight units at a time through SSSE3 where the processor has it, checked once at run
// time: wherever the output has room to spare (encodeUtf16UnitsInOwnRoom), and into a
// caller's buffer only where enough text follows to write over what the shuffle leaves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/processorFeatures.h"
#include "platform/utfPrimitives.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__)
#include <tmmintrin.h>
#define HOSTKIT_UTF8_SHUFFLE 1
#endif
#endif

namespace hostkit::platform {

// Encodes the units from unit to end one by one; answers where the output ends. The
// element is tested as it is and taken to 16 bits only where it is wider than a unit,
// which keeps the common path a step shorter.
template <typename Unit>
char* encodeUtf16UnitsPortable(const Unit* unit, const Unit* end, char* out) {
    while (unit != end) {
        const std::uint32_t value = elementBits(*unit++);
        out = putUnitUtf8(sizeof(Unit) > 2 && value > 0xFFFFU ? value & 0xFFFFU : value, out);
    }
    return out;
}

#if defined(__SSE2__)
// Whether the sixteen elements at unit are all ASCII other than NUL; if so, their bytes.
template <typename Unit>
inline bool asciiBlockOf16(const Unit* unit, __m128i& bytes) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (sizeof(Unit) == 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(unit));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(unit + 8));
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        // Each element: no bit above 0x7F and not 0.
        const __m128i beyond = _mm_or_si128(_mm_and_si128(a, high), _mm_and_si128(b, high));
        const __m128i nul = _mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_xor_si128(_mm_cmpeq_epi16(beyond, zero), _mm_set1_epi8(-1)), nul)) != 0)
            return false;
        bytes = _mm_packus_epi16(a, b);
        return true;
    } else {
        static_assert(sizeof(Unit) == 4, "UTF-16 units in 16- or 32-bit elements");
        const __m128i* p = reinterpret_cast<const __m128i*>(unit);
        const __m128i a = _mm_loadu_si128(p), b = _mm_loadu_si128(p + 1);
        const __m128i c = _mm_loadu_si128(p + 2), d = _mm_loadu_si128(p + 3);
        const __m128i high = _mm_set1_epi32(static_cast<int>(0xFFFFFF80U));
        const __m128i beyond = _mm_or_si128(_mm_or_si128(_mm_and_si128(a, high), _mm_and_si128(b, high)),
                                            _mm_or_si128(_mm_and_si128(c, high), _mm_and_si128(d, high)));
        const __m128i nul = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(a, zero), _mm_cmpeq_epi32(b, zero)),
                                         _mm_or_si128(_mm_cmpeq_epi32(c, zero), _mm_cmpeq_epi32(d, zero)));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_xor_si128(_mm_cmpeq_epi32(beyond, zero), _mm_set1_epi8(-1)), nul)) != 0)
            return false;
        bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        return true;
    }
}
#endif

// The kernel: runs of ASCII a block of sixteen at a time where the target allows,
// everything else (and the last few units) by the portable path, or by stretch
// (unit, stretchEnd, end, out) where the caller gives one.
template <typename Unit, typename Stretch>
char* encodeUtf16UnitsWith(const Unit* unit, const Unit* end, char* out, Stretch stretch) {
#if defined(__SSE2__)
    constexpr std::ptrdiff_t kBlock = 16;
    constexpr std::ptrdiff_t kLongestStretch = 64 * kBlock;
    std::ptrdiff_t stretchLength = 4 * kBlock;
    while (end - unit >= kBlock) {
        __m128i bytes;
        if (asciiBlockOf16(unit, bytes)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            unit += kBlock;
            out += kBlock;
            stretchLength = 4 * kBlock;
        } else {
            // Text that is not ASCII here mostly goes on that way: the next few blocks by
            // the stretch encoder, without a test each, and twice as many each time the
            // test fails again, so that text with no long ASCII run is seldom tested.
            const Unit* const stretchEnd = unit + std::min<std::ptrdiff_t>(end - unit, stretchLength);
            out = stretch(unit, stretchEnd, end, out);
            unit = stretchEnd;
            stretchLength = std::min(2 * stretchLength, kLongestStretch);
        }
    }
#else
    (void)stretch;
#endif
    return encodeUtf16UnitsPortable(unit, end, out);
}

#if defined(HOSTKIT_UTF8_SHUFFLE)
// Eight units in 16-bit lanes, none of them 0, as UTF-8: each lane's one to three bytes
// are made in place, the lanes widened to 32 bits (first byte lowest), and each four
// packed together by one byte shuffle. The shuffle of each pattern of lengths (lane i of
// one byte: bit i; of three: bit 4 + i) and the bytes it keeps, made at compile time: 4 KB.
struct Utf8Shuffles {
    alignas(16) unsigned char shuffle[256][16];
    unsigned char length[256];
};

constexpr Utf8Shuffles makeUtf8Shuffles() {
    Utf8Shuffles table{};
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
        unsigned kept = 0;
        for (unsigned char& byte : table.shuffle[pattern]) byte = 0x80U;  // a zero byte
        for (unsigned lane = 0; lane < 4; ++lane) {
            const unsigned bytes = (pattern >> lane & 1U) != 0 ? 1 : (pattern >> (4 + lane) & 1U) != 0 ? 3 : 2;
            for (unsigned b = 0; b < bytes && kept < 16; ++b) {
                table.shuffle[pattern][kept++] = static_cast<unsigned char>(4 * lane + b);
            }
        }
        table.length[pattern] = static_cast<unsigned char>(kept);
    }
    return table;
}

inline constexpr Utf8Shuffles kUtf8Shuffles = makeUtf8Shuffles();

// Writes 16 bytes at out, of which the first (answered) are the bytes of the four lanes.
[[gnu::target("ssse3")]] inline char* packFourSequences(__m128i lanes, unsigned pattern, char* out) {
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kUtf8Shuffles.shuffle[pattern]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(lanes, shuffle));
    return out + kUtf8Shuffles.length[pattern];
}

// Writes 32 bytes at out, of which the first (answered) are the eight units' encoding.
[[gnu::target("ssse3")]] inline char* encodeEightUnitsShuffled(__m128i units, char* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i six = _mm_set1_epi16(0x3F), continuation = _mm_set1_epi16(0x80);
    const __m128i last = _mm_or_si128(_mm_and_si128(units, six), continuation);
    const __m128i above6 = _mm_srli_epi16(units, 6);
    const __m128i middle = _mm_or_si128(_mm_and_si128(above6, six), continuation);
    const __m128i leadOfTwo = _mm_or_si128(above6, _mm_set1_epi16(0xC0));
    const __m128i leadOfThree = _mm_or_si128(_mm_srli_epi16(units, 12), _mm_set1_epi16(0xE0));
    const __m128i one = _mm_cmpeq_epi16(_mm_srli_epi16(units, 7), zero);
    const __m128i three = _mm_xor_si128(_mm_cmpeq_epi16(_mm_srli_epi16(units, 11), zero), _mm_set1_epi8(-1));
    const __m128i leadOfMore = _mm_or_si128(_mm_and_si128(three, leadOfThree), _mm_andnot_si128(three, leadOfTwo));
    const __m128i first = _mm_or_si128(_mm_and_si128(one, units), _mm_andnot_si128(one, leadOfMore));
    // A lane of one byte keeps only its first; the shuffle drops the others.
    const __m128i second = _mm_or_si128(_mm_and_si128(three, middle), _mm_andnot_si128(three, last));
    const __m128i firstTwo = _mm_or_si128(first, _mm_slli_epi16(second, 8));
    const auto oneBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(one, zero)));
    const auto threeBits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(three, zero)));
    out = packFourSequences(_mm_unpacklo_epi16(firstTwo, last), (oneBits & 15U) | (threeBits & 15U) << 4, out);
    return packFourSequences(_mm_unpackhi_epi16(firstTwo, last), oneBits >> 4 | (threeBits >> 4) << 4, out);
}

// Whether none of the sixteen elements at unit is 0 in its low 16 bits: each of them then
// gives at least one byte.
template <typename Unit>
inline bool sixteenGiveBytes(const Unit* unit) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (sizeof(Unit) == 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(unit));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(unit + 8));
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero))) == 0;
    } else {
        const __m128i low16 = _mm_set1_epi32(0xFFFF);
        __m128i nul = zero;
        for (int i = 0; i < 16; i += 4) {
            const __m128i elements = _mm_loadu_si128(reinterpret_cast<const __m128i*>(unit + i));
            nul = _mm_or_si128(nul, _mm_cmpeq_epi32(_mm_and_si128(elements, low16), zero));
        }
        return _mm_movemask_epi8(nul) == 0;
    }
}

// A stretch eight units at a time while the room allows. Each group of four is written as
// 16 bytes, up to 12 of them past the group's own encoding. In the caller's own room
// (Exact false), out lies at most three bytes a unit past the start of the output, and
// the room holds three bytes for each unit up to end, so those bytes fit while twelve
// units are left. Into a caller's buffer (Exact true), nothing past the encoding may be
// written: eight units go this way only where sixteen more follow them, none of them 0,
// so the bytes those give (one at least each) write over whatever the shuffle left.
// A group of eight with a NUL or (wide elements) bits above 16 goes by the portable path.
template <bool Exact, typename Unit>
[[gnu::target("ssse3")]] char* encodeUtf16UnitsShuffled(const Unit* unit, const Unit* stretchEnd, const Unit* end,
                                                        char* out) {
    const __m128i zero = _mm_setzero_si128();
    while (stretchEnd - unit >= 8 && end - unit >= (Exact ? 24 : 12) && (!Exact || sixteenGiveBytes(unit + 8))) {
        __m128i units;
        bool plain;
        if constexpr (sizeof(Unit) == 2) {
            units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(unit));
            plain = _mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)) == 0;
        } else {
            static_assert(sizeof(Unit) == 4, "UTF-16 units in 16- or 32-bit elements");
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(unit));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(unit + 4));
            // Each element from 1 to 0xFFFF: no bit above 15, and not 0.
            const __m128i beyond = _mm_or_si128(_mm_srli_epi32(low, 16), _mm_srli_epi32(high, 16));
            const __m128i nul = _mm_or_si128(_mm_cmpeq_epi32(low, zero), _mm_cmpeq_epi32(high, zero));
            plain = _mm_movemask_epi8(_mm_andnot_si128(nul, _mm_cmpeq_epi32(beyond, zero))) == 0xFFFF;
            // The low 16 bits of each, sign-extended so that the saturating pack keeps them.
            units = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(low, 16), 16),
                                    _mm_srai_epi32(_mm_slli_epi32(high, 16), 16));
        }
        out = plain ? encodeEightUnitsShuffled(units, out) : encodeUtf16UnitsPortable(unit, unit + 8, out);
        unit += 8;
    }
    return encodeUtf16UnitsPortable(unit, stretchEnd, out);
}

#endif

// Encodes the units from unit to end into out, which has room for their encoding;
// nothing past the encoding is written. Faster where the processor has SSSE3.
template <typename Unit>
char* encodeUtf16Units(const Unit* unit, const Unit* end, char* out) {
#if defined(HOSTKIT_UTF8_SHUFFLE)
    if (hasByteShuffles()) return encodeUtf16UnitsWith(unit, end, out, encodeUtf16UnitsShuffled<true, Unit>);
#endif
    return encodeUtf16UnitsWith(unit, end, out, [](const Unit* from, const Unit* to, const Unit*, char* at) {
        return encodeUtf16UnitsPortable(from, to, at);
    });
}

// The bytes of encodeUtf16Units, into an output of the caller's own that has room for
// three bytes a unit: the bytes from the end of the encoding to the end of that room may
// be written too, with anything. Faster where the processor has SSSE3.
template <typename Unit>
char* encodeUtf16UnitsInOwnRoom(const Unit* unit, const Unit* end, char* out) {
#if defined(HOSTKIT_UTF8_SHUFFLE)
    if (hasByteShuffles()) return encodeUtf16UnitsWith(unit, end, out, encodeUtf16UnitsShuffled<false, Unit>);
#endif
    return encodeUtf16Units(unit, end, out);
}

// The number of bytes encodeUtf16Units gives for the units from unit to end.
template <typename Unit>
std::size_t utf8LengthOfUtf16Units(const Unit* unit, const Unit* end) {
    std::size_t length = 0;
    for (; unit != end; ++unit) length += unitUtf8Length(unitValue(*unit));
    return length;
}

// Encodes the units into out, which holds room bytes: as many whole units' bytes as fit,
// then the leading bytes of the unit that does not fit, up to room. Answers the whole
// length of the encoding, counting the units that did not fit.
template <typename Unit>
std::size_t encodeUtf16UnitsBounded(const Unit* unit, const Unit* end, char* out, std::size_t room) {
    std::size_t written = 0;
    // Chunks that fit whatever they hold, shrinking with the room.
    for (std::size_t chunk; (chunk = std::min(static_cast<std::size_t>(end - unit), (room - written) / 3)) > 0;) {
        written = static_cast<std::size_t>(encodeUtf16Units(unit, unit + chunk, out + written) - out);
        unit += chunk;
    }
    // Unit by unit through a little buffer until the room is full.
    while (unit != end && written < room) {
        char sequence[3];
        const auto length = static_cast<std::size_t>(encodeUtf16UnitsPortable(unit, unit + 1, sequence) - sequence);
        ++unit;
        for (std::size_t i = 0; i < length && written + i < room; ++i) out[written + i] = sequence[i];
        written += length;
    }
    return written + utf8LengthOfUtf16Units(unit, end);
}

}  // namespace hostkit::platform
