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

namespace hostkit::platform {

#if defined(_WIN32)

// A slim reader/writer lock of the system, taken exclusively only; the interface of
// std::mutex, so std::lock_guard and std::unique_lock take it. Not recursive.
class Lock {
public:
    constexpr Lock() noexcept = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

private:
    void* state = nullptr;  // the system lock's one word, 0 while free
};

#else

// The C library's mutex needs nothing more.
using Lock = std::mutex;

#endif

// The calling thread, as a number no other live thread has; never 0.
std::uintptr_t currentThread() noexcept;

}  // namespace hostkit::platform
