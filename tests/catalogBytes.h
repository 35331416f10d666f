// Catalogue images built byte by byte for tests: a well-formed file from a list of
// entries, then patched where a test wants it broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace hostkit::test {

using Bytes = std::vector<unsigned char>;

inline void putWord(Bytes& bytes, std::size_t offset, std::uint32_t value, bool bigEndian = false) {
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        bytes.at(offset + i) = static_cast<unsigned char>(value >> shift);
    }
}

inline std::uint32_t getWord(const Bytes& bytes, std::size_t offset, bool bigEndian = false) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        value |= static_cast<std::uint32_t>(bytes.at(offset + i)) << shift;
    }
    return value;
}

// Header fields and the place of descriptor i in an image of buildCatalog.
constexpr std::size_t kStringCountAt = 8;
constexpr std::size_t kOriginalsAt = 12;
constexpr std::size_t kTranslationsAt = 16;
constexpr std::size_t kHashSizeAt = 20;
constexpr std::size_t kHashTableAt = 24;
inline std::size_t originalDescriptor(std::size_t i) { return 28 + 8 * i; }
inline std::size_t translationDescriptor(std::size_t count, std::size_t i) { return 28 + 8 * count + 8 * i; }

// A catalogue of the entries in the order given, without a hash table: the header, the
// table of originals, the table of translations, then every string with its NUL.
inline Bytes buildCatalog(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian = false) {
    const auto count = static_cast<std::uint32_t>(entries.size());
    Bytes bytes(28 + 16 * count, 0);
    putWord(bytes, 0, 0x950412deU, bigEndian);
    putWord(bytes, kStringCountAt, count, bigEndian);
    putWord(bytes, kOriginalsAt, 28, bigEndian);
    putWord(bytes, kTranslationsAt, 28 + 8 * count, bigEndian);
    putWord(bytes, kHashTableAt, 28 + 16 * count, bigEndian);
    const auto addString = [&](const std::string& text, std::size_t descriptor) {
        putWord(bytes, descriptor, static_cast<std::uint32_t>(text.size()), bigEndian);
        putWord(bytes, descriptor + 4, static_cast<std::uint32_t>(bytes.size()), bigEndian);
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    };
    for (std::uint32_t i = 0; i < count; ++i) addString(entries[i].first, originalDescriptor(i));
    for (std::uint32_t i = 0; i < count; ++i) addString(entries[i].second, translationDescriptor(count, i));
    return bytes;
}

inline Bytes readFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace hostkit::test
