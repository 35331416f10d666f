// The entry object: the process-wide object through which the host uses the library.
// Its creation, on the host's first request, makes the library's one catalogue
// selection. The C interface hands it out as an opaque hostkit_entry*.
#pragma once

#include "hostkit/hostkit.h"

struct hostkit_entry {
    // Selects the "en" catalogue ("en.mo" in the folder the host named, else in the
    // current directory: catalogFolder.h) before anything else and ignores the answer; a failure (memory exhaustion)
    // leaves no catalogue. Only the cancellation of the calling thread passes (cApiSupport.h); the next call then makes
    // the entry object again.
    hostkit_entry();
    hostkit_entry(const hostkit_entry&) = delete;
    hostkit_entry& operator=(const hostkit_entry&) = delete;
};

namespace hostkit {

// The process-wide entry object, created on the first call (thread-safe: concurrent
// first calls wait for the one creation). Never destroyed: it holds no resource.
hostkit_entry& processEntry();

}  // namespace hostkit
