#include "text/gstringUtil.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"
#include "platform/systemConverters.h"
#include "platform/utf16ToUtf8.h"
#include "platform/utfPrimitives.h"

namespace hostkit {

namespace {

// Length of the text at the start of buffer, never looking past limit elements.
template <typename Unit>
std::size_t lengthUpToNul(const Unit* buffer, std::size_t limit) {
    return static_cast<std::size_t>(std::find(buffer, buffer + limit, Unit()) - buffer);
}

// Where the first NUL among the length units at text is, or length: eight units at a time
// where the target has SSE2.
std::size_t nulUnitOrEnd(const std::uint16_t* text, std::size_t length) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= length; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
        if (nul != 0) return i + static_cast<std::size_t>(__builtin_ctz(nul)) / 2;
    }
#endif
    return i + lengthUpToNul(text + i, length - i);
}

// Working buffers up to this size live on the stack: short texts, the common case, then
// cost one allocation (the result's) instead of two.
constexpr std::size_t kStackBufferBytes = 1024;

// A working buffer of size elements: on the stack up to Bytes, else on the heap.
template <typename Element, std::size_t Bytes = kStackBufferBytes>
class WorkingBuffer {
public:
    explicit WorkingBuffer(std::size_t size) {
        if (size > std::size(onStack)) {
            onHeap.reset(new Element[size]);
            buffer = onHeap.get();
        }
    }
    WorkingBuffer(const WorkingBuffer&) = delete;
    WorkingBuffer& operator=(const WorkingBuffer&) = delete;
    Element* data() { return buffer; }

private:
    Element onStack[Bytes / sizeof(Element)];
    std::unique_ptr<Element[]> onHeap;
    Element* buffer = onStack;
};

// The length of a result the platform wrote into buffer, which holds size elements,
// from its count. The count includes the terminator, and it is the first NUL: conversion
// stops at the source's first NUL, and nothing else converts to one. Only a platform that
// breaks that contract makes the search for the first NUL necessary; a count beyond the
// buffer is cut to it.
template <typename Out>
std::size_t resultLength(const Out* buffer, int written, std::size_t size) {
    const std::size_t count = std::min(static_cast<std::size_t>(written), size);
    return buffer[count - 1] == Out() ? count - 1 : lengthUpToNul(buffer, count);
}

// The result of a conversion that outgrew the buffer the fixed ratios give (UTF-7, GB18030
// and the ISO-2022 family take more than three bytes a unit): the platform is asked for
// the size it needs and converts again into exactly that. A platform that refuses the
// question gives the empty text of a refused conversion; one that then finds its own size
// too small breaks its contract, which the assertion marks. Kept out of line, off the
// common path.
template <typename Out, typename Source, typename Convert>
[[gnu::noinline, gnu::cold]] std::basic_string<Out> convertToTheSizeAsked(Convert convert, std::uint32_t codePage,
                                                                          const Source* source) {
    platform::ConversionError error = platform::ConversionError::none;
    const int needed = convert(codePage, source, nullptr, 0, &error);
    if (needed <= 0) return std::basic_string<Out>();
    std::basic_string<Out> result(static_cast<std::size_t>(needed), Out());
    const int written = convert(codePage, source, &result[0], needed, &error);
    if (written <= 0) {
        assert(false && "the platform's own size was too small");
        return std::basic_string<Out>();
    }
    result.resize(resultLength(result.data(), written, result.size()));
    return result;
}

// One platform call into a working buffer of size elements (size fits an int: the callers
// make sure), then use(result, length) of what it gave; when the buffer was too small,
// of the conversion to the size the platform asks for. Answers what use answers.
template <typename Out, std::size_t Bytes, typename Source, typename Convert, typename Use>
auto convertThroughBuffer(Convert convert, std::uint32_t codePage, const Source* source, std::size_t size, Use use) {
    WorkingBuffer<Out, Bytes> buffer(size);
    platform::ConversionError error = platform::ConversionError::none;
    const int written = convert(codePage, source, buffer.data(), static_cast<int>(size), &error);
    if (written > 0) return use(buffer.data(), resultLength(buffer.data(), written, size));
    if (error != platform::ConversionError::bufferTooSmall) return use(buffer.data(), std::size_t{0});
    const std::basic_string<Out> whole = convertToTheSizeAsked<Out>(convert, codePage, source);
    return use(whole.data(), whole.size());
}

// The same into a new string.
template <typename Out, typename Source, typename Convert>
std::basic_string<Out> convertToString(Convert convert, std::uint32_t codePage, const Source* source,
                                       std::size_t size) {
    return convertThroughBuffer<Out, kStackBufferBytes>(
        convert, codePage, source, size,
        [](const Out* result, std::size_t length) { return std::basic_string<Out>(result, length); });
}

// The bits of a result element as the caller's unit (a wide element to its 16 bits).
template <typename Unit, typename Element>
Unit asUnit(Element element) {
    return static_cast<Unit>(platform::elementBits(element));
}

// The caller's buffer convention: at most capacity-1 elements of the result of the
// given length and a terminator (nothing when out is null or capacity is 0).
template <typename Unit, typename Element>
std::size_t copyTruncated(const Element* result, std::size_t length, Unit* out, std::size_t capacity) {
    if (out != nullptr && capacity > 0) {
        const std::size_t count = std::min(length, capacity - 1);
        for (std::size_t i = 0; i < count; ++i) out[i] = asUnit<Unit>(result[i]);
        out[count] = 0;
    }
    return length;
}

// The end of the size elements at begin, as an address; the highest one where the
// caller's size would reach beyond it.
template <typename Element>
std::uintptr_t endAddress(const Element* begin, std::size_t size) {
    const auto address = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t room = (UINTPTR_MAX - address) / sizeof(Element);
    return size > room ? UINTPTR_MAX : address + size * sizeof(Element);
}

// Whether the count elements of text share a byte with the capacity elements of out: a
// caller may hand a buffer that lies over its own text.
template <typename Source, typename Out>
bool overlaps(const Source* text, std::size_t count, const Out* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0 || count == 0) return false;
    return reinterpret_cast<std::uintptr_t>(text) < endAddress(out, capacity) &&
           reinterpret_cast<std::uintptr_t>(out) < endAddress(text, count);
}

// Working buffers of the conversions into a caller's buffer may be larger: their result
// is not copied into a string afterwards.
constexpr std::size_t kLargeStackBufferBytes = 4096;

// Units of UTF-16 into the caller's buffer as UTF-8, each unit by itself, NUL units
// dropped: toUtf8's bytes. A buffer with room for every unit's three bytes gets them
// straight; a smaller one is filled as far as it goes and the rest only counted.
std::size_t utf8Into(const std::uint16_t* text, std::size_t length, char* out, std::size_t capacity) {
    if (out == nullptr || capacity == 0) return platform::utf8LengthOfUtf16Units(text, text + length);
    if ((capacity - 1) / 3 >= length) {
        char* const end = platform::encodeUtf16Units(text, text + length, out);
        *end = '\0';
        return static_cast<std::size_t>(end - out);
    }
    const std::size_t whole = platform::encodeUtf16UnitsBounded(text, text + length, out, capacity - 1);
    out[std::min(whole, capacity - 1)] = '\0';
    return whole;
}

// A conversion of the C interface: the length elements at text (no NUL among them, at
// least one) into the caller's buffer. The platform writes straight into it, leaving room
// for the terminator; only a result that does not fit is converted again, to the size the
// platform asks for, in a working buffer (of that size: memory in proportion to the text)
// whose start is then copied. Out may lie over text: then the text is read from a copy.
template <typename Source, typename Out, typename Convert>
std::size_t convertInto(Convert convert, std::uint32_t codePage, const Source* text, std::size_t length, Out* out,
                        std::size_t capacity) {
    if (length > static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
    if (overlaps(text, length, out, capacity)) {
        WorkingBuffer<Source> copy(length);
        std::copy(text, text + length, copy.data());
        return convertInto(convert, codePage, static_cast<const Source*>(copy.data()), length, out, capacity);
    }
    const int count = static_cast<int>(length);
    platform::ConversionError error = platform::ConversionError::none;
    if (out != nullptr && capacity >= 2) {
        const int room = static_cast<int>(std::min(capacity - 1, static_cast<std::size_t>(INT_MAX)));
        const int written = convert(codePage, text, count, out, room, &error);
        if (written > 0) {
            const std::size_t result = std::min(static_cast<std::size_t>(written), static_cast<std::size_t>(room));
            out[result] = Out();
            return result;
        }
        if (error != platform::ConversionError::bufferTooSmall) return copyTruncated(text, 0, out, capacity);
    }
    const int needed = convert(codePage, text, count, nullptr, 0, &error);
    if (needed <= 0) return copyTruncated(text, 0, out, capacity);
    if (out == nullptr || capacity == 0) return static_cast<std::size_t>(needed);
    WorkingBuffer<Out, kLargeStackBufferBytes> whole(static_cast<std::size_t>(needed));
    const int written = convert(codePage, text, count, whole.data(), needed, &error);
    if (written <= 0) {
        assert(false && "the platform's own size was too small");
        return copyTruncated(text, 0, out, capacity);
    }
    return copyTruncated(whole.data(), static_cast<std::size_t>(std::min(written, needed)), out, capacity);
}

// The backend's own converters straight into out, when they are the ones in use, the
// backend offers it and the result fits with its terminator: convertInto's answer for that
// case, without going through the int-sized interface. Anything else (a result too long, a
// refused code page, a test's converters, Windows) answers kNotConverted, and convertInto
// answers instead. Only a text shorter than the room is tried: widening never gives more
// units than it reads bytes, so such a text always fits, and narrowing never gives fewer
// bytes than it reads units, so a longer one never does and would be converted for nothing.
template <typename Source, typename Out, typename Convert, typename System, typename Direct>
std::size_t convertDirectlyInto(Convert inUse, System system, Direct direct, std::uint32_t codePage, const Source* text,
                                std::size_t length, Out* out, std::size_t capacity) {
    if constexpr (platform::kSystemConvertsInto) {
        if (inUse == system && out != nullptr && length < capacity && length <= static_cast<std::size_t>(INT_MAX) &&
            !overlaps(text, length, out, capacity)) {
            const std::size_t whole = direct(codePage, text, length, out, capacity - 1);
            // Beyond INT_MAX the int-sized interface fails, and so does this road.
            if (whole < capacity && whole <= static_cast<std::size_t>(INT_MAX)) {
                out[whole] = Out();
                return whole;
            }
        }
    }
    return platform::kNotConverted;
}

// toWideInto for the length bytes at text.
std::size_t wideInto(const char* text, std::size_t length, std::uint32_t codePage, std::uint16_t* out,
                     std::size_t capacity) {
    if (length == 0) return copyTruncated(text, 0, out, capacity);
    // The conversion ends at the first NUL.
    if (const void* nul = std::memchr(text, '\0', length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
        if (length == 0) return copyTruncated(text, 0, out, capacity);
    }
    const platform::MultiByteToUnitsFn convert = platform::converters().multiByteToUnits;
    const std::size_t direct = convertDirectlyInto(convert, &platform::systemMultiByteToUnits,
                                                   &platform::systemWidenInto, codePage, text, length, out, capacity);
    if (direct != platform::kNotConverted) return direct;
    return convertInto(convert, codePage, text, length, out, capacity);
}

}  // namespace

std::int32_t encodeUtf8CodePoint(char* destination, std::uint32_t value, std::int32_t capacity) {
    const int length = platform::utf8SequenceLength(value);
    if (length == 0) return -1;
    if (capacity < length) return -2;
    platform::putUtf8Sequence(value, length, destination);
    return length;
}

std::string toUtf8(const std::wstring& text) {
    std::string result;
    if (text.empty()) return result;
    // Room for three bytes a unit, the most a 16-bit unit takes, so that each sequence
    // goes straight into place; the result is cut to length at the end, so the encoder
    // may use the room past it. NUL units give nothing.
    result.resize(3 * text.size());
    char* const begin = &result[0];
    char* const out = platform::encodeUtf16UnitsInOwnRoom(text.data(), text.data() + text.size(), begin);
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
        const std::uint32_t value = platform::unitValue(unit);
        if (value == 0) break;
        result.resize(position + 6);
        position += static_cast<std::size_t>(encodeUtf8CodePoint(&result[position], value, 6));
    }
    result.resize(position);
    return result;
}

std::wstring toWide(const std::string& text) { return toWide(text, kAnsiCodePage); }

std::wstring toWide(const std::string& text, std::uint32_t codePage) { return toWide(TerminatedText(text), codePage); }

std::wstring toWide(TerminatedText text, std::uint32_t codePage) {
    if (text.size() == 0) return std::wstring();
    if (text.size() > static_cast<std::size_t>(INT_MAX) / 2) throw std::bad_alloc();
    return convertToString<wchar_t>(platform::converters().multiByteToWide, codePage, text.data(), 2 * text.size());
}

std::string toNarrow(const std::wstring& text, std::uint32_t codePage) {
    if (text.empty()) return std::string();
    if (codePage == kUtf8CodePage) return toUtf8(text);
    if (text.size() > (static_cast<std::size_t>(INT_MAX) - 3) / 3) throw std::bad_alloc();
    return convertToString<char>(platform::converters().wideToMultiByte, codePage, text.c_str(), 3 * text.size() + 3);
}

std::size_t toWideInto(TerminatedText text, std::uint32_t codePage, std::uint16_t* out, std::size_t capacity) {
    return wideInto(text.data(), text.size(), codePage, out, capacity);
}

std::size_t toWideIntoFromUnterminated(const char* text, std::size_t length, std::uint32_t codePage, std::uint16_t* out,
                                       std::size_t capacity) {
    return wideInto(text, length, codePage, out, capacity);
}

std::size_t toNarrowInto(const std::uint16_t* text, std::size_t length, std::uint32_t codePage, char* out,
                         std::size_t capacity) {
    if (length == 0) return copyTruncated(text, 0, out, capacity);
    if (codePage == kUtf8CodePage) {
        // The encoder writes as it reads: a text that out lies over is encoded from a copy.
        if (!overlaps(text, length, out, capacity)) return utf8Into(text, length, out, capacity);
        WorkingBuffer<std::uint16_t> copy(length);
        std::copy(text, text + length, copy.data());
        return utf8Into(copy.data(), length, out, capacity);
    }
    // The conversion ends at the first NUL unit.
    length = nulUnitOrEnd(text, length);
    if (length == 0) return copyTruncated(text, 0, out, capacity);
    const platform::UnitsToMultiByteFn convert = platform::converters().unitsToMultiByte;
    const std::size_t direct = convertDirectlyInto(convert, &platform::systemUnitsToMultiByte,
                                                   &platform::systemNarrowInto, codePage, text, length, out, capacity);
    if (direct != platform::kNotConverted) return direct;
    return convertInto(convert, codePage, text, length, out, capacity);
}

}  // namespace hostkit
