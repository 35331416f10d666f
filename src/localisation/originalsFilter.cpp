/*
 * Sizes a zeroed bit set by the descriptors that fit in the image, then sets the bits of each
 * readable original's hash, so that a clear bit later proves a key absent.
 */
#include "localisation/originalsFilter.h"

#include <new>

#include "localisation/messageCatalog.h"

namespace hostkit {

std::unique_ptr<OriginalsFilter> OriginalsFilter::build(const CatalogView& contents, std::uint32_t originalsOffset,
                                                        std::uint32_t count) noexcept {
    // Descriptors past the image name nothing the search can use: a header that claims
    // more strings than the file holds costs no more bits than the file's descriptors.
    const std::uint64_t table = originalsOffset;
    // Compared first, since the unsigned subtraction would wrap for an offset beyond the image.
    const std::uint64_t fitting =
        table < contents.size() ? (contents.size() - table) / CatalogView::kDescriptorSize : 0;
    if (fitting < count) count = static_cast<std::uint32_t>(fitting);

    // 100 originals ask for 1600 bits and get 2048, in 32 words; bitsOf needs a power of two, as
    // it takes a product's top bits as the position.
    unsigned bitCountLog2 = 6;
    while ((std::uint64_t{1} << bitCountLog2) < 16 * std::uint64_t{count}) ++bitCountLog2;
    const std::size_t wordCount = std::size_t{1} << (bitCountLog2 - 6);
    std::unique_ptr<std::uint64_t[]> words(new (std::nothrow) std::uint64_t[wordCount]());
    if (!words) return nullptr;
    std::unique_ptr<OriginalsFilter> filter(new (std::nothrow) OriginalsFilter(std::move(words), bitCountLog2));
    if (!filter) return nullptr;

    for (std::uint32_t index = 0; index < count; ++index) {
        const std::optional<std::string_view> original = contents.descriptorAt(originalsOffset, index);
        // The search cannot answer such an entry either, so leaving it out turns no findable key
        // away.
        if (!original) continue;
        const Bits bits = filter->bitsOf(gettextHash(*original));
        // Position 130 is bit 2 of word 2.
        filter->words[static_cast<std::size_t>(bits.first >> 6)] |= std::uint64_t{1} << (bits.first & 63);
        filter->words[static_cast<std::size_t>(bits.second >> 6)] |= std::uint64_t{1} << (bits.second & 63);
    }
    return filter;
}

}  // namespace hostkit
