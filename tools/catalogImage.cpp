/*
 * Reads words and strings out of a byte buffer by 64-bit offset. word and bytesAt do no checking
 * themselves, so a caller asks contains first, while textAt stops at the end of the buffer.
 */
#include "catalogImage.h"

namespace hostkit {

bool CatalogImage::contains(std::uint64_t offset, std::uint64_t length) const {
    // Subtracting avoids a sum that could wrap: with size 10, offset 8 and length 4 fail as 4 > 2.
    // The left test keeps the subtraction from wrapping.
    return offset <= size_ && length <= size_ - offset;
}

std::uint32_t CatalogImage::word(std::uint64_t offset) const {
    const unsigned char* p = bytes_ + offset;
    const std::uint32_t little = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                 static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    if (!byteSwapped_) return little;
    // Reverses the four bytes: 0x11223344 becomes 0x44332211.
    return (little >> 24) | ((little >> 8) & 0xFF00U) | ((little << 8) & 0xFF0000U) | (little << 24);
}

std::string CatalogImage::textAt(std::uint64_t offset) const {
    std::string text;
    for (std::uint64_t at = offset; at < size_ && bytes_[at] != 0; ++at) text.push_back(static_cast<char>(bytes_[at]));
    return text;
}

std::string CatalogImage::bytesAt(std::uint64_t offset, std::uint64_t length) const {
    return std::string(reinterpret_cast<const char*>(bytes_) + offset, static_cast<std::size_t>(length));
}

}  // namespace hostkit
