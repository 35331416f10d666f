// The library's own rules that decide whether a catalogue works, as the checker applies
// them: how a file is read, which language a catalogue's name gives, which keys reach a
// lookup and how the hash table is searched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hostkit {

// Reads the whole file as the library reads a catalogue; false when nothing could be read.
bool readCatalogFile(const std::string& path, std::vector<unsigned char>& bytes);

// The language the translator takes from a catalogue's name and the code page it widens
// that catalogue's translations with. Not selectable when the translator refuses the
// name (fewer than two characters before ".mo").
struct CatalogLanguage {
    bool selectable = false;
    std::string code;
    std::uint32_t codePage = 0;
};
CatalogLanguage catalogLanguage(const std::string& name);

// The key the catalogue is asked for when the host translates key.
std::string keyWithoutContextTag(const std::string& key);

// Whether the hash search for key ends at a slot whose entry is key. slots holds the hash
// table's words; entryText answers the original string of a slot's entry (entries count
// from 1), or null when there is none.
bool hashSearchFinds(const std::string& key, const std::vector<std::uint32_t>& slots,
                     const std::function<const std::string*(std::uint32_t)>& entryText);

}  // namespace hostkit
