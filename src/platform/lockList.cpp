// The list of every lock the process has taken, for the child of a fork (lock.h).
#include <atomic>
#include <new>
#include <thread>

#include "platform/lock.h"

namespace hostkit::platform {

namespace {

std::atomic<Lock*> gFirstListed{nullptr};

// Guards the links. Held only for a few stores; a lock joins or leaves the list once in
// its life, so waiters just yield. Never a Lock itself, which would have to list itself.
std::atomic_flag gListBusy = ATOMIC_FLAG_INIT;

class ListGuard {
public:
    ListGuard() noexcept {
        while (gListBusy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~ListGuard() { gListBusy.clear(std::memory_order_release); }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;
};

}  // namespace

void Lock::enlistSlowly() noexcept {
    const ListGuard guard;
    if (listed.load(std::memory_order_relaxed)) return;  // another thread's first use won
    // Linked before it is published: the list is whole at every step, so a fork at any
    // point leaves the child a list it can walk.
    nextListed = gFirstListed.load(std::memory_order_relaxed);
    gFirstListed.store(this, std::memory_order_release);
    listed.store(true, std::memory_order_release);
}

void Lock::delist() noexcept {
    if (!listed.load(std::memory_order_acquire)) return;
    const ListGuard guard;
    // One store takes it out, so the list is whole at every step here too.
    for (Lock *previous = nullptr, *listedLock = gFirstListed.load(std::memory_order_relaxed); listedLock != nullptr;
         previous = listedLock, listedLock = listedLock->nextListed) {
        if (listedLock != this) continue;
        if (previous == nullptr) {
            gFirstListed.store(nextListed, std::memory_order_release);
        } else {
            previous->nextListed = nextListed;
        }
        break;
    }
    listed.store(false, std::memory_order_release);
}

void Lock::remake() noexcept {
    new (&system) SystemLock(EndedHolder::waitedFor);  // only a forked child remakes: POSIX, no policy
    noteHolder(false);
}

void remakeEveryLockInChild() noexcept {
    // A thread of the parent may have held the list's guard at the fork.
    gListBusy.clear(std::memory_order_release);
    for (Lock* listedLock = gFirstListed.load(std::memory_order_acquire); listedLock != nullptr;
         listedLock = listedLock->nextListed) {
        listedLock->remake();
    }
}

}  // namespace hostkit::platform
