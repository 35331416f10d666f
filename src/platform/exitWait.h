// How exit-time code waits for another thread: a bounded time, then it goes on without it.
// When a process exits, Windows ends its other threads before the exit code of a DLL runs,
// wherever they were, so a count or a lock one of them held is never given back; waiting
// for it forever would hang the host at exit.
//
// The wait is a loop of tries rather than std::timed_mutex::try_lock_for: the locks are
// platform::Lock, on Windows a word of the library's own, which has no timed acquire, and
// GCC's ThreadSanitizer does not follow timed locks (it takes their unlocks for unlocks of
// a mutex nobody holds).
#pragma once

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/lock.h"

namespace hostkit::platform {

// The bound. Live threads mostly let go well within it, but not always: a write lasts as
// long as its file system takes, and on Windows the log's open retries a file another
// program holds for about a second, under the log's creation lock. The waiting code then
// goes on without what that thread holds, and each caller says what it leaves to it.
constexpr std::chrono::milliseconds kExitWait{500};

// Tries done() until it answers true, yielding in between; false when it has not within
// kExitWait.
template <typename Done>
bool waitAtExit(Done&& done) {
    const auto deadline = std::chrono::steady_clock::now() + kExitWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// The lock, owned when it could be had within kExitWait. A holder that has ended (the
// system ended it at exit in the middle of its work) never gives it back: the wait stops
// as soon as that is seen, looked at now and then since the look asks the system.
inline std::unique_lock<Lock> lockAtExit(Lock& lock) {
    constexpr unsigned kTriesBetweenLooks = 64;
    std::unique_lock<Lock> held(lock, std::defer_lock);
    unsigned tries = 0;
    (void)waitAtExit([&] { return held.try_lock() || (++tries % kTriesBetweenLooks == 0 && lock.holderHasEnded()); });
    return held;
}

}  // namespace hostkit::platform
