// A process-wide object made at its first use and never destroyed. It is made in static
// storage rather than on the heap, so that an unload of the library, which runs no
// destructor for it, leaves no memory behind; and under the library's own lock rather
// than as a function's static, whose guard the runtime implements with resources of the
// system that an unload does not give back. Constant-initialised, so usable from any
// other unit's initialisation and from exit-time code.
#pragma once

#include <atomic>
#include <mutex>
#include <new>

#include "platform/lock.h"

namespace hostkit::platform {

template <typename T>
class MadeOnce {
public:
    constexpr MadeOnce() noexcept = default;
    MadeOnce(const MadeOnce&) = delete;
    MadeOnce& operator=(const MadeOnce&) = delete;

    // The object, made by this call if no call made it before. A constructor that throws
    // leaves nothing made, and the next call tries again.
    T& get() {
        if (T* made = object.load(std::memory_order_acquire)) return *made;
        const std::lock_guard<Lock> lock(making);
        T* made = object.load(std::memory_order_relaxed);
        if (made == nullptr) {
            made = new (storage) T();
            object.store(made, std::memory_order_release);
        }
        return *made;
    }

    // The object if it has been made, else null; makes nothing.
    T* ifMade() const noexcept { return object.load(std::memory_order_acquire); }

private:
    std::atomic<T*> object{nullptr};
    Lock making;
    alignas(T) unsigned char storage[sizeof(T)]{};
};

}  // namespace hostkit::platform
