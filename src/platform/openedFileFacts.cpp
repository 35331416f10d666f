// The seam on what the system says of an opened log file, the same for every backend.
#include "platform/openedFileFacts.h"

#include "platform/platformTestSeams.h"

namespace hostkit::platform {

namespace {

OpenedFileFactsFilter gFilter = nullptr;

}  // namespace

OpenedFileFacts filteredFacts(const OpenedFileFacts& system) { return gFilter != nullptr ? gFilter(system) : system; }

OpenedFileFactsFilter& openedFileFactsFilterForTesting() { return gFilter; }

}  // namespace hostkit::platform
