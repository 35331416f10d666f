// Seams of the platform layer for tests: the library never includes this header.
#pragma once

#include "platform/openedFileFacts.h"
#include "platform/platform.h"

namespace hostkit::platform {

// The table converters() answers, writable: a test replaces entries to make the platform
// answer "buffer too small" or fail outright, and puts systemConverters() back when done.
// Every conversion of the process sees the change, so only one test at a time may make it.
Converters& convertersForTesting();

// The backend's own converters, whatever the table currently holds.
const Converters& systemConverters();

// Given what the system says of the file the log opened, answers what the backend is to
// take as said; null (as the library starts) takes the system's answer as it is. Only one
// test at a time may set it.
using OpenedFileFactsFilter = OpenedFileFacts (*)(const OpenedFileFacts& system);
OpenedFileFactsFilter& openedFileFactsFilterForTesting();

}  // namespace hostkit::platform
