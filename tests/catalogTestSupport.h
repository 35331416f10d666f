// What the localisation tests share: files, catalogue images built byte by byte, and
// the entries of catalogs/en.po.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "textLiterals.h"

namespace hostkit::test {

// The catalogues msgfmt made at build time, seen from a test's working directory.
// NAME.mo is little-endian with a hashing table; NAME-be.mo, NAME-nohash.mo and
// NAME-be-nohash.mo are the other variants.
std::string catalogPath(const std::string& name);
const std::vector<std::string>& catalogVariants();  // "", "-be", "-nohash", "-be-nohash"

std::string readFile(const std::string& path);  // empty when it cannot be read
void writeFile(const std::string& path, const std::string& bytes);
void removeFile(const std::string& path);
bool fileExists(const std::string& path);

// An entry of catalogs/en.po as the catalogue holds it.
struct Message {
    std::string key;          // the original up to its first NUL: what a caller asks for
    std::string translation;  // every byte of the translated string
};
// Every entry of en.po that msgfmt keeps, the header entry excepted.
const std::vector<Message>& enMessages();
// Keys en.mo has no translation for, among them near misses of its originals.
const std::vector<std::string>& enMisses();

// A catalogue image laid out by hand: the 28-byte header, the table of originals at 28,
// the table of translations behind it, the hashing table behind that (hashSize words,
// filled as msgfmt fills it, or none when hashSize is 0), then the strings, each with
// its NUL. Entries keep the order given. Words can be read and patched afterwards.
struct MoImage {
    std::string bytes;
    bool bigEndian = false;
    std::uint32_t count = 0;
    std::uint32_t originalsOffset = 0;
    std::uint32_t translationsOffset = 0;
    std::uint32_t hashOffset = 0;
    std::uint32_t hashSize = 0;

    std::uint32_t get(std::uint32_t offset) const;
    void put(std::uint32_t offset, std::uint32_t value);
    std::uint32_t original(std::uint32_t index) const { return originalsOffset + 8 * index; }        // its length word
    std::uint32_t translation(std::uint32_t index) const { return translationsOffset + 8 * index; }  // its length word
    std::uint32_t slot(std::uint32_t index) const { return hashOffset + 4 * index; }
};

struct MoEntry {
    std::string original;
    std::string translation;
};

MoImage buildCatalog(const std::vector<MoEntry>& entries, bool bigEndian = false, std::uint32_t hashSize = 0);

// The slots a key's probe visits, in order, in a table of hashSize > 2 slots.
std::vector<std::uint32_t> probeSequence(const std::string& key, std::uint32_t hashSize);

}  // namespace hostkit::test
