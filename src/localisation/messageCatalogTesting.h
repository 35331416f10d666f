// Seams of MessageCatalog for tests, benchmarks and the fuzzer: a catalogue made from
// bytes in memory, and the two searches find chooses between, each by itself. The
// library never includes this header.
#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "localisation/messageCatalog.h"

namespace hostkit {

class MessageCatalogTesting {
public:
    // Copies the given number of bytes into a buffer of exactly that size and gives it to
    // the catalogue with load's acceptance; false (and no image) when the number does not
    // fit 32 bits.
    static bool loadFromMemory(MessageCatalog& catalog, const void* data, std::size_t bytes) {
        catalog.adopt(nullptr, 0);
        if (bytes > std::numeric_limits<std::uint32_t>::max()) return false;
        std::unique_ptr<char[]> buffer(new char[bytes]);
        if (bytes > 0) std::memcpy(buffer.get(), data, bytes);
        return catalog.adopt(std::move(buffer), static_cast<std::uint32_t>(bytes));
    }

    // The hashing-table search alone: empty where find would not use the table (no
    // image, 2 slots or fewer, a table that runs past the image) and where its probe
    // sequence runs longer than MessageCatalog::kLongestProbe.
    static std::string_view findByHash(const MessageCatalog& catalog, std::string_view key) noexcept {
        if (!catalog.loaded() || !catalog.hashTableServes()) return {};
        return catalog.probe(key).value_or(std::string_view());
    }

    // Whether find has stopped using the hashing table.
    static bool hashTableDistrusted(const MessageCatalog& catalog) noexcept {
        return catalog.hashTableDistrusted.load();
    }

    // Whether find, on a table it has given up, answers key without the binary search:
    // its filter turns the key away. False before the table is given up.
    static bool filterTurnsAway(const MessageCatalog& catalog, std::string_view key) noexcept {
        const OriginalsFilter* filter = catalog.originalsFilter.load(std::memory_order_acquire);
        return filter != nullptr && !filter->mayHold(gettextHash(key));
    }

    // The binary search over the originals alone, whatever the hashing table; empty
    // without an image.
    static std::string_view findByBinarySearch(const MessageCatalog& catalog, std::string_view key) noexcept {
        return catalog.findByBinarySearch(key);
    }
};

}  // namespace hostkit
