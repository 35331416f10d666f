/*
 * Copies the array of table pointers into a vector for tests to loop over; the tables themselves
 * are not copied.
 */
#include "codePageTableData.h"

#include <cstddef>

namespace hostkit::platform {
// Type and namespace must match the definitions; a linker may not notice a differing type.
extern const CodePageTable* const kCodePageTables[];
extern const std::size_t kCodePageTableCount;
}  // namespace hostkit::platform

namespace hostkit::test {

std::vector<const platform::CodePageTable*> allCodePageTables() {
    return {platform::kCodePageTables, platform::kCodePageTables + platform::kCodePageTableCount};
}

}  // namespace hostkit::test
