// encodeUtf8CodePoint, toUtf8 and toUtf8UpToNul against a reference written the long
// way round, from the number of significant bits of each value.
//
// Input: a run of records, each a 32-bit value and a signed 8-bit capacity (little
// endian; a capacity byte of -128 takes the full 32-bit capacity from the value's
// complement instead). The same bytes, read as 16-bit units, are the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/gstringUtil.h"

namespace hostkit {
namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

int significantBits(std::uint32_t value) {
    int bits = 0;
    while (value != 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// The sequence of value: 7 bits fit one byte; a sequence of n > 1 bytes carries
// 11, 16, 21, 26 or 31 bits (5n + 1). Empty when value needs 32 bits.
std::string referenceSequence(std::uint32_t value) {
    const int bits = significantBits(value);
    if (bits <= 7) return std::string(1, static_cast<char>(value));
    int length = 2;
    while (length <= 6 && bits > 5 * length + 1) ++length;
    if (length > 6) return std::string();
    std::string sequence;
    const unsigned lead = (0xFF00U >> length) & 0xFFU;  // length ones, then a zero
    sequence.push_back(static_cast<char>(lead | (value >> (6 * (length - 1)))));
    for (int k = length - 2; k >= 0; --k) sequence.push_back(static_cast<char>(0x80U | ((value >> (6 * k)) & 0x3FU)));
    return sequence;
}

void checkEncoder(std::uint32_t value, std::int32_t capacity) {
    const std::string expected = referenceSequence(value);
    char destination[16];
    std::memset(destination, 0x5A, sizeof destination);
    const std::int32_t result = encodeUtf8CodePoint(destination, value, capacity);
    if (expected.empty()) {
        check(result == -1);
    } else if (capacity < static_cast<std::int32_t>(expected.size())) {
        check(result == -2);
    } else {
        check(result == static_cast<std::int32_t>(expected.size()));
        check(std::memcmp(destination, expected.data(), expected.size()) == 0);
    }
    // Nothing beyond the sequence is touched, and nothing at all on failure.
    const std::size_t written = result > 0 ? static_cast<std::size_t>(result) : 0;
    for (std::size_t i = written; i < sizeof destination; ++i) check(destination[i] == 0x5A);
}

void checkStrings(const std::wstring& text) {
    std::string all;
    std::string upToNul;
    bool nulSeen = false;
    for (const wchar_t unit : text) {
        const auto value = static_cast<std::uint32_t>(unit);
        if (value == 0) {
            nulSeen = true;
            continue;
        }
        all += referenceSequence(value);
        if (!nulSeen) upToNul += referenceSequence(value);
    }
    const std::string converted = toUtf8(text);
    check(converted == all);
    check(toUtf8UpToNul(text) == upToNul);
    check(toNarrow(text, kUtf8CodePage) == converted);

    // Where a wide element is wider than a unit, only its low 16 bits count.
    if (sizeof(wchar_t) > 2) {
        std::wstring wider = text;
        for (std::size_t i = 0; i < wider.size(); ++i) {
            const std::uint32_t high = static_cast<std::uint32_t>(text[(i * 7) % text.size()]) & 0x7FFFU;
            wider[i] = static_cast<wchar_t>(static_cast<std::uint32_t>(wider[i]) | (high << 16));
        }
        check(toUtf8(wider) == converted);
        check(toUtf8UpToNul(wider) == toUtf8UpToNul(text));
    }

    std::wstring withoutNul = text;
    for (wchar_t& unit : withoutNul) {
        if (unit == 0) unit = L'0';
    }
    check(toUtf8UpToNul(withoutNul) == toUtf8(withoutNul));
}

}  // namespace
}  // namespace hostkit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hostkit;
    for (std::size_t i = 0; i + 5 <= size; i += 5) {
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 4; ++k) value |= static_cast<std::uint32_t>(data[i + k]) << (8 * k);
        const auto small = static_cast<std::int8_t>(data[i + 4]);
        const std::int32_t capacity = small == INT8_MIN ? static_cast<std::int32_t>(~value) : small;
        checkEncoder(value, capacity);
    }
    std::wstring text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<wchar_t>(data[i] | (static_cast<std::uint32_t>(data[i + 1]) << 8)));
    }
    checkStrings(text);
    return 0;
}
