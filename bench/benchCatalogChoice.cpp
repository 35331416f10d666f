/*
 * Picks the .mo file the benchmarks translate with and reads out the keys they will look up.
 * chooseBenchCatalogue scans one system language directory for the largest candidate and hands it
 * to readPairs, which walks the file's string tables through wordAt and keeps the entries plainKey
 * accepts. If that gives fewer than 1,000 keys, the generated catalogue is read the same way and
 * returned however many keys it has.
 */
#include "benchCatalogChoice.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace hostkit::bench {
namespace {

// Past the end it answers 0, so a table that is cut off gives entries of length 0, which readPairs
// drops as empty.
std::uint32_t wordAt(const std::string& image, std::size_t offset, bool swapped) {
    if (offset + 4 > image.size()) return 0;
    std::uint32_t value;
    std::memcpy(&value, image.data() + offset, 4);
    if (swapped) value = __builtin_bswap32(value);
    return value;
}

// A key the library would look up as it is: no context of gettext (EOT), no leading
// tag of the library's own ("m|"), no NUL inside.
bool plainKey(const std::string& key) {
    if (key.empty() || key.find('\x04') != std::string::npos) return false;
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isLetterOrDigit = [&](char c) { return isLetter(c) || (c >= '0' && c <= '9'); };
    if (!isLetter(key[0])) return true;
    // A tag is one to three characters before the bar: "m|x" and "ab1|x" are refused, "abcd|x"
    // passes because the search ends at the fourth character, and "a b|x" passes at the space.
    for (std::size_t i = 1; i < 4 && i < key.size(); ++i) {
        if (key[i] == '|') return false;
        if (!isLetterOrDigit(key[i])) return true;
    }
    return true;
}

// The keys and first translation forms of the catalogue at path.
void readPairs(const std::string& path, BenchCatalogue& catalogue) {
    std::ifstream file(path, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (image.size() < 28) return;
    // The magic number read with its bytes reversed means the file has the other byte order, so
    // each later word is swapped.
    const bool swapped = wordAt(image, 0, false) == 0xde120495U;
    if (!swapped && wordAt(image, 0, false) != 0x950412deU) return;
    const std::uint32_t count = wordAt(image, 8, swapped);
    const std::uint32_t originals = wordAt(image, 12, swapped);
    const std::uint32_t translations = wordAt(image, 16, swapped);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t keyLength = wordAt(image, originals + 8 * i, swapped);
        const std::uint32_t keyOffset = wordAt(image, originals + 8 * i + 4, swapped);
        const std::uint32_t textLength = wordAt(image, translations + 8 * i, swapped);
        const std::uint32_t textOffset = wordAt(image, translations + 8 * i + 4, swapped);
        if (std::size_t(keyOffset) + keyLength > image.size() || std::size_t(textOffset) + textLength > image.size())
            continue;
        std::string key = image.substr(keyOffset, keyLength);
        if (key.find('\0') != std::string::npos) key.resize(key.find('\0'));  // a plural's singular
        std::string text = image.substr(textOffset, textLength);
        if (text.find('\0') != std::string::npos) text.resize(text.find('\0'));
        // The catalogue's header entry has an empty key and is dropped here too. Both lists grow
        // together, so one index serves a key and its translation.
        if (!plainKey(key) || text.empty()) continue;
        catalogue.keys.push_back(key);
        catalogue.translations.push_back(text);
    }
}

}  // namespace

BenchCatalogue chooseBenchCatalogue(const std::string& generatedBase, const std::string& generatedDomain) {
    namespace fs = std::filesystem;
    std::error_code error;
    const char* const asked = std::getenv("HOSTKIT_BENCH_LANGUAGE");
    const std::string language = asked != nullptr && *asked != '\0' ? asked : "de";
    const fs::path directory = "/usr/share/locale/" + language + "/LC_MESSAGES";
    fs::path best;
    std::uintmax_t bestSize = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".mo" || name.rfind("iso_", 0) == 0) continue;
        const std::uintmax_t size = entry.file_size(error);
        // Equal sizes go to the smaller path, so the choice does not depend on the order in which
        // the directory is listed.
        if (!error && (size > bestSize || (size == bestSize && entry.path() < best))) {
            best = entry.path();
            bestSize = size;
        }
    }
    BenchCatalogue chosen;
    if (!best.empty()) {
        chosen = BenchCatalogue{best.string(), "/usr/share/locale", language, best.stem().string(), {}, {}};
        readPairs(chosen.path, chosen);
        // Only the largest file is tried: if it falls short, the next largest is not read.
        if (chosen.keys.size() >= 1000) return chosen;
    }
    chosen = BenchCatalogue{
        generatedBase + "/en/LC_MESSAGES/" + generatedDomain + ".mo", generatedBase, "en", generatedDomain, {}, {}};
    readPairs(chosen.path, chosen);
    return chosen;
}

}  // namespace hostkit::bench
