// What the system says of the file the log opened at its name, without following a link
// there: the backends decide from it whether the log may write into that file. A test may
// change the answer (platformTestSeams.h) to see the decision on a file the system at hand
// cannot make, such as a reparse point under wine.
#pragma once

#include <cstdint>

namespace hostkit::platform {

struct OpenedFileFacts {
    bool regularFile = false;     // a file on a disk: no directory, FIFO, device or console
    bool link = false;            // a symbolic link, or on Windows any reparse point
    std::uint32_t links = 0;      // the names the file has
    bool ownedByAnother = false;  // another user's file (where the system says)
};

// Puts the system's answer through the test's filter, when one is set.
OpenedFileFacts filteredFacts(const OpenedFileFacts& system);

}  // namespace hostkit::platform
