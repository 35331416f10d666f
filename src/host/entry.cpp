#include "host/entry.h"

#include "host/cApiSupport.h"
#include "host/catalogFolder.h"
#include "localisation/translator.h"
#include "platform/madeOnce.h"

hostkit_entry::hostkit_entry() {
    try {
        (void)hostkit::processTranslator().selectCatalog(hostkit::takeCatalogSelection());
    }
    HOSTKIT_LET_THREAD_CANCELLATION_PASS
    catch (...) {
        // The answer is ignored, and so is a selection that could not finish: the
        // translator then holds no catalogue and hands keys back.
    }
}

namespace hostkit {

namespace {

// The process-wide entry object (platform/madeOnce.h says why in static storage).
platform::MadeOnce<hostkit_entry> madeEntry;

}  // namespace

hostkit_entry& processEntry() { return madeEntry.get(); }

}  // namespace hostkit
