#include "host/entry.h"

#include <new>

#include "host/cApiSupport.h"
#include "localisation/translator.h"

hostkit_entry::hostkit_entry() {
    try {
        (void)hostkit::processTranslator().selectCatalog("en");
    }
    HOSTKIT_LET_THREAD_CANCELLATION_PASS
    catch (...) {
        // The answer is ignored, and so is a selection that could not finish: the
        // translator then holds no catalogue and hands keys back.
    }
}

namespace hostkit {

hostkit_entry& processEntry() {
    static hostkit_entry entry;  // trivially destructible: nothing runs at exit
    return entry;
}

}  // namespace hostkit
