// Linked into every GoogleTest executable of the Windows build.
//
// GoogleTest on Windows gives each thread that first uses its per-thread state (a
// SCOPED_TRACE, a failure) a thread of its own that waits for that thread's end. For the
// main thread that happens inside a test, often in its last milliseconds, and under wine
// (seen with 32-bit programs) a process that ends while one of its threads is still
// starting is now and then killed by SIGSEGV: the starting thread takes the signal that
// ends it before it has its thread state (a 15-line program that starts a thread and
// returns does the same). So before the first test the main thread's watcher is started,
// and the tests wait until it has run its thread attach, past the start where the signal
// kills.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<long> threadsAttached{0};

void NTAPI onThreadEvent(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) threadsAttached.fetch_add(1);
}

}  // namespace

// The loader calls it in every new thread, once the thread runs code of the executable.
extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK hostkitTestThreadEvent = onThreadEvent;

namespace {

class WatcherOfTheMainThread : public testing::Environment {
public:
    void SetUp() override {
        if (started) return;  // one watcher for the process, also with --gtest_repeat
        started = true;
        const long before = threadsAttached.load();
        { SCOPED_TRACE("starts GoogleTest's watcher of the main thread"); }
        // Bounded: where no thread comes, the tests go on after a while all the same.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (threadsAttached.load() == before && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    bool started = false;
};

testing::Environment* const watcherOfTheMainThread = testing::AddGlobalTestEnvironment(new WatcherOfTheMainThread);

}  // namespace
