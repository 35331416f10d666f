#include "text/gstringUtil.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <memory>
#include <new>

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

// The value a wide text element stands for: a 16-bit unit, also where wchar_t is wider.
std::uint32_t unitValue(wchar_t unit) {
    return static_cast<std::uint32_t>(unit) & 0xFFFFU;
}

// Length of the text at the start of buffer, never looking past limit elements.
template <typename Unit>
std::size_t lengthUpToNul(const Unit* buffer, std::size_t limit) {
    const Unit* nul = std::char_traits<Unit>::find(buffer, limit, Unit());
    return nul == nullptr ? limit : static_cast<std::size_t>(nul - buffer);
}

// Working buffers up to this size live on the stack: short texts, the common case, then
// cost one allocation (the result's) instead of two.
constexpr std::size_t kStackBufferBytes = 512;

// One working buffer of the given size (which fits an int: the callers make sure), one
// platform call, and the result copied out up to its first NUL.
template <typename Out, typename Source, typename Convert>
std::basic_string<Out> convertThroughBuffer(Convert convert, std::uint32_t codePage, const Source& source,
                                            std::size_t size) {
    Out onStack[kStackBufferBytes / sizeof(Out)];
    std::unique_ptr<Out[]> onHeap;
    Out* buffer = onStack;
    if (size > sizeof onStack / sizeof(Out)) {
        onHeap.reset(new Out[size]);
        buffer = onHeap.get();
    }
    platform::ConversionError error = platform::ConversionError::none;
    const int written = convert(codePage, source.c_str(), buffer, static_cast<int>(size), &error);
    if (written > 0) {
        // The count includes the terminator, and it is the first NUL: conversion stops
        // at the source's first NUL, and nothing else converts to one.
        const std::size_t count = std::min(static_cast<std::size_t>(written), size);
        assert(lengthUpToNul(buffer, count) == count - 1);
        return std::basic_string<Out>(buffer, count - 1);
    }
    if (error != platform::ConversionError::bufferTooSmall) return std::basic_string<Out>();
    // The buffer ratios are meant to rule this out.
    assert(false);
    return std::basic_string<Out>(buffer, lengthUpToNul(buffer, size));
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
    for (const wchar_t unit : text) {
        const std::uint32_t value = unitValue(unit);
        if (value < 0x80U) {
            // One byte; a NUL unit appends nothing.
            if (value != 0) result.push_back(static_cast<char>(value));
            continue;
        }
        char scratch[5];
        const std::int32_t written = encodeUtf8CodePoint(scratch, value, 4);
        if (written <= 0) throw "UTF8 error: result too large";
        result.append(scratch, static_cast<std::size_t>(written));
    }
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
    if (text.empty()) return std::wstring();
    if (text.size() > static_cast<std::size_t>(INT_MAX) / 2) throw std::bad_alloc();
    return convertThroughBuffer<wchar_t>(platform::converters().multiByteToWide, codePage, text,
                                         2 * text.size());
}

std::string toNarrow(const std::wstring& text, std::uint32_t codePage) {
    if (text.empty()) return std::string();
    if (codePage == kUtf8CodePage) return toUtf8(text);
    if (text.size() > (static_cast<std::size_t>(INT_MAX) - 3) / 3) throw std::bad_alloc();
    return convertThroughBuffer<char>(platform::converters().wideToMultiByte, codePage, text,
                                      3 * text.size() + 3);
}

}  // namespace hostkit
