// The catalogue checker behind "hostkit check": finds what makes the library's
// translations from a catalogue silently fail or display wrongly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostkit {

struct CatalogProblem {
    std::string where;  // "offset 0", "original 3 (descriptor at 0x2c)", "hash slot 5", ...
    std::string what;
    // For machines: a short name of the kind of problem ("magic", "order", "hash-miss",
    // ...; docs/tool.md lists them) and the offset in the file of the bytes at fault (the
    // header, a descriptor, a hash slot).
    std::string kind;
    std::uint64_t offset = 0;
};

// The header words of a file the library accepts.
struct CatalogHeader {
    bool bigEndian = false;
    std::uint32_t revision = 0;
    std::uint32_t stringCount = 0;
    std::uint32_t hashSize = 0;
};

struct CatalogCheck {
    std::string readError;                // why the file could not be read; empty when it was
    std::optional<CatalogHeader> header;  // absent when the library does not accept the file
    std::vector<CatalogProblem> problems;

    bool clean() const { return readError.empty() && problems.empty(); }
};

// Checks the bytes of a catalogue. fileName is the name the library would select it by;
// its language gives the code page the library widens the translations with.
CatalogCheck checkCatalogImage(const unsigned char* bytes, std::size_t size, const std::string& fileName);

// Reads the file at path, exactly as named (a name the tool was given: UTF-8 on
// Windows, whatever the ANSI code page spells), the way the library reads a catalogue
// (a regular file, its length, one read), and checks it; path also gives the language.
CatalogCheck checkCatalogFile(const std::string& path);

}  // namespace hostkit
