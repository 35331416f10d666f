// Finds a code page's table among those codepage-dump wrote (codePageTables/).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/codePageTable.h"

namespace hostkit::platform {

extern const CodePageTable* const kCodePageTables[];
extern const std::size_t kCodePageTableCount;

// The table of the last lookup: a process mostly converts in one or two code pages, and the
// search of the sorted list is a few unpredictable branches. The tables are constant data,
// so a relaxed load of a pointer to one is enough.
std::atomic<const CodePageTable*> lastFound{nullptr};

const CodePageTable* codePageTable(std::uint32_t codePage) {
    const CodePageTable* const recent = lastFound.load(std::memory_order_relaxed);
    if (recent != nullptr && recent->codePage == codePage) return recent;
    const CodePageTable* const* const end = kCodePageTables + kCodePageTableCount;
    const CodePageTable* const* found =
        std::lower_bound(kCodePageTables, end, codePage,
                         [](const CodePageTable* table, std::uint32_t wanted) { return table->codePage < wanted; });
    if (found == end || (*found)->codePage != codePage) return nullptr;
    lastFound.store(*found, std::memory_order_relaxed);
    return *found;
}

bool narrowsAsciiAsItself(const CodePageTable& table) {
    // Blocks that repeat are stored once, so every single-byte table that narrows units 0
    // to 127 to themselves reaches the same two blocks: those of 1252, which does.
    struct AsciiBlocks {
        std::uint16_t low, high;
    };
    static const AsciiBlocks blocks = [] {
        const CodePageTable* const western = codePageTable(1252);
        return AsciiBlocks{western->narrowIndex[0], western->narrowIndex[1]};
    }();
    return !table.doubleByte() && table.narrowIndex[0] == blocks.low && table.narrowIndex[1] == blocks.high;
}

}  // namespace hostkit::platform
