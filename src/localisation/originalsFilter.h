// Which keys a catalogue certainly lacks, from one pass over its originals: a bit set of
// their hashes, two bits for each original and sixteen bits of set for each. A key whose
// two bits are not both set is none of the originals; about one key in seventy that is
// none of them passes all the same. Asked only once a catalogue's own hashing table is
// given up, so that a miss then costs a hash and two bit tests, not a binary search.
#pragma once

#include <cstdint>
#include <memory>

#include "localisation/catalogView.h"

namespace hostkit {

class OriginalsFilter {
public:
    // Over every original of the table of count descriptors at originalsOffset that lies
    // in the image with its NUL (the search uses no other), each hashed up to its first
    // NUL; count is clipped to the descriptors that lie in the image. Null when memory for
    // the bits is short.
    static std::unique_ptr<OriginalsFilter> build(const CatalogView& contents, std::uint32_t originalsOffset,
                                                  std::uint32_t count) noexcept;

    // False when no original has the hash (gettextHash of the key up to its first NUL).
    bool mayHold(std::uint32_t hash) const noexcept {
        const Bits bits = bitsOf(hash);
        return (test(bits.first) & test(bits.second)) != 0;
    }

private:
    struct Bits {
        std::uint64_t first;
        std::uint64_t second;
    };

    OriginalsFilter(std::unique_ptr<std::uint64_t[]> bitWords, unsigned log2OfBitCount) noexcept
        : words(std::move(bitWords)), bitCountLog2(log2OfBitCount) {}

    // Two positions from two multiplications by odd constants (the hash's high bits are
    // poor for short keys, a product's high bits are not).
    Bits bitsOf(std::uint32_t hash) const noexcept {
        const unsigned shift = 64 - bitCountLog2;
        return {(hash * 0x9E3779B97F4A7C15ULL) >> shift, (hash * 0xC2B2AE3D27D4EB4FULL) >> shift};
    }
    std::uint64_t test(std::uint64_t bit) const noexcept {
        return words[static_cast<std::size_t>(bit >> 6)] >> (bit & 63) & 1;
    }

    std::unique_ptr<std::uint64_t[]> words;
    unsigned bitCountLog2;  // 6 or more: at least one word
};

}  // namespace hostkit
