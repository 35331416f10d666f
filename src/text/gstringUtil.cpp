#include "text/gstringUtil.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "platform/platform.h"

namespace hostkit {

namespace {

// First-byte markers by sequence length (index 2 to 6).
constexpr unsigned char kLeadMarker[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

std::int32_t utf8Length(std::uint32_t value) {
    if (value < 0x80U) return 1;
    if (value < 0x800U) return 2;
    if (value < 0x10000U) return 3;
    if (value < 0x200000U) return 4;
    if (value < 0x4000000U) return 5;
    if (value < 0x80000000U) return 6;
    return -1;
}

// The bits of a wide text element, all of them (wchar_t is signed on some platforms).
std::uint32_t elementBits(wchar_t element) {
    return static_cast<std::make_unsigned_t<wchar_t>>(element);
}

// The value a wide text element stands for: a 16-bit unit, also where wchar_t is wider.
std::uint32_t unitValue(wchar_t unit) {
    return elementBits(unit) & 0xFFFFU;
}

// Length of the text at the start of buffer, never looking past limit elements.
template <typename Unit>
std::size_t lengthUpToNul(const Unit* buffer, std::size_t limit) {
    const Unit* nul = std::char_traits<Unit>::find(buffer, limit, Unit());
    return nul == nullptr ? limit : static_cast<std::size_t>(nul - buffer);
}

// Working buffers up to this size live on the stack: short texts, the common case, then
// cost one allocation (the result's) instead of two.
constexpr std::size_t kStackBufferBytes = 1024;

// One working buffer of the given size (which fits an int: the callers make sure), one
// platform call, and the result copied out up to its first NUL.
template <typename Out, typename Source, typename Convert>
std::basic_string<Out> convertThroughBuffer(Convert convert, std::uint32_t codePage, const Source* source,
                                            std::size_t size) {
    Out onStack[kStackBufferBytes / sizeof(Out)];
    std::unique_ptr<Out[]> onHeap;
    Out* buffer = onStack;
    if (size > std::size(onStack)) {
        onHeap.reset(new Out[size]);
        buffer = onHeap.get();
    }
    platform::ConversionError error = platform::ConversionError::none;
    const int written = convert(codePage, source, buffer, static_cast<int>(size), &error);
    if (written > 0) {
        // The count includes the terminator, and it is the first NUL: conversion stops
        // at the source's first NUL, and nothing else converts to one. Only a platform
        // that breaks that contract makes the search for the first NUL necessary; a count
        // beyond the buffer is cut to it.
        const std::size_t count = std::min(static_cast<std::size_t>(written), size);
        const std::size_t length = buffer[count - 1] == Out() ? count - 1 : lengthUpToNul(buffer, count);
        return std::basic_string<Out>(buffer, length);
    }
    if (error != platform::ConversionError::bufferTooSmall) return std::basic_string<Out>();
    // The buffer ratios are meant to rule this out.
    assert(false);
    return std::basic_string<Out>(buffer, lengthUpToNul(buffer, size));
}

// Units of the run of ASCII other than NUL at text (at most available), counted in
// blocks of kRun. Each block is checked without a branch, so that the compiler takes
// many units side by side: (u - 1) | u stays below 0x80 exactly for u from 1 to 0x7F.
constexpr std::size_t kRun = 64;
std::size_t asciiRunLength(const wchar_t* text, std::size_t available) {
    std::size_t length = 0;
    while (available - length >= kRun) {
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < kRun; ++i) {
            const std::uint32_t unit = unitValue(text[length + i]);
            bits |= (unit - 1U) | unit;
        }
        if ((bits & ~0x7FU) != 0) break;
        length += kRun;
    }
    return length;
}

// Copies the run of ASCII other than NUL at text to out, in blocks, and answers its length.
std::size_t copyAsciiRun(const wchar_t* text, std::size_t available, char* out) {
    const std::size_t run = asciiRunLength(text, available);
    for (std::size_t i = 0; i < run; ++i) out[i] = static_cast<char>(text[i]);
    return run;
}

// Encodes the units from unit to end at out, three bytes of room a unit, a NUL unit as
// a 0 byte; answers where the output ends. The element is tested as it is: only an
// element wider than a UTF-16 unit needs the mask to 16 bits, which would cost the
// common path a step.
char* encodeUnits(const wchar_t* unit, const wchar_t* end, char* out) {
    while (unit != end) {
        const std::uint32_t element = elementBits(*unit++);
        if (element < 0x80U) {
            *out++ = static_cast<char>(element);
        } else if (element < 0x800U) {
            out[0] = static_cast<char>(0xC0U | (element >> 6));
            out[1] = static_cast<char>(0x80U | (element & 0x3FU));
            out += 2;
        } else if (element < 0x10000U) {
            out[0] = static_cast<char>(0xE0U | (element >> 12));
            out[1] = static_cast<char>(0x80U | ((element >> 6) & 0x3FU));
            out[2] = static_cast<char>(0x80U | (element & 0x3FU));
            out += 3;
        } else {
            const std::uint32_t value = unitValue(static_cast<wchar_t>(element));
            const std::int32_t written = value == 0 ? 0 : encodeUtf8CodePoint(out, value, 3);
            if (written < 0) throw "UTF8 error: result too large";
            out += written;
        }
    }
    return out;
}

}  // namespace

std::int32_t encodeUtf8CodePoint(char* destination, std::uint32_t value, std::int32_t capacity) {
    const std::int32_t length = utf8Length(value);
    if (length < 0) return -1;
    if (capacity < length) return -2;
    if (length == 1) {
        destination[0] = static_cast<char>(value);
        return 1;
    }
    for (std::int32_t i = length - 1; i > 0; --i) {
        destination[i] = static_cast<char>(0x80U | (value & 0x3FU));
        value >>= 6;
    }
    destination[0] = static_cast<char>(kLeadMarker[length] | value);
    return length;
}

std::string toUtf8(const std::wstring& text) {
    std::string result;
    if (text.empty()) return result;
    // Room for three bytes a unit, the most a 16-bit unit takes, so that each sequence
    // goes straight into place; the result is cut to length at the end.
    result.resize(3 * text.size());
    char* const begin = &result[0];
    const wchar_t* const end = text.data() + text.size();
    // Text that opens with a long run of ASCII has it copied in blocks.
    const std::size_t run = copyAsciiRun(text.data(), text.size(), begin);
    char* out = encodeUnits(text.data() + run, end, begin + run);
    // NUL units append nothing. Only they give a 0 byte (every byte of a longer sequence
    // has its top bit set), and they are rare: take them out afterwards, if there are any.
    if (std::memchr(begin, 0, static_cast<std::size_t>(out - begin)) != nullptr) out = std::remove(begin, out, '\0');
    const auto length = static_cast<std::size_t>(out - begin);
    result.resize(length);
    // Mostly ASCII leaves most of the room unused: give it back.
    if (2 * length < result.capacity()) result.shrink_to_fit();
    return result;
}

std::string toUtf8UpToNul(const std::wstring& text) {
    std::string result;
    result.reserve(text.size() * 2);
    std::size_t position = 0;
    for (const wchar_t unit : text) {
        const std::uint32_t value = unitValue(unit);
        if (value == 0) break;
        result.resize(position + 6);
        position += static_cast<std::size_t>(encodeUtf8CodePoint(&result[position], value, 6));
    }
    result.resize(position);
    return result;
}

std::wstring toWide(const std::string& text) {
    return toWide(text, kAnsiCodePage);
}

std::wstring toWide(const std::string& text, std::uint32_t codePage) {
    return toWide(text.c_str(), text.size(), codePage);
}

std::wstring toWide(const char* text, std::size_t length, std::uint32_t codePage) {
    if (length == 0) return std::wstring();
    if (length > static_cast<std::size_t>(INT_MAX) / 2) throw std::bad_alloc();
    return convertThroughBuffer<wchar_t>(platform::converters().multiByteToWide, codePage, text, 2 * length);
}

std::string toNarrow(const std::wstring& text, std::uint32_t codePage) {
    if (text.empty()) return std::string();
    if (codePage == kUtf8CodePage) return toUtf8(text);
    if (text.size() > (static_cast<std::size_t>(INT_MAX) - 3) / 3) throw std::bad_alloc();
    return convertThroughBuffer<char>(platform::converters().wideToMultiByte, codePage, text.c_str(),
                                      3 * text.size() + 3);
}

}  // namespace hostkit
