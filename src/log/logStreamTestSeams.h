// Seams of the process-wide log for tests: the library never includes this header.
#pragma once

#include <cstddef>

#include "platform/lock.h"

namespace hostkit {

// The lock held while a log is created, which also guards the list of retired logs.
platform::Lock& logCreationLockForTesting();

// How many closed logs destroyErrorLog has put on its list. Only while the creation lock
// is free or held by the caller.
std::size_t retiredLogCountForTesting();

}  // namespace hostkit
