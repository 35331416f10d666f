/*
 * Holds four independent rules: reading a file, taking a language from a name, stripping a tag
 * from a key, and probing a hash table. They share no state; each result depends on the arguments
 * and, for reading, on the file.
 */
#include "catalogRules.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace hostkit {

bool readCatalogFile(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // Replaces whatever bytes held; an empty file gives an empty vector and still true.
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

CatalogLanguage catalogLanguage(const std::string& name) {
    CatalogLanguage language;
    const std::size_t n = name.size();
    const auto isExtension = [&] {
        return n >= 3 && name[n - 3] == '.' && (name[n - 2] == 'm' || name[n - 2] == 'M') &&
               (name[n - 1] == 'o' || name[n - 1] == 'O');
    };
    if (n == 2) {
        language.code = name;
    } else if (n >= 3 && isExtension()) {
        // "de.mo" has five characters and gives "de"; "x.mo" has too few and stays unselectable.
        if (n < 5) return language;
        language.code = name.substr(n - 5, 2);
    } else if (n >= 3) {
        language.code = name.substr(n - 2);
    }
    language.selectable = true;
    // The comparison is exact, so "JA" falls through to 1252.
    language.codePage = language.code == "ja" ? 932 : language.code == "ko" ? 949 : language.code == "zh" ? 936 : 1252;
    return language;
}

std::string keyWithoutContextTag(const std::string& key) {
    const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    const auto letterOrDigit = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    // Each character is read only after the one before it proved not to be the terminating NUL. A
    // tag is one to three characters, the first a letter: "AB1|x" gives "x", "ABCD|x" stays whole.
    const char* p = key.c_str();
    if (!letter(p[0])) return key;
    if (p[1] == '|') return p + 2;
    if (!letterOrDigit(p[1])) return key;
    if (p[2] == '|') return p + 3;
    if (letterOrDigit(p[2]) && p[3] == '|') return p + 4;
    return key;
}

bool hashSearchFinds(const std::string& key, const std::vector<std::uint32_t>& slots,
                     const std::function<const std::string*(std::uint32_t)>& entryText) {
    const auto size = static_cast<std::uint32_t>(slots.size());
    // With two slots or fewer the step's modulus size - 2 would be zero or wrap.
    if (size <= 2) return false;
    std::uint32_t hash = 0;
    for (const char c : key) {
        hash = (hash << 4) + static_cast<unsigned char>(c);
        const std::uint32_t high = hash & 0xF0000000U;
        // Folds the top four bits into bits 4 to 7 and clears them, so the next shift loses
        // nothing.
        if (high != 0) hash ^= (high >> 24) ^ high;
    }
    std::uint32_t index = hash % size;
    const std::uint32_t step = 1 + hash % (size - 2);
    for (std::uint32_t probe = 0; probe < size; ++probe) {
        if (slots[index] == 0) return false;
        const std::string* text = entryText(slots[index]);
        if (text != nullptr && *text == key) return true;
        // Adds step modulo size without overflow: for "a" (97) in 7 slots, index 6 and step 3 lead
        // to 6 - 4 = 2. The probe limit ends the search in a table without an empty slot.
        index = index >= size - step ? index - (size - step) : index + step;
    }
    return false;
}

}  // namespace hostkit
