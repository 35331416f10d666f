// The one reading of a catalogue's bytes: the header words in the file's byte order and
// the strings its tables of descriptors name, each checked against the image's size
// before a byte of it is touched. The search (messageCatalog.cpp) and the catalogue
// checker of the tool both read through it, so what the checker calls a usable string
// is exactly what the search uses. Inline throughout: the search is hot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace hostkit {

// The catalogue format: the first word of a little-endian file reads DE 12 04 95, of a
// big-endian one 95 04 12 DE; an image of no more than the 28 header bytes is no catalogue.
constexpr std::uint32_t kCatalogMagic = 0x950412deU;
constexpr std::uint32_t kCatalogSwappedMagic = 0xde120495U;
constexpr std::uint32_t kCatalogHeaderSize = 28;

// How a descriptor's string lies in the image.
enum class StringPlacement {
    inImage,       // its bytes and the NUL right after them lie in the image
    pastTheEnd,    // its bytes run past the end of the image
    noTerminator,  // its bytes lie in the image, but no NUL follows them there
};

// One entry of a table of originals or translations: the string's length in bytes
// (without its NUL; a plural entry's forms and the NULs between them included) and where
// it starts.
struct StringDescriptor {
    std::uint32_t length;
    std::uint32_t offset;
};

class CatalogView {
public:
    static constexpr std::uint64_t kDescriptorSize = 8;

    constexpr CatalogView() noexcept = default;
    constexpr CatalogView(const char* image, std::uint64_t size, bool byteSwapped) noexcept
        : image_(image), size_(size), byteSwapped_(byteSwapped) {}

    const char* data() const noexcept { return image_; }
    std::uint64_t size() const noexcept { return size_; }
    bool byteSwapped() const noexcept { return byteSwapped_; }

    // Whether the bytes [offset, offset + length) lie in the image. Both below 2^63, as
    // every position and extent made of a catalogue's 32-bit words is.
    bool contains(std::uint64_t offset, std::uint64_t length) const noexcept { return offset + length <= size_; }

    // The word at offset, which contains(offset, 4) must allow, in the file's byte order.
    std::uint32_t word(std::uint64_t offset) const noexcept {
        const auto* b = reinterpret_cast<const unsigned char*>(image_ + offset);
        if (byteSwapped_) {
            return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                   static_cast<std::uint32_t>(b[2]) << 8 | static_cast<std::uint32_t>(b[3]);
        }
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }

    // The header's words, for an image of more than kCatalogHeaderSize bytes.
    std::uint32_t revision() const noexcept { return word(4); }
    std::uint32_t stringCount() const noexcept { return word(8); }
    std::uint32_t originalsOffset() const noexcept { return word(12); }
    std::uint32_t translationsOffset() const noexcept { return word(16); }
    std::uint32_t hashSize() const noexcept { return word(20); }
    std::uint32_t hashOffset() const noexcept { return word(24); }

    // Where the index-th descriptor of the table at tableOffset lies (below 2^36).
    static constexpr std::uint64_t descriptorPosition(std::uint32_t tableOffset, std::uint64_t index) noexcept {
        return tableOffset + kDescriptorSize * index;
    }

    // The descriptor at position, which contains(position, kDescriptorSize) must allow.
    StringDescriptor descriptor(std::uint64_t position) const noexcept {
        return StringDescriptor{word(position), word(position + 4)};
    }

    // The rule: a descriptor's string is usable when its bytes and the NUL right after
    // them lie in the image.
    bool terminatedInImage(StringDescriptor string) const noexcept {
        const std::uint64_t end = std::uint64_t{string.offset} + string.length;
        return end < size_ && image_[end] == '\0';
    }

    // Why a string is usable or not, by that rule.
    StringPlacement placement(StringDescriptor string) const noexcept {
        if (terminatedInImage(string)) return StringPlacement::inImage;
        return std::uint64_t{string.offset} + string.length > size_ ? StringPlacement::pastTheEnd
                                                                    : StringPlacement::noTerminator;
    }

    // The string of a descriptor when it lies in the image with its NUL: all its length
    // bytes, embedded NULs included; the NUL follows them in the image. Nothing otherwise.
    std::optional<std::string_view> stringOf(StringDescriptor string) const noexcept {
        if (!terminatedInImage(string)) return std::nullopt;
        return std::string_view(image_ + string.offset, string.length);
    }

    // The string of the index-th descriptor of the table at tableOffset, or nothing when
    // the descriptor or the string with its NUL is not wholly in the image.
    std::optional<std::string_view> descriptorAt(std::uint32_t tableOffset, std::uint32_t index) const noexcept {
        const std::uint64_t position = descriptorPosition(tableOffset, index);
        if (!contains(position, kDescriptorSize)) return std::nullopt;
        return stringOf(descriptor(position));
    }

private:
    const char* image_ = nullptr;
    std::uint64_t size_ = 0;
    bool byteSwapped_ = false;
};

// The byte order a catalogue's first word gives: false for a little-endian file, true for
// a big-endian one; nothing when the word is no catalogue's magic number.
constexpr std::optional<bool> byteSwappedForMagic(std::uint32_t magic) noexcept {
    if (magic == kCatalogMagic) return false;
    if (magic == kCatalogSwappedMagic) return true;
    return std::nullopt;
}

}  // namespace hostkit
