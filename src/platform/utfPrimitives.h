// The small pieces of UTF-16 and UTF-8 that every conversion of the library is built
// from: the unit a text element holds, surrogates and their pairs, the bytes of one UTF-8
// sequence, and what a first byte allows when UTF-8 is read. Each exists once, here, for
// the text layer, the platform's converters and the tool alike; it sits at the lowest
// layer because the platform's converters use it. Everything is inline (and constexpr
// where it can be): the tuned kernels built on these compile as if the code were written
// out in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace hostkit::platform {

// --- UTF-16 units -----------------------------------------------------------------

// All the bits of a text element, as an unsigned value (wchar_t is signed on some
// platforms).
template <typename Element>
constexpr std::uint32_t elementBits(Element element) {
    return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Element>>(element));
}

// The UTF-16 unit an element holds: its low 16 bits, also where the element is wider.
template <typename Element>
constexpr std::uint32_t unitValue(Element element) {
    return elementBits(element) & 0xFFFFU;
}

constexpr bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800U && unit <= 0xDBFFU; }
constexpr bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00U && unit <= 0xDFFFU; }
constexpr bool isSurrogate(std::uint32_t unit) { return unit >= 0xD800U && unit <= 0xDFFFU; }

// The first code point beyond the 16-bit units, which UTF-16 holds as a pair.
constexpr std::uint32_t kFirstPairedCodePoint = 0x10000U;

// The code point of a high and a low surrogate.
constexpr std::uint32_t codePointOfPair(std::uint32_t high, std::uint32_t low) {
    return kFirstPairedCodePoint + ((high - 0xD800U) << 10) + (low - 0xDC00U);
}

// The two halves of a code point from kFirstPairedCodePoint to 0x10FFFF.
constexpr std::uint32_t highSurrogateOf(std::uint32_t codePoint) {
    return 0xD800U + ((codePoint - kFirstPairedCodePoint) >> 10);
}
constexpr std::uint32_t lowSurrogateOf(std::uint32_t codePoint) {
    return 0xDC00U + ((codePoint - kFirstPairedCodePoint) & 0x3FFU);
}

// --- UTF-8 sequences --------------------------------------------------------------

// The length of value's UTF-8 sequence in the original definition, which reaches
// 0x7FFFFFFF in one to six bytes; 0 for a value beyond.
constexpr int utf8SequenceLength(std::uint32_t value) {
    if (value < 0x80U) return 1;
    if (value < 0x800U) return 2;
    if (value < kFirstPairedCodePoint) return 3;
    if (value < 0x200000U) return 4;
    if (value < 0x4000000U) return 5;
    if (value < 0x80000000U) return 6;
    return 0;
}

// Writes value's sequence of length bytes (utf8SequenceLength's, at least 1) at out, the
// highest bits first, and answers where it ends. The marker of the first byte is length
// one bits and a zero: 0xC0 for two bytes up to 0xFC for six. Each byte is taken from
// value by its own shift, none depending on the one before: a constant length unrolls to
// independent stores, as fast as writing them out.
inline char* putUtf8Sequence(std::uint32_t value, int length, char* out) {
    if (length == 1) {
        out[0] = static_cast<char>(value);
        return out + 1;
    }
    const int lowBits = 6 * (length - 1);
    out[0] = static_cast<char>(((0xFF00U >> length) & 0xFFU) | (value >> lowBits));
    for (int i = 1; i < length; ++i) out[i] = static_cast<char>(0x80U | ((value >> (lowBits - 6 * i)) & 0x3FU));
    return out + length;
}

// The bytes a 16-bit unit gives when each unit is encoded by itself: none for 0 (a NUL
// unit is dropped), else one to three (a surrogate three).
constexpr std::size_t unitUtf8Length(std::uint32_t unit) {
    return static_cast<std::size_t>(unit != 0) + (unit >= 0x80U) + (unit >= 0x800U);
}

// Writes those bytes of a unit (at most 0xFFFF) at out and answers where they end. The
// encoding loops are tuned to the layout GCC gives this order of the tests (ASCII, three
// bytes, two), which keeps the three-byte road of CJK text the straight one.
inline char* putUnitUtf8(std::uint32_t unit, char* out) {
    if (unit < 0x80U) {
        *out = static_cast<char>(unit);
        return out + (unit != 0);
    }
    if (unit >= 0x800U) return putUtf8Sequence(unit, 3, out);
    return putUtf8Sequence(unit, 2, out);
}

// --- reading UTF-8 ----------------------------------------------------------------

// Whether a byte continues a sequence (10xxxxxx).
constexpr bool isUtf8Continuation(unsigned byte) { return (byte & 0xC0U) == 0x80U; }

// What a first byte allows in well-formed UTF-8 (shortest forms, no surrogates, at most
// U+10FFFF): the length of its sequence, 2 to 4, or 0 for a byte that begins none (ASCII
// is a sequence by itself; continuation bytes, C0, C1 and F5 to FF begin none), and the
// range of the byte after it, narrower than a continuation byte's after E0 and F0 (no
// longer forms), ED (no surrogates) and F4 (nothing beyond U+10FFFF). Each first byte
// has its own return, so that a decoder gets constants on each of its roads.
struct Utf8Lead {
    unsigned length;
    unsigned secondLow;
    unsigned secondHigh;
    std::uint32_t bits;  // the value bits the first byte holds
};

constexpr Utf8Lead utf8Lead(unsigned lead) {
    if (lead >= 0xC2U && lead <= 0xDFU) return {2, 0x80U, 0xBFU, lead & 0x1FU};
    if (lead >= 0xE0U && lead <= 0xEFU) {
        if (lead == 0xE0U) return {3, 0xA0U, 0xBFU, lead & 0x0FU};
        if (lead == 0xEDU) return {3, 0x80U, 0x9FU, lead & 0x0FU};
        return {3, 0x80U, 0xBFU, lead & 0x0FU};
    }
    if (lead >= 0xF0U && lead <= 0xF4U) {
        if (lead == 0xF0U) return {4, 0x90U, 0xBFU, lead & 0x07U};
        if (lead == 0xF4U) return {4, 0x80U, 0x8FU, lead & 0x07U};
        return {4, 0x80U, 0xBFU, lead & 0x07U};
    }
    return {0, 0, 0, 0};
}

}  // namespace hostkit::platform
