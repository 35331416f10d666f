#include "host/entry.h"

#include <new>

#include "localisation/translator.h"

hostkit_entry::hostkit_entry() noexcept {
    try {
        (void)hostkit::processTranslator().selectCatalog("en");
    } catch (...) {
        // The answer is ignored, and so is a selection that could not finish: the
        // translator then holds no catalogue and hands keys back.
    }
}

namespace hostkit {

hostkit_entry& processEntry() noexcept {
    static hostkit_entry entry;  // trivially destructible: nothing runs at exit
    return entry;
}

}  // namespace hostkit
