#include "host/catalogFolder.h"

#include <mutex>
#include <string>

#include "platform/exitWait.h"
#include "platform/lock.h"
#include "platform/platform.h"

namespace hostkit {

namespace {

// Constant-initialised, so that a host may name the folder from any code that runs
// before its first use of the library; the folder is on the heap and freed at exit.
struct NamedFolder {
    constexpr NamedFolder() noexcept = default;
    NamedFolder(const NamedFolder&) = delete;
    NamedFolder& operator=(const NamedFolder&) = delete;
    // At exit a thread the system ended inside a call (ExitProcess ends the others wherever
    // they are) may hold the lock for good: the folder is then left to the process's end.
    ~NamedFolder() {
        const std::unique_lock<platform::Lock> hold = platform::lockAtExit(lock);
        if (!hold.owns_lock()) return;
        delete folder;
        folder = nullptr;
    }

    platform::Lock lock;
    std::string* folder = nullptr;  // null: the current directory
    bool taken = false;             // the entry object's creation has read it
};

NamedFolder named;

bool endsInSeparator(const std::string& folder) {
    const char last = folder.back();
    return last == '/' || last == platform::directorySeparator();
}

}  // namespace

bool nameCatalogFolder(const char* folder) {
    std::string* replacement = folder != nullptr && folder[0] != '\0' ? new std::string(folder) : nullptr;
    std::unique_lock<platform::Lock> hold(named.lock);
    if (named.taken) {
        hold.unlock();
        delete replacement;
        return false;
    }
    std::swap(named.folder, replacement);
    hold.unlock();
    delete replacement;
    return true;
}

// The folder stays kept after it was taken: a creation that failed (memory exhaustion)
// is made again by the next call, with the same folder.
std::string takeCatalogSelection() {
    const std::lock_guard<platform::Lock> hold(named.lock);
    named.taken = true;
    if (named.folder == nullptr) return "en";
    std::string argument(*named.folder);
    if (!endsInSeparator(argument)) argument += platform::directorySeparator();
    return argument + "en";
}

}  // namespace hostkit
