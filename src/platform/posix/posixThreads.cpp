// The POSIX thread identity, and the runtime's reserves.

#include <pthread.h>

#include "platform/lock.h"
#include "platform/platform.h"

namespace hostkit::platform {

// The C library's thread handle, which is unique among live threads.
std::uintptr_t currentThread() noexcept {
    static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t), "a thread handle fits a number");
    return static_cast<std::uintptr_t>(pthread_self());
}

// The runtime is a shared library of the whole process: what it holds is not ours.
void releaseRuntimeReserves() noexcept {}

}  // namespace hostkit::platform
