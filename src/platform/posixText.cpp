// The converters of the POSIX backend. Code page 0 is 1252. Every single- and double-byte
// code page the Windows converters know goes through the table engine (tableConversion.h)
// on the tables measured from them, so the answers are theirs; widening 1252, the hot path,
// has a loop of its own that gives the same units. UTF-8 is our own code. Only the code
// pages no table covers, the stateful ISO-2022 family, GB18030 and the EUC forms,
// go to iconv under glibc's names, with descriptors from a process-wide pool.
#if !defined(_WIN32)

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/platform.h"
#include "platform/posixIconvPool.h"
#include "platform/systemConverters.h"
#include "platform/tableConversion.h"
#include "platform/utf16ToUtf8.h"

namespace hostkit::platform {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr char kSubstitute = '?';

int fail(ConversionError* error, ConversionError why) {
    *error = why;
    return 0;
}

// Appends units to out while there is room; remembers when there was none.
class WideWriter {
public:
    WideWriter(wchar_t* out, int capacity) : out_(out), capacity_(capacity) {}
    bool put(std::uint32_t unit) {
        if (count_ >= capacity_) return false;
        out_[count_++] = static_cast<wchar_t>(unit);
        return true;
    }
    bool putCodePoint(std::uint32_t codePoint) {
        if (codePoint < 0x10000U) return put(codePoint);
        if (capacity_ - count_ < 2) return false;
        codePoint -= 0x10000U;
        put(0xD800U + (codePoint >> 10));
        return put(0xDC00U + (codePoint & 0x3FFU));
    }
    int count() const { return count_; }

private:
    wchar_t* out_;
    int capacity_;
    int count_ = 0;
};

class NarrowWriter {
public:
    NarrowWriter(char* out, int capacity) : out_(out), capacity_(capacity) {}
    bool put(const char* bytes, int length) {
        if (capacity_ - count_ < length) return false;
        std::memcpy(out_ + count_, bytes, static_cast<std::size_t>(length));
        count_ += length;
        return true;
    }
    bool put(char byte) { return put(&byte, 1); }
    // The UTF-8 of the units from unit to end, each by itself, when it all fits.
    bool putUnits(const wchar_t* unit, const wchar_t* end) {
        const auto room = static_cast<std::size_t>(capacity_ - count_);
        const std::size_t length = encodeUtf16UnitsBounded(unit, end, out_ + count_, room);
        if (length > room) return false;
        count_ += static_cast<int>(length);
        return true;
    }
    int count() const { return count_; }

private:
    char* out_;
    int capacity_;
    int count_ = 0;
};

// All the bits of a wide element (wchar_t is signed here).
std::uint32_t elementBits(wchar_t element) {
    return static_cast<std::make_unsigned_t<wchar_t>>(element);
}

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800U && unit <= 0xDBFFU; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00U && unit <= 0xDFFFU; }

// Reads one character from UTF-16 units: a pair, a single unit, or a lone surrogate
// (answered as U+FFFD).
std::uint32_t nextCodePoint(const wchar_t*& p) {
    const std::uint32_t unit = static_cast<std::uint32_t>(*p++) & 0xFFFFU;
    if (isHighSurrogate(unit)) {
        const std::uint32_t next = static_cast<std::uint32_t>(*p) & 0xFFFFU;
        if (!isLowSurrogate(next)) return kReplacement;
        ++p;
        return 0x10000U + ((unit - 0xD800U) << 10) + (next - 0xDC00U);
    }
    return isLowSurrogate(unit) ? kReplacement : unit;
}

// --- 1252 ------------------------------------------------------------------------

// Windows 1252 from 0x80 to 0x9F; everything else is Latin-1. The five unassigned
// bytes map to the C1 controls of the same value, as Windows maps them.
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The unit of one byte of 1252.
wchar_t cp1252Unit(unsigned char byte) {
    return static_cast<wchar_t>((byte & 0xE0U) == 0x80U ? kCp1252High[byte - 0x80U] : byte);
}

// The eight bytes at b, the first in the lowest bits (written out, so that compilers
// make one load of it where the machine is little-endian).
std::uint64_t littleEndianWord(const unsigned char* b) {
    return static_cast<std::uint64_t>(b[0]) | static_cast<std::uint64_t>(b[1]) << 8 |
           static_cast<std::uint64_t>(b[2]) << 16 | static_cast<std::uint64_t>(b[3]) << 24 |
           static_cast<std::uint64_t>(b[4]) << 32 | static_cast<std::uint64_t>(b[5]) << 40 |
           static_cast<std::uint64_t>(b[6]) << 48 | static_cast<std::uint64_t>(b[7]) << 56;
}

// 0x80 in each byte of word that lies in 0x80 to 0x9F (its top three bits are 100),
// 0 in every other.
std::uint64_t highControlBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t zeroWhereHigh = (word & 0xE0E0E0E0E0E0E0E0ULL) ^ 0x8080808080808080ULL;
    return ~(((zeroWhereHigh & kLow7) + kLow7) | zeroWhereHigh | kLow7);
}

// The hot path. The length is known first, so no loop tests anything else. Eight bytes
// at a time are widened as they are (a fixed loop the compiler vectorises) and the few
// of 0x80 to 0x9F among them, found in one word, put right while the block is at hand;
// the last few bytes go one by one.
int cp1252ToWide(const char* source, wchar_t* __restrict out, int capacity, ConversionError* error) {
    const std::size_t length = std::strlen(source) + 1;  // the terminator too
    const std::size_t room = static_cast<std::size_t>(capacity);
    const std::size_t count = length <= room ? length : room;
    const unsigned char* __restrict bytes = reinterpret_cast<const unsigned char*>(source);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        for (std::size_t j = 0; j < 8; ++j) out[i + j] = static_cast<wchar_t>(bytes[i + j]);
        for (std::uint64_t high = highControlBytes(littleEndianWord(bytes + i)); high != 0; high &= high - 1) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
            out[at] = cp1252Unit(bytes[at]);
        }
    }
    for (; i < count; ++i) out[i] = cp1252Unit(bytes[i]);
    if (length > room) return fail(error, ConversionError::bufferTooSmall);
    return static_cast<int>(length);
}

// --- UTF-8 -----------------------------------------------------------------------

// Decodes one UTF-8 sequence at p. Answers the code point and how many bytes it took;
// an ill-formed sequence gives U+FFFD for its longest valid-looking prefix (at least one byte).
std::uint32_t decodeUtf8(const unsigned char* p, int& consumed) {
    const unsigned lead = p[0];
    consumed = 1;
    if (lead < 0x80) return lead;
    int length;
    std::uint32_t codePoint;
    unsigned low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0FU;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07U;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned byte = p[i];
        const unsigned lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (byte < lo || byte > hi) return kReplacement;  // a NUL ends it here too
        codePoint = (codePoint << 6) | (byte & 0x3FU);
        consumed = i + 1;
    }
    return codePoint;
}

int utf8ToWide(const char* source, wchar_t* out, int capacity, ConversionError* error) {
    WideWriter writer(out, capacity);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(source);
    for (;;) {
        // Runs of ASCII, the common case, need no decoding.
        while (*p != 0 && *p < 0x80 && writer.put(*p)) ++p;
        int consumed = 1;
        const std::uint32_t codePoint = decodeUtf8(p, consumed);
        if (!writer.putCodePoint(codePoint)) return fail(error, ConversionError::bufferTooSmall);
        if (*p == 0) return writer.count();
        p += consumed;
    }
}

// A unit the kernel encodes as 65001 does: a whole element other than NUL that is no
// surrogate (a surrogate is paired here, and the kernel encodes units alone).
bool plainUnit(wchar_t element) {
    const std::uint32_t value = elementBits(element);
    return value != 0 && value <= 0xFFFFU && (value < 0xD800U || value > 0xDFFFU);
}

// The runs between surrogates go through the library's one UTF-16 -> UTF-8 kernel; a
// pair becomes its four bytes, a lone surrogate U+FFFD.
int wideToUtf8(const wchar_t* source, char* out, int capacity, ConversionError* error) {
    NarrowWriter writer(out, capacity);
    for (const wchar_t* p = source;;) {
        const wchar_t* run = p;
        while (plainUnit(*p)) ++p;
        if (!writer.putUnits(run, p)) return fail(error, ConversionError::bufferTooSmall);
        const bool last = *p == 0;
        const std::uint32_t codePoint = nextCodePoint(p);
        char bytes[4];
        int length;
        if (codePoint < 0x10000U) {
            length = static_cast<int>(encodeUtf16UnitValue(codePoint, bytes) - bytes);
            if (codePoint == 0) bytes[length++] = '\0';  // the terminator, or an element whose unit is 0
        } else {
            bytes[0] = static_cast<char>(0xF0U | (codePoint >> 18));
            bytes[1] = static_cast<char>(0x80U | ((codePoint >> 12) & 0x3FU));
            bytes[2] = static_cast<char>(0x80U | ((codePoint >> 6) & 0x3FU));
            bytes[3] = static_cast<char>(0x80U | (codePoint & 0x3FU));
            length = 4;
        }
        if (!writer.put(bytes, length)) return fail(error, ConversionError::bufferTooSmall);
        if (last) return writer.count();
    }
}

// --- iconv ---------------------------------------------------------------------

constexpr std::size_t kIconvFailed = static_cast<std::size_t>(-1);

// Multi-byte text of a code page that only iconv knows to UTF-16. iconv writes
// UTF-16LE bytes into the front of the output; they are spread to one unit per element
// afterwards, from the back, so the buffer serves both.
int iconvToWide(std::uint32_t codePage, const char* source, wchar_t* out, int capacity,
                ConversionError* error) {
    const IconvLease lease(codePage, true);
    if (!lease) return fail(error, ConversionError::other);
    const iconv_t cd = lease.get();
    static_assert(sizeof(wchar_t) >= 2, "a wide element holds a UTF-16 unit");
    char* in = const_cast<char*>(source);
    // Not the terminator, which some encodings (UTF-7) refuse: it is put in afterwards.
    std::size_t inLeft = std::strlen(source);
    char* const base = reinterpret_cast<char*>(out);
    char* outPointer = base;
    std::size_t outLeft = static_cast<std::size_t>(capacity) * 2;
    bool tooSmall = false;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPointer, &outLeft) != kIconvFailed) break;
        if (errno == E2BIG) {
            tooSmall = true;
            break;
        }
        // A sequence iconv refuses: U+FFFD for its first byte, then on behind it.
        const int consumed = 1;
        const std::uint32_t unit = kReplacement;
        if (outLeft < 2) {
            tooSmall = true;
            break;
        }
        outPointer[0] = static_cast<char>(unit & 0xFFU);
        outPointer[1] = static_cast<char>(unit >> 8);
        outPointer += 2;
        outLeft -= 2;
        in += consumed;
        inLeft -= static_cast<std::size_t>(consumed);
    }
    const int count = static_cast<int>((outPointer - base) / 2);
    // Spread the bytes to elements, last first, so nothing is overwritten before it is read.
    for (int i = count - 1; i >= 0; --i) {
        const std::size_t at = 2 * static_cast<std::size_t>(i);  // 2 * i overflows an int past 2^30 units
        const unsigned char lowByte = static_cast<unsigned char>(base[at]);
        const unsigned char highByte = static_cast<unsigned char>(base[at + 1]);
        out[i] = static_cast<wchar_t>(lowByte | (highByte << 8));
    }
    if (tooSmall) return fail(error, ConversionError::bufferTooSmall);
    if (count == 0 || out[count - 1] != 0) {
        // The terminator.
        if (count >= capacity) return fail(error, ConversionError::bufferTooSmall);
        out[count] = 0;
        return count + 1;
    }
    return count;
}

// UTF-16 to a code page through iconv. The source is packed into UTF-16LE a chunk at a
// time on the stack (a surrogate pair is never split) and each chunk converted in one
// call; a character iconv refuses becomes "?".
int iconvFromWide(std::uint32_t codePage, const wchar_t* source, char* out, int capacity,
                  ConversionError* error) {
    const IconvLease lease(codePage, false);
    if (!lease) return fail(error, ConversionError::other);
    const iconv_t cd = lease.get();
    constexpr std::size_t kChunkUnits = 128;
    char* outPointer = out;
    std::size_t outLeft = static_cast<std::size_t>(capacity);
    const wchar_t* p = source;
    for (bool terminated = false; !terminated;) {
        char chunk[2 * kChunkUnits];
        std::size_t units = 0;
        std::uint32_t unit = 0;
        while (units < kChunkUnits) {
            unit = static_cast<std::uint32_t>(*p++) & 0xFFFFU;
            if (unit == 0) {
                terminated = true;  // the terminator is put in after the final shift
                break;
            }
            chunk[2 * units] = static_cast<char>(unit & 0xFFU);
            chunk[2 * units + 1] = static_cast<char>(unit >> 8);
            ++units;
        }
        if (!terminated && isHighSurrogate(unit)) {
            --units;  // keep the pair together: its high half starts the next chunk
            --p;
        }
        char* in = chunk;
        std::size_t inLeft = 2 * units;
        while (inLeft > 0) {
            if (iconv(cd, &in, &inLeft, &outPointer, &outLeft) != kIconvFailed) break;
            if (errno == E2BIG) return fail(error, ConversionError::bufferTooSmall);
            // The character at in: a surrogate pair, or one unit (a lone surrogate too).
            const auto unitAt = [&](std::size_t i) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(in[2 * i])) |
                       (static_cast<std::uint32_t>(static_cast<unsigned char>(in[2 * i + 1])) << 8);
            };
            const std::uint32_t refused = unitAt(0);
            const bool pair = isHighSurrogate(refused) && inLeft >= 4 && isLowSurrogate(unitAt(1));
            const char encoded[1] = {kSubstitute};
            const int length = 1;
            if (outLeft < static_cast<std::size_t>(length)) return fail(error, ConversionError::bufferTooSmall);
            std::memcpy(outPointer, encoded, static_cast<std::size_t>(length));
            outPointer += length;
            outLeft -= static_cast<std::size_t>(length);
            const std::size_t skipped = pair ? 4 : 2;
            in += skipped;
            inLeft -= skipped;
        }
    }
    // A stateful encoding (UTF-7, ISO-2022) ends its last shift before the terminator, which
    // it would otherwise encode inside the shift.
    if (iconv(cd, nullptr, nullptr, &outPointer, &outLeft) == kIconvFailed || outLeft < 1) {
        return fail(error, ConversionError::bufferTooSmall);
    }
    *outPointer++ = '\0';
    return static_cast<int>(outPointer - out);
}

// --- dispatch --------------------------------------------------------------------

std::uint32_t effectiveCodePage(std::uint32_t codePage) {
    return codePage == 0 ? 1252 : codePage;
}

// The size query: the whole conversion into scratch buffers of growing size until one
// holds it, starting from start elements. Only a buffer the conversion outgrew brings a
// caller here, so it stays off every common path, and the converters keep one way of
// converting.
template <typename Source, typename Out>
int neededSize(int (*convert)(std::uint32_t, const Source*, Out*, int, ConversionError*), std::uint32_t codePage,
               const Source* source, std::size_t start, ConversionError* error) {
    constexpr auto kLargest = static_cast<std::size_t>(INT_MAX);
    for (std::size_t capacity = start < 64 ? 64 : (start < kLargest ? start : kLargest);;) {
        const std::unique_ptr<Out[]> scratch(new Out[capacity]);
        ConversionError why = ConversionError::none;
        const int written = convert(codePage, source, scratch.get(), static_cast<int>(capacity), &why);
        if (written > 0) return written;
        if (why != ConversionError::bufferTooSmall || capacity == kLargest) return fail(error, ConversionError::other);
        capacity = capacity > kLargest / 2 ? kLargest : 2 * capacity;
    }
}

}  // namespace

int systemMultiByteToWide(std::uint32_t codePage, const char* source, wchar_t* out, int capacity,
                          ConversionError* error) {
    if (source != nullptr && out == nullptr && capacity == 0) {
        return neededSize(systemMultiByteToWide, codePage, source, std::strlen(source) + 1, error);
    }
    if (source == nullptr || out == nullptr || capacity <= 0) return fail(error, ConversionError::other);
    codePage = effectiveCodePage(codePage);
    if (codePage == 1252) return cp1252ToWide(source, out, capacity, error);
    if (codePage == 65001) return utf8ToWide(source, out, capacity, error);
    if (const CodePageTable* table = codePageTable(codePage)) {
        const std::size_t length = std::strlen(source) + 1;  // the terminator too
        const std::size_t written = widenWithTable(*table, reinterpret_cast<const unsigned char*>(source), length, out,
                                                   static_cast<std::size_t>(capacity));
        if (written > static_cast<std::size_t>(capacity)) return fail(error, ConversionError::bufferTooSmall);
        return static_cast<int>(written);
    }
    return iconvToWide(codePage, source, out, capacity, error);
}

int systemWideToMultiByte(std::uint32_t codePage, const wchar_t* source, char* out, int capacity,
                          ConversionError* error) {
    if (source != nullptr && out == nullptr && capacity == 0) {
        return neededSize(systemWideToMultiByte, codePage, source, 4 * std::wcslen(source) + 4, error);
    }
    if (source == nullptr || out == nullptr || capacity <= 0) return fail(error, ConversionError::other);
    codePage = effectiveCodePage(codePage);
    if (codePage == 65001) return wideToUtf8(source, out, capacity, error);
    if (const CodePageTable* table = codePageTable(codePage)) {
        // The terminator too: a wide element is a NUL only when all its bits are 0.
        const std::size_t length = std::wcslen(source) + 1;
        const std::size_t written = narrowWithTable(*table, source, length, out, static_cast<std::size_t>(capacity));
        if (written > static_cast<std::size_t>(capacity)) return fail(error, ConversionError::bufferTooSmall);
        return static_cast<int>(written);
    }
    return iconvFromWide(codePage, source, out, capacity, error);
}

}  // namespace hostkit::platform

#endif  // !_WIN32
