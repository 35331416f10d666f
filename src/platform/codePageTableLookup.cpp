// Finds a code page's table among those codepage-dump wrote (codePageTables/).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/codePageTable.h"

namespace hostkit::platform {

extern const CodePageTable* const kCodePageTables[];
extern const std::size_t kCodePageTableCount;

const CodePageTable* codePageTable(std::uint32_t codePage) {
    const CodePageTable* const* const end = kCodePageTables + kCodePageTableCount;
    const CodePageTable* const* found = std::lower_bound(
        kCodePageTables, end, codePage,
        [](const CodePageTable* table, std::uint32_t wanted) { return table->codePage < wanted; });
    return found != end && (*found)->codePage == codePage ? *found : nullptr;
}

}  // namespace hostkit::platform
