// How exit-time code waits for other threads: a bounded time. When a process exits,
// Windows ends its other threads before the exit code of a DLL runs, so a thread may have
// been stopped inside a translation or a write, holding a count or a lock that it will
// never give back. Exit-time code that waits for such a thread forever would hang the host
// at exit; it waits a while instead and then goes on without it.
#pragma once

#include <chrono>
#include <mutex>
#include <thread>

namespace hostkit::platform {

// Longer than any translation or write of a live thread takes.
constexpr std::chrono::milliseconds kExitWait{500};

// Calls done() until it answers true, yielding between calls; false when it has not after
// about limit.
template <typename Done>
bool waitAtMost(std::chrono::milliseconds limit, Done&& done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Locks mutex, waiting at most kExitWait: the answer owns the lock when it was had, and
// nothing when its holder has not given it back by then.
template <typename Mutex>
std::unique_lock<Mutex> lockAtExit(Mutex& mutex) {
    if (waitAtMost(kExitWait, [&] { return mutex.try_lock(); })) return std::unique_lock<Mutex>(mutex, std::adopt_lock);
    return std::unique_lock<Mutex>();
}

}  // namespace hostkit::platform
