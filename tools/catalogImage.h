// Bounds-checked reading of a catalogue's bytes: words in the file's own byte order and
// strings with their terminating NUL, never a byte outside the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostkit {

class CatalogImage {
public:
    CatalogImage(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    std::size_t size() const { return size_; }
    const unsigned char* data() const { return bytes_; }

    // Words read after this are byte-reversed (a big-endian file).
    void setByteSwapped(bool byteSwapped) { byteSwapped_ = byteSwapped; }
    bool byteSwapped() const { return byteSwapped_; }

    // Whether the bytes [offset, offset + length) lie inside the image; never overflows.
    bool contains(std::uint64_t offset, std::uint64_t length) const;

    // The word at offset, which contains(offset, 4) must allow; little-endian unless
    // byte-swapped.
    std::uint32_t word(std::uint64_t offset) const;

    // The byte at offset, which contains(offset, 1) must allow.
    unsigned char byte(std::uint64_t offset) const { return bytes_[offset]; }

    // The text from offset up to its first NUL or the end of the image.
    std::string textAt(std::uint64_t offset) const;

    // The length bytes at offset, which contains(offset, length) must allow.
    std::string bytesAt(std::uint64_t offset, std::uint64_t length) const;

private:
    const unsigned char* bytes_;
    std::size_t size_;
    bool byteSwapped_ = false;
};

}  // namespace hostkit
