// The lock and the thread identity the library's process-wide objects use. They hold no
// resource of the system and need nothing freed: a lock is constant-initialised, usable
// at any time (from another unit's initialisation, from exit-time code), and a library
// unloaded and loaded again leaves nothing behind. (On Windows std::mutex comes from the
// threads library linked into the DLL, which allocates for a mutex at its first use and
// frees that only when the mutex is destroyed, which a process-wide one never is.)
#pragma once

#include <cstdint>

#if !defined(_WIN32)
#include <mutex>
#endif
#if !defined(NDEBUG)
#include <atomic>
#endif

namespace hostkit::platform {

// The calling thread, as a number no other live thread has; never 0.
std::uintptr_t currentThread() noexcept;

// Whether the thread that currentThread() named so has ended. At exit Windows ends a
// process's other threads, wherever they are, before a DLL's exit code runs. A POSIX
// thread is never ended while it holds a log's write lock, the one place that asks
// (cancellation is deferred across a write), so the answer there is always false.
bool threadHasEnded(std::uintptr_t thread) noexcept;

#if defined(_WIN32)

// One word the holder sets, taken by an atomic exchange and given back by a store, with
// waiters yielding and then sleeping. Not the system's slim reader/writer lock: at exit
// Windows ends a process's other threads wherever they are, a thread ended while it
// waited on such a lock leaves its wait behind, and under wine the exit-time unlock then
// never returned (a writer of the log ended in its wait, the close's unlock spinning).
class SystemLock {
public:
    constexpr SystemLock() noexcept = default;
    SystemLock(const SystemLock&) = delete;
    SystemLock& operator=(const SystemLock&) = delete;

    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

private:
    long state = 0;  // 1 while held
};

#else

// The C library's mutex needs nothing more.
using SystemLock = std::mutex;

#endif

// The interface of std::mutex, so std::lock_guard and std::unique_lock take it. Not
// recursive. A debug build also records the holder, so that a function can assert the
// lock its caller must hold: assert(lock.heldByCallingThread()).
class Lock {
public:
    constexpr Lock() noexcept = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void lock() {
        system.lock();
        noteHolder(true);
    }
    bool try_lock() {  // NOLINT(readability-identifier-naming): the name std::unique_lock calls
        if (!system.try_lock()) return false;
        noteHolder(true);
        return true;
    }
    void unlock() {
        noteHolder(false);
        system.unlock();
    }

#if !defined(NDEBUG)
    // Only the holder ever wrote its own identity here, and it clears it before letting go.
    bool heldByCallingThread() const noexcept { return holder.load(std::memory_order_relaxed) == currentThread(); }
#endif

private:
#if !defined(NDEBUG)
    void noteHolder(bool held) noexcept { holder.store(held ? currentThread() : 0, std::memory_order_relaxed); }
    std::atomic<std::uintptr_t> holder{0};
#else
    static void noteHolder(bool) noexcept {}
#endif
    SystemLock system;
};

}  // namespace hostkit::platform
