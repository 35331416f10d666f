// One message catalogue: a GNU gettext MO file read whole into memory and used in
// place. The load checks nothing beyond the 28-byte header and the
// magic number, which it reads before the rest of the file; the search (find) trusts nothing in the file: every table
// position, descriptor, slot and string is checked against the bytes actually read before it is touched, so no image,
// however malformed, makes it read outside the image or loop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "localisation/catalogView.h"
#include "localisation/originalsFilter.h"

namespace hostkit {

// Whether text ends in "." followed by "m" or "M" and then "o" or "O".
bool hasMoExtension(const std::string& text) noexcept;

// The name load opens for an argument: the argument with ".mo" appended, unless it has
// more than 3 characters and already ends in "." + m/M + o/O.
std::string catalogFileName(const std::string& argument);

// Reads the whole file at path (NUL-terminated, relative to the current directory) with
// one allocation of the file's length and one read. Sets count to the number of bytes
// actually read (0 first) and answers the buffer, owned by the caller, or null when the
// file cannot be opened, is not a regular file (a FIFO would block the reader), or its
// length cannot be determined or does not fit 32 bits.
// A failing allocation throws std::bad_alloc, after the file has been closed.
std::unique_ptr<char[]> readWholeFile(const char* path, std::uint32_t& count);

// Reads a catalogue file as load does: like readWholeFile, but the 28-byte header first,
// and the rest only when the first word is one of the two magic numbers. Null, with
// count 0, for a file shorter than the header or with another first word: neither the
// allocation nor the read of its length is made for a file that is no catalogue.
std::unique_ptr<char[]> readCatalogFile(const char* path, std::uint32_t& count);

class MessageCatalog {
public:
    MessageCatalog() noexcept = default;
    MessageCatalog(const MessageCatalog&) = delete;
    MessageCatalog& operator=(const MessageCatalog&) = delete;
    ~MessageCatalog() { delete originalsFilter.load(std::memory_order_relaxed); }

    // Reads catalogFileName(path) with readCatalogFile and answers true when the catalogue
    // now holds an acceptable image: more than 28 bytes read, first word 0x950412de or
    // 0xde120495.
    bool load(const std::string& path);

    // The translation of key, whose context prefix is already removed: every byte of the
    // translated string, embedded NULs included (a plural entry answers all its forms),
    // or an empty view when the catalogue has none. The key is taken up to its first NUL.
    // The view points into the image, where the string's terminating NUL follows it, and
    // stays valid while the catalogue lives.
    // Well-formed files give GNU gettext's answer: the hashing table when hashSize > 2,
    // otherwise a binary search in strcmp order. No allocation; thread-safe. No lookup
    // costs more than kLongestProbe probes and a binary search: a table with a probe
    // sequence longer than that (none that msgfmt writes) is not used again, and from
    // then on every key is looked up by the binary search, after an OriginalsFilter made
    // once (by the call that gave the table up) has turned away nearly every key the
    // catalogue lacks.
    std::string_view find(std::string_view key) const noexcept;

    // The original string (the key) at index in the table of originals, up to its first
    // NUL (a plural entry's singular); an empty view past the end or for a descriptor
    // outside the image. Entry 0 of a well-formed catalogue is the header's empty key.
    std::string_view originalAt(std::uint32_t index) const noexcept;

    // How many slots of the hashing table a lookup probes at most. msgfmt makes the table
    // at least 4/3 the number of strings, so at least a quarter of its slots are empty,
    // and a probe sequence meets as many taken slots in a row with a chance of about
    // (3/4)^64, 1 in 10^8.
    static constexpr std::uint32_t kLongestProbe = 64;

    bool loaded() const noexcept { return image != nullptr; }
    std::uint32_t imageSize() const noexcept { return static_cast<std::uint32_t>(contents.size()); }
    std::uint32_t strings() const noexcept { return stringCount; }
    std::uint32_t hashTableSize() const noexcept { return hashSize; }
    bool bigEndian() const noexcept { return contents.byteSwapped(); }

private:
    // The seams of messageCatalogTesting.h, for tests, benchmarks and the fuzzer.
    friend class MessageCatalogTesting;

    // Takes the buffer and the number of valid bytes in it, with load's acceptance.
    bool adopt(std::unique_ptr<char[]> buffer, std::uint32_t count) noexcept;

    // The two halves of find: the hashing-table search, only where the table serves (an
    // image whose table has more than 2 slots and lies wholly in it), and the binary
    // search over the originals, which answers empty without an image.
    bool hashTableServes() const noexcept;
    // Nothing when the probe sequence ran on for kLongestProbe slots without an answer.
    std::optional<std::string_view> probe(std::string_view key) const noexcept;
    std::string_view findByBinarySearch(std::string_view key) const noexcept;
    // Gives the hashing table up for good; the one call that does so makes the filter.
    void distrustHashTable() const noexcept;

    std::string_view translationAt(std::uint32_t index) const noexcept;

    // The catalogue as the header describes it. The three table offsets are the header's,
    // unchecked: they may lie beyond the image, so the search reads at them only through
    // contents, after a bounds check.
    std::unique_ptr<char[]> image;
    std::uint32_t stringCount = 0;
    std::uint32_t hashSize = 0;
    std::uint32_t hashOffset = 0;
    std::uint32_t originalsOffset = 0;
    std::uint32_t translationsOffset = 0;
    // The bytes read, in the file's byte order: every check of the search is made
    // against its size.
    CatalogView contents;
    // Set once a probe sequence ran longer than kLongestProbe; never cleared.
    mutable std::atomic<bool> hashTableDistrusted{false};
    // Owned; published (release) once made after the table was given up, null before and
    // where memory was short.
    mutable std::atomic<const OriginalsFilter*> originalsFilter{nullptr};
};

// GNU gettext's string hash (hashpjw in 32-bit arithmetic, as msgfmt computes it) over
// the bytes of text before its first NUL.
std::uint32_t gettextHash(std::string_view text) noexcept;

}  // namespace hostkit
