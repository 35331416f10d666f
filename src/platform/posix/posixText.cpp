// The converters of the POSIX backend. Code page 0 is 1252. Every single- and double-byte
// code page the Windows converters know goes through the table engine (tableConversion.h)
// on the tables measured from them, so the answers are theirs; widening 1252, the hot path,
// has a loop of its own that gives the same units. UTF-8 is our own code. Only the code
// pages no table covers, the stateful ISO-2022 family, GB18030 and the EUC forms, go to
// iconv under glibc's names, with descriptors from a process-wide pool.
//
// Each conversion is written once, for a source of known length and any unit type, and
// answers the size of its whole result, writing what fits: the forms of platform.h, for
// NUL-terminated wide elements and for the C interface's 16-bit units, are thin wrappers,
// and a size query is the same conversion with no room.

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/cp1252Widening.h"
#include "platform/platform.h"
#include "platform/posix/posixIconvPool.h"
#include "platform/systemConverters.h"
#include "platform/tableConversion.h"
#include "platform/utf16ToUtf8.h"
#include "platform/utfPrimitives.h"

namespace hostkit::platform {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
constexpr char kSubstitute = '?';

// What a conversion answers when it cannot convert at all (an unknown code page).
constexpr std::size_t kRefused = static_cast<std::size_t>(-1);

int fail(ConversionError* error, ConversionError why) {
    *error = why;
    return 0;
}

// Puts elements into out while there is room, and counts them all.
template <typename Element>
class Output {
public:
    Output(Element* out, std::size_t capacity) : out_(out), capacity_(capacity) {}
    void put(std::uint32_t value) {
        if (count_ < capacity_) out_[count_] = static_cast<Element>(value);
        ++count_;
    }
    std::size_t count() const { return count_; }

private:
    Element* out_;
    std::size_t capacity_;
    std::size_t count_ = 0;
};

// --- UTF-8 -----------------------------------------------------------------------

// Decodes one UTF-8 sequence at p, of which available bytes are left. Answers the code
// point and how many bytes it took; an ill-formed or cut sequence gives U+FFFD for its
// longest valid-looking prefix (at least one byte).
std::uint32_t decodeUtf8(const unsigned char* p, std::size_t available, std::size_t& consumed) {
    const unsigned lead = p[0];
    consumed = 1;
    if (lead < 0x80) return lead;
    const Utf8Lead allowed = utf8Lead(lead);
    if (allowed.length == 0) return kReplacement;
    std::uint32_t codePoint = allowed.bits;
    for (std::size_t i = 1; i < allowed.length; ++i) {
        if (i == available) return kReplacement;
        const unsigned byte = p[i];
        const unsigned lo = i == 1 ? allowed.secondLow : 0x80, hi = i == 1 ? allowed.secondHigh : 0xBF;
        if (byte < lo || byte > hi) return kReplacement;
        codePoint = (codePoint << 6) | (byte & 0x3FU);
        consumed = i + 1;
    }
    return codePoint;
}

// The units of one decoded code point.
template <typename Put>
void putCodePoint(std::uint32_t codePoint, Put put) {
    if (codePoint < kFirstPairedCodePoint) {
        put(codePoint);
    } else {
        put(highSurrogateOf(codePoint));
        put(lowSurrogateOf(codePoint));
    }
}

#if defined(__SSE2__)
// The sixteen bytes at bytes widened into out as if all of them were ASCII; answers how
// many of them, from the first, are (16 when all are). Only those units are right.
template <typename Unit>
std::size_t widenSixteenAsAscii(const unsigned char* bytes, Unit* out) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_unpacklo_epi8(b, zero), second = _mm_unpackhi_epi8(b, zero);
    if constexpr (sizeof(Unit) == 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), second);
    } else {
        static_assert(sizeof(Unit) == 4, "units of 16 or 32 bits");
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(first, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(first, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(second, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(second, zero));
    }
    const auto beyond = static_cast<unsigned>(_mm_movemask_epi8(b));
    return beyond == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(beyond));
}

// The eight bytes at bytes widened as if all of them were ASCII; answers how many of them,
// from the first, are (at least one: the first is). The units past those are written too
// only where spare says the result goes on far enough to write over them.
template <typename Unit>
std::size_t widenEightAsAscii(const unsigned char* bytes, Unit* out, bool spare) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const std::uint64_t beyond = word & 0x8080808080808080ULL;
    const std::size_t ascii = beyond == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(beyond)) / 8;
    if (ascii < 8 && !spare) {
        for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<Unit>(bytes[i]);
        return ascii;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i units = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)), zero);
    if constexpr (sizeof(Unit) == 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), units);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(units, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(units, zero));
    }
    return ascii;
}
#endif

// Widening with room for the whole result, which never has more units than the text has
// bytes (four bytes give two units): nothing to check on the way. Where the target has
// SSE2, ASCII goes sixteen bytes at a time while much text follows, eight near the end.
// Well-formed sequences of two bytes, and of three outside the leads whose second byte
// has a narrower range (E0, ED), are decoded in line; the rest by the general decoder.
template <typename Unit>
std::size_t utf8WidenWithRoom(const unsigned char* bytes, std::size_t length, Unit* __restrict out) {
    Unit* const start = out;
    std::size_t i = 0;
#if defined(__SSE2__)
    std::size_t nextBlock = 0, skip = 16;
#endif
    while (i < length) {
        const unsigned lead = bytes[i];
        if (lead < 0x80U) {
#if defined(__SSE2__)
            // Sixteen at a time: the units past the ASCII bytes are wrong, and written over
            // by what follows, since the 48 bytes beyond these sixteen give at least 16 units
            // (no sequence gives fewer than one unit for three bytes). Mixed text seldom has
            // sixteen ASCII bytes in a row: after a block that was not all ASCII, the next
            // few bytes go one by one, twice as many each time.
            if (i >= nextBlock && length - i >= 64) {
                const std::size_t ascii = widenSixteenAsAscii(bytes + i, out);
                i += ascii;
                out += ascii;
                if (ascii == 16) {
                    skip = 16;
                } else {
                    nextBlock = i + skip;
                    skip = std::min<std::size_t>(2 * skip, 1024);
                }
                continue;
            }
            // Eight at a time near the end (all of a short text), where the sixteen are not
            // tried; the 16 bytes beyond these eight give the units that write over those
            // past the ASCII ones.
            if (length - i < 64 && length - i >= 8) {
                const std::size_t ascii = widenEightAsAscii(bytes + i, out, length - i >= 24);
                i += ascii;
                out += ascii;
                continue;
            }
#endif
            *out++ = static_cast<Unit>(lead);
            ++i;
            continue;
        }
        if (lead >= 0xC2U && lead <= 0xDFU && i + 1 < length && isUtf8Continuation(bytes[i + 1])) {
            *out++ = static_cast<Unit>((lead & 0x1FU) << 6 | (bytes[i + 1] & 0x3FU));
            i += 2;
            continue;
        }
        if (lead >= 0xE1U && lead <= 0xEFU && lead != 0xEDU && i + 2 < length && isUtf8Continuation(bytes[i + 1]) &&
            isUtf8Continuation(bytes[i + 2])) {
            *out++ = static_cast<Unit>((lead & 0x0FU) << 12 | (bytes[i + 1] & 0x3FU) << 6 | (bytes[i + 2] & 0x3FU));
            i += 3;
            continue;
        }
        std::size_t consumed = 1;
        const std::uint32_t codePoint = decodeUtf8(bytes + i, length - i, consumed);
        i += consumed;
        putCodePoint(codePoint, [&](std::uint32_t unit) { *out++ = static_cast<Unit>(unit); });
    }
    return static_cast<std::size_t>(out - start);
}

template <typename Unit>
std::size_t utf8Widen(const unsigned char* bytes, std::size_t length, Unit* out, std::size_t capacity) {
    if (capacity >= length) return utf8WidenWithRoom(bytes, length, out);
    Output<Unit> output(out, capacity);
    for (std::size_t i = 0; i < length;) {
        std::size_t consumed = 1;
        const std::uint32_t codePoint = decodeUtf8(bytes + i, length - i, consumed);
        i += consumed;
        putCodePoint(codePoint, [&](std::uint32_t unit) { output.put(unit); });
    }
    return output.count();
}

// A unit the kernel encodes as 65001 does: other than NUL and no surrogate (a surrogate is
// paired here, and the kernel encodes units alone).
bool plainUnit(std::uint32_t unit) { return unit != 0 && !isSurrogate(unit); }

// The runs between surrogates go through the library's one UTF-16 -> UTF-8 kernel; a pair
// becomes its four bytes, a lone surrogate U+FFFD, a NUL a NUL.
template <typename Unit>
std::size_t utf8Narrow(const Unit* source, std::size_t length, char* out, std::size_t capacity) {
    std::size_t count = 0;
    const auto room = [&] { return count < capacity ? capacity - count : 0; };
    for (std::size_t i = 0; i < length;) {
        const std::size_t run = i;
        while (i < length && plainUnit(unitValue(source[i]))) ++i;
        count += encodeUtf16UnitsBounded(source + run, source + i, out + (count < capacity ? count : 0), room());
        if (i == length) break;
        const std::uint32_t unit = unitValue(source[i++]);
        std::uint32_t codePoint = unit == 0 ? 0 : kReplacement;
        if (isHighSurrogate(unit) && i < length && isLowSurrogate(unitValue(source[i]))) {
            codePoint = codePointOfPair(unit, unitValue(source[i++]));
        }
        // A NUL gives its byte 0 here, U+FFFD three bytes, a pair's code point four.
        char bytes[4];
        const int sequence = utf8SequenceLength(codePoint);
        const auto size = static_cast<std::size_t>(putUtf8Sequence(codePoint, sequence, bytes) - bytes);
        if (size <= room()) std::memcpy(out + count, bytes, size);
        count += size;
    }
    return count;
}

// --- iconv ---------------------------------------------------------------------

constexpr std::size_t kIconvFailed = static_cast<std::size_t>(-1);

// The UTF-16LE unit at bytes.
std::uint32_t littleEndianUnit(const char* bytes) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8;
}

// Text of a code page only iconv knows to UTF-16, through a buffer on the stack (these
// code pages are rare: the copy out of it costs less than the call). A sequence iconv
// refuses gives U+FFFD for its first byte, and the conversion goes on behind it.
template <typename Unit>
std::size_t iconvWiden(std::uint32_t codePage, const char* source, std::size_t length, Unit* out,
                       std::size_t capacity) {
    const IconvLease lease(codePage, true);
    if (!lease) return kRefused;
    Output<Unit> output(out, capacity);
    char* in = const_cast<char*>(source);
    std::size_t inLeft = length;
    for (bool done = false; !done;) {
        char chunk[512];
        char* chunkEnd = chunk;
        std::size_t chunkLeft = sizeof chunk;
        done = iconv(lease.get(), &in, &inLeft, &chunkEnd, &chunkLeft) != kIconvFailed || inLeft == 0;
        const bool refused = !done && errno != E2BIG;
        for (const char* unit = chunk; unit + 1 < chunkEnd; unit += 2) output.put(littleEndianUnit(unit));
        if (refused) {
            output.put(kReplacement);
            ++in;
            done = --inLeft == 0;
        }
    }
    return output.count();
}

// UTF-16 to a code page only iconv knows. The source is packed into UTF-16LE a chunk at a
// time on the stack (a surrogate pair is never split), and the bytes come back through a
// second buffer; a character iconv refuses becomes "?". The last shift of a stateful
// encoding is ended at the end.
template <typename Unit>
std::size_t iconvNarrow(std::uint32_t codePage, const Unit* source, std::size_t length, char* out,
                        std::size_t capacity) {
    const IconvLease lease(codePage, false);
    if (!lease) return kRefused;
    const iconv_t cd = lease.get();
    Output<char> output(out, capacity);
    const auto drain = [&](const char* bytes, const char* end) {
        for (; bytes < end; ++bytes) output.put(static_cast<unsigned char>(*bytes));
    };
    constexpr std::size_t kChunkUnits = 128;
    std::size_t next = 0;
    for (bool last = false; !last;) {
        char chunk[2 * kChunkUnits];
        std::size_t units = 0;
        while (units < kChunkUnits && next < length) {
            const std::uint32_t unit = unitValue(source[next++]);
            chunk[2 * units] = static_cast<char>(unit & 0xFFU);
            chunk[2 * units + 1] = static_cast<char>(unit >> 8);
            ++units;
        }
        last = next == length;
        if (!last && isHighSurrogate(littleEndianUnit(chunk + 2 * (units - 1)))) {
            --units;  // keep the pair together: its high half starts the next chunk
            --next;
        }
        char* in = chunk;
        std::size_t inLeft = 2 * units;
        while (inLeft > 0) {
            char bytes[1024];
            char* end = bytes;
            std::size_t room = sizeof bytes;
            const bool converted = iconv(cd, &in, &inLeft, &end, &room) != kIconvFailed;
            const int why = errno;
            drain(bytes, end);
            if (converted || why == E2BIG) continue;
            // The character at in: a surrogate pair, or one unit (a lone surrogate too).
            const bool pair =
                isHighSurrogate(littleEndianUnit(in)) && inLeft >= 4 && isLowSurrogate(littleEndianUnit(in + 2));
            output.put(static_cast<unsigned char>(kSubstitute));
            in += pair ? 4 : 2;
            inLeft -= pair ? 4 : 2;
        }
    }
    char bytes[64];
    char* end = bytes;
    std::size_t room = sizeof bytes;
    iconv(cd, nullptr, nullptr, &end, &room);  // the final shift
    drain(bytes, end);
    return output.count();
}

// --- dispatch --------------------------------------------------------------------

std::uint32_t effectiveCodePage(std::uint32_t codePage) { return codePage == 0 ? 1252 : codePage; }

// The length bytes at source, every one, into out: the size of the whole result, or
// kRefused.
template <typename Unit>
std::size_t widen(std::uint32_t codePage, const char* source, std::size_t length, Unit* out, std::size_t capacity) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    codePage = effectiveCodePage(codePage);
    if (codePage == 1252) return cp1252Widen(bytes, length, out, capacity);
    if (codePage == 65001) return utf8Widen(bytes, length, out, capacity);
    if (const CodePageTable* table = codePageTable(codePage))
        return widenWithTable(*table, bytes, length, out, capacity);
    return iconvWiden(codePage, source, length, out, capacity);
}

template <typename Unit>
std::size_t narrow(std::uint32_t codePage, const Unit* source, std::size_t length, char* out, std::size_t capacity) {
    codePage = effectiveCodePage(codePage);
    if (codePage == 65001) return utf8Narrow(source, length, out, capacity);
    if (const CodePageTable* table = codePageTable(codePage))
        return narrowWithTable(*table, source, length, out, capacity);
    return iconvNarrow(codePage, source, length, out, capacity);
}

// The answer of platform.h for a result of whole elements into capacity (a size query
// when out is null), plus extra for a terminator the caller puts in.
int answer(std::size_t whole, std::size_t extra, bool query, int capacity, ConversionError* error) {
    if (whole == kRefused || whole > static_cast<std::size_t>(INT_MAX) - extra) {
        return fail(error, ConversionError::other);
    }
    const std::size_t total = whole + extra;
    if (!query && total > static_cast<std::size_t>(capacity)) return fail(error, ConversionError::bufferTooSmall);
    return static_cast<int>(total);
}

// Whether the arguments ask for the size (out null, capacity 0), convert, or are invalid.
enum class Call { query, convert, invalid };

template <typename Source, typename Out>
Call callOf(const Source* source, const Out* out, int capacity) {
    if (source == nullptr) return Call::invalid;
    if (out == nullptr && capacity == 0) return Call::query;
    return out == nullptr || capacity <= 0 ? Call::invalid : Call::convert;
}

}  // namespace

int systemMultiByteToWide(std::uint32_t codePage, const char* source, wchar_t* out, int capacity,
                          ConversionError* error) {
    const Call call = callOf(source, out, capacity);
    if (call == Call::invalid) return fail(error, ConversionError::other);
    const bool query = call == Call::query;
    const std::size_t length = std::strlen(source);
    const std::size_t room = query ? 0 : static_cast<std::size_t>(capacity) - 1;  // the terminator's
    const std::size_t whole = widen(codePage, source, length, out, room);
    const int written = answer(whole, 1, query, capacity, error);
    if (written > 0 && !query) out[whole] = L'\0';
    return written;
}

int systemWideToMultiByte(std::uint32_t codePage, const wchar_t* source, char* out, int capacity,
                          ConversionError* error) {
    const Call call = callOf(source, out, capacity);
    if (call == Call::invalid) return fail(error, ConversionError::other);
    const bool query = call == Call::query;
    const std::size_t length = std::wcslen(source);
    const std::size_t room = query ? 0 : static_cast<std::size_t>(capacity) - 1;
    const std::size_t whole = narrow(codePage, source, length, out, room);
    const int written = answer(whole, 1, query, capacity, error);
    if (written > 0 && !query) out[whole] = '\0';
    return written;
}

int systemMultiByteToUnits(std::uint32_t codePage, const char* source, int length, std::uint16_t* out, int capacity,
                           ConversionError* error) {
    const Call call = callOf(source, out, capacity);
    if (call == Call::invalid || length <= 0) return fail(error, ConversionError::other);
    const bool query = call == Call::query;
    const std::size_t whole =
        widen(codePage, source, static_cast<std::size_t>(length), out, query ? 0 : static_cast<std::size_t>(capacity));
    return answer(whole, 0, query, capacity, error);
}

int systemUnitsToMultiByte(std::uint32_t codePage, const std::uint16_t* source, int length, char* out, int capacity,
                           ConversionError* error) {
    const Call call = callOf(source, out, capacity);
    if (call == Call::invalid || length <= 0) return fail(error, ConversionError::other);
    const bool query = call == Call::query;
    const std::size_t whole =
        narrow(codePage, source, static_cast<std::size_t>(length), out, query ? 0 : static_cast<std::size_t>(capacity));
    return answer(whole, 0, query, capacity, error);
}

std::size_t systemWidenInto(std::uint32_t codePage, const char* source, std::size_t length, std::uint16_t* out,
                            std::size_t capacity) {
    static_assert(kRefused == kNotConverted, "one answer for a refused code page");
    return widen(codePage, source, length, out, capacity);
}

std::size_t systemNarrowInto(std::uint32_t codePage, const std::uint16_t* source, std::size_t length, char* out,
                             std::size_t capacity) {
    return narrow(codePage, source, length, out, capacity);
}

}  // namespace hostkit::platform
