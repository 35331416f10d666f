// The platform layer's lock and thread identity, and on Windows its once, which the
// shared library's runtime calls in place of the threads library's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/lock.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(_WIN32)
#include <windows.h>

extern "C" int __wrap_pthread_once(volatile long* word, void (*routine)(void));
#endif

namespace hostkit::platform {
namespace {

TEST(PlatformLock, KeepsOutEveryOtherThreadAndAnswersTryLockWhileHeld) {
    OwnedLock lock;    // not static: it leaves the list of locks with the test
    long counter = 0;  // unguarded but for the lock
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                const std::lock_guard<Lock> held(lock);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, 8 * 20000);

    lock.lock();
    bool taken = true;
    std::thread([&] { taken = lock.try_lock(); }).join();
    EXPECT_FALSE(taken);
    lock.unlock();
    std::thread([&] {
        taken = lock.try_lock();
        if (taken) lock.unlock();
    }).join();
    EXPECT_TRUE(taken);
}

#if !defined(NDEBUG)

// What the debug build's lock assertions rest on: the holder, and only it, is told it holds
// the lock, however it took it.
TEST(PlatformLock, TellsItsHolderAloneThatItHoldsIt) {
    OwnedLock lock;
    EXPECT_FALSE(lock.heldByCallingThread());
    for (const bool tried : {false, true}) {
        if (tried) {
            ASSERT_TRUE(lock.try_lock());
        } else {
            lock.lock();
        }
        EXPECT_TRUE(lock.heldByCallingThread());
        bool elsewhere = true;
        std::thread([&] { elsewhere = lock.heldByCallingThread(); }).join();
        EXPECT_FALSE(elsewhere);
        lock.unlock();
        EXPECT_FALSE(lock.heldByCallingThread());
    }
}

#endif

#if !defined(_WIN32)

// In the child of a fork only the forking thread goes on: the locks another thread held
// at the fork are free there once remakeEveryLockInChild has run, a lock that left the
// list before the fork is not touched, and the parent's locks stay as they were.
TEST(PlatformLock, AForkedChildFindsTheLocksAnotherThreadHeldFree) {
    static Lock staticLock;
    OwnedLock ownedLock;
    {
        OwnedLock gone;  // on the list and off it again before the fork
        const std::lock_guard<OwnedLock> once(gone);
    }
    std::atomic<bool> held{false};
    std::atomic<bool> letGo{false};
    std::thread holder([&] {
        const std::lock_guard<Lock> first(staticLock);
        const std::lock_guard<OwnedLock> second(ownedLock);
        held = true;
        while (!letGo) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    const pid_t child = ::fork();
    if (child == 0) {
        remakeEveryLockInChild();
        const bool free = staticLock.try_lock() && ownedLock.try_lock();
        ::_exit(free ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a lock held at the fork was still held";
    EXPECT_FALSE(staticLock.try_lock());  // the parent's holder still has it
    letGo = true;
    holder.join();
}

#endif

TEST(PlatformLock, CurrentThreadTellsLiveThreadsApart) {
    std::mutex guard;
    std::set<std::uintptr_t> seen;
    std::atomic<int> arrived{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            const std::uintptr_t self = currentThread();
            EXPECT_EQ(currentThread(), self);
            {
                const std::lock_guard<std::mutex> held(guard);
                seen.insert(self);
            }
            // All alive at once, so that no identity is a reused one.
            arrived.fetch_add(1);
            while (arrived.load() < 8) std::this_thread::yield();
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(seen.size(), 8U);
    EXPECT_EQ(seen.count(0), 0U);
}

#if defined(_WIN32)

std::atomic<int> gRuns{0};
std::atomic<bool> gFinished{false};

void slowOnce() {
    gRuns.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gFinished = true;
}

TEST(PlatformOnce, RunsTheRoutineOnceAndEveryCallerReturnsAfterIt) {
    volatile long word = 0;  // as the runtime initialises a pthread_once_t
    std::atomic<int> sawUnfinished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            EXPECT_EQ(__wrap_pthread_once(&word, slowOnce), 0);
            if (!gFinished) sawUnfinished.fetch_add(1);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(__wrap_pthread_once(&word, slowOnce), 0);
    EXPECT_EQ(gRuns.load(), 1);
    EXPECT_EQ(sawUnfinished.load(), 0);
}

int gThrowingRuns = 0;

void throwsTheFirstTime() {
    if (++gThrowingRuns == 1) throw 1;
}

TEST(PlatformOnce, ARoutineThatThrowsRunsAgainOnTheNextCall) {
    volatile long word = 0;
    EXPECT_THROW(__wrap_pthread_once(&word, throwsTheFirstTime), int);
    EXPECT_EQ(__wrap_pthread_once(&word, throwsTheFirstTime), 0);
    EXPECT_EQ(__wrap_pthread_once(&word, throwsTheFirstTime), 0);
    EXPECT_EQ(gThrowingRuns, 2);
}

std::atomic<int> gBlockingRuns{0};
HANDLE gBlockingStarted = nullptr;

// The first run never returns (its thread is ended in the middle of it); later ones do.
void blocksTheFirstTime() {
    if (gBlockingRuns.fetch_add(1) == 0) {
        SetEvent(gBlockingStarted);
        Sleep(INFINITE);
    }
}

DWORD WINAPI runBlockingOnce(void* word) {
    return static_cast<DWORD>(__wrap_pthread_once(static_cast<volatile long*>(word), blocksTheFirstTime));
}

// ExitProcess, or the host with TerminateThread, ends a thread inside a once routine (the
// runtime's first-use set-ups run there): a later caller, such as the library's own exit
// code, runs the routine itself instead of waiting for ever on a runner that is gone.
TEST(PlatformOnce, ARoutineWhoseThreadWasEndedRunsAgainForTheNextCaller) {
    static volatile long word = 0;
    gBlockingStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(gBlockingStarted, nullptr);
    const HANDLE runner = CreateThread(nullptr, 0, runBlockingOnce, const_cast<long*>(&word), 0, nullptr);
    ASSERT_NE(runner, nullptr);
    ASSERT_EQ(WaitForSingleObject(gBlockingStarted, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(TerminateThread(runner, 9));
    ASSERT_EQ(WaitForSingleObject(runner, 10000), WAIT_OBJECT_0);
    CloseHandle(runner);

    const HANDLE later = CreateThread(nullptr, 0, runBlockingOnce, const_cast<long*>(&word), 0, nullptr);
    ASSERT_NE(later, nullptr);
    // Bounded only so that the old behaviour, a wait for ever, fails here and not in ctest's limit.
    const DWORD waited = WaitForSingleObject(later, 60000);
    if (waited != WAIT_OBJECT_0) {
        TerminateThread(later, 9);
        CloseHandle(later);
        FAIL() << "the later caller still waits on the ended runner";
    }
    CloseHandle(later);
    EXPECT_EQ(gBlockingRuns.load(), 2);
    EXPECT_EQ(__wrap_pthread_once(&word, blocksTheFirstTime), 0);
    EXPECT_EQ(gBlockingRuns.load(), 2);
    CloseHandle(gBlockingStarted);
}

// A thread that ends while it holds a lock, as a thread Windows or the host ends in the
// middle of its work does: the lock then tells it, and a lock of the kind that is taken
// over is taken by the next thread that waits for it; the other kind is only waited for.
TEST(PlatformLock, AHolderThatEndedIsToldAndALockTakenOverFromItIsTaken) {
    Lock takenOver(EndedHolder::takenOver);
    Lock waitedFor(EndedHolder::waitedFor);
    EXPECT_FALSE(takenOver.holderHasEnded()) << "a free lock";
    std::thread([&] {
        takenOver.lock();
        waitedFor.lock();
        EXPECT_FALSE(takenOver.holderHasEnded()) << "its holder is alive";
    }).join();  // ends holding both
    EXPECT_TRUE(takenOver.holderHasEnded());
    EXPECT_TRUE(waitedFor.holderHasEnded());
    EXPECT_FALSE(waitedFor.try_lock());
    takenOver.lock();
    EXPECT_FALSE(takenOver.holderHasEnded()) << "held by this thread now";
    takenOver.unlock();
    EXPECT_TRUE(takenOver.try_lock());
    takenOver.unlock();
}

#endif

}  // namespace
}  // namespace hostkit::platform
