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
#include <atomic>

namespace hostkit::platform {

// The calling thread, as a number no other live thread has; never 0.
std::uintptr_t currentThread() noexcept;

// What a lock does when the thread holding it has ended without giving it back, as
// Windows ends a process's other threads at exit, and TerminateThread any thread,
// wherever they are. A POSIX thread is never ended while it holds a lock of the log (the
// log defers cancellation across a write), so there the question never arises.
enum class EndedHolder {
    waitedFor,  // the lock is never taken: what the holder guarded may be half done
    takenOver,  // the lock is taken from it: what it guards stays usable whatever is half done
};

#if defined(_WIN32)

// The holder's thread ID and the moment it took the lock, set by the holder; taken by an
// atomic exchange and given back by a store, with waiters yielding and then sleeping.
// Not the system's slim reader/writer lock: at exit Windows ends a process's other
// threads wherever they are, a thread ended while it waited on such a lock leaves its
// wait behind, and under wine the exit-time unlock then never returned (a writer of the
// log ended in its wait, the close's unlock spinning).
//
// A thread ID is given to a new thread once the old one is gone, so the ID alone does not
// tell whether the holder has ended: a thread with the holder's ID that was made after the
// holder took the lock is another thread.
class SystemLock {
public:
    constexpr explicit SystemLock(EndedHolder holderEnded) noexcept : ended(holderEnded) {}
    SystemLock(const SystemLock&) = delete;
    SystemLock& operator=(const SystemLock&) = delete;

    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

    // Whether the lock is held by a thread that has ended.
    bool holderHasEnded() const noexcept;

private:
    void noteTaken() noexcept;
    bool takeOverFromEnded() noexcept;

    long holder = 0;      // the holder's thread ID; 0 while free
    long long since = 0;  // when the holder took it: system time in 100 ns units
    EndedHolder ended;
};

#else

// The C library's mutex needs nothing more.
class SystemLock : public std::mutex {
public:
    constexpr explicit SystemLock(EndedHolder) noexcept {}
    bool holderHasEnded() const noexcept { return false; }
};

#endif

// The interface of std::mutex, so std::lock_guard and std::unique_lock take it. Not
// recursive. A debug build also records the holder, so that a function can assert the
// lock its caller must hold: assert(lock.heldByCallingThread()).
//
// Every lock that has ever been taken is on one list, which remakeEveryLockInChild walks:
// in the child of a fork only the forking thread goes on, so a lock another thread held
// at that moment would never be given back there. A lock joins the list by its first
// lock or try_lock (constant initialisation runs no code), and stays on it for the rest
// of the process: a Lock lives in static storage, never destroyed. A lock inside an object
// that is destroyed (a log, a translator of a test) is an OwnedLock, which leaves the list
// as it goes.
class Lock {
public:
    constexpr Lock() noexcept : system(EndedHolder::waitedFor) {}
    constexpr explicit Lock(EndedHolder ended) noexcept : system(ended) {}
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void lock() {
        enlist();
        system.lock();
        noteHolder(true);
    }
    bool try_lock() {  // NOLINT(readability-identifier-naming): the name std::unique_lock calls
        enlist();
        if (!system.try_lock()) return false;
        noteHolder(true);
        return true;
    }
    void unlock() {
        noteHolder(false);
        system.unlock();
    }

    // Whether the lock is held by a thread that has ended (never on POSIX).
    bool holderHasEnded() const noexcept { return system.holderHasEnded(); }

#if !defined(NDEBUG)
    // Only the holder ever wrote its own identity here, and it clears it before letting go.
    bool heldByCallingThread() const noexcept { return holder.load(std::memory_order_relaxed) == currentThread(); }
#endif

protected:
    // Off the list again, for a lock whose storage is about to go.
    void delist() noexcept;

private:
    friend void remakeEveryLockInChild() noexcept;

    void enlist() noexcept {
        if (!listed.load(std::memory_order_acquire)) enlistSlowly();
    }
    void enlistSlowly() noexcept;
    // Unlocked and held by nobody, whatever it was; its place on the list is kept.
    void remake() noexcept;

#if !defined(NDEBUG)
    void noteHolder(bool held) noexcept { holder.store(held ? currentThread() : 0, std::memory_order_relaxed); }
    std::atomic<std::uintptr_t> holder{0};
#else
    static void noteHolder(bool) noexcept {}
#endif
    SystemLock system;
    std::atomic<bool> listed{false};
    Lock* nextListed = nullptr;  // changed only under the list's own guard (lockList.cpp)
};

// A Lock for an object that is destroyed: it leaves the list with it.
class OwnedLock : public Lock {
public:
    constexpr OwnedLock() noexcept = default;
    constexpr explicit OwnedLock(EndedHolder ended) noexcept : Lock(ended) {}
    ~OwnedLock() { delist(); }
    OwnedLock(const OwnedLock&) = delete;
    OwnedLock& operator=(const OwnedLock&) = delete;
};

// In the child of a fork, before anything else runs there: every lock on the list is made
// anew, unlocked. Not for any other moment: a lock a live thread holds must not be remade.
void remakeEveryLockInChild() noexcept;

}  // namespace hostkit::platform
