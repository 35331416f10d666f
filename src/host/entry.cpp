#include "host/entry.h"

#include <atomic>
#include <mutex>
#include <new>

#include "host/cApiSupport.h"
#include "localisation/translator.h"
#include "platform/lock.h"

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

namespace {

// Made once, under a lock, in static storage: nothing runs at exit, and no guard of a
// function's static (which the runtime builds on resources of the system that an unload
// does not give back) is needed.
std::atomic<hostkit_entry*> madeEntry{nullptr};
platform::Lock makingEntry;
alignas(hostkit_entry) unsigned char entryStorage[sizeof(hostkit_entry)];

}  // namespace

hostkit_entry& processEntry() {
    if (hostkit_entry* made = madeEntry.load(std::memory_order_acquire)) return *made;
    const std::lock_guard<platform::Lock> lock(makingEntry);
    hostkit_entry* made = madeEntry.load(std::memory_order_relaxed);
    if (made == nullptr) {
        made = new (entryStorage) hostkit_entry();
        madeEntry.store(made, std::memory_order_release);
    }
    return *made;
}

}  // namespace hostkit
