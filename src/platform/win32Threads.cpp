// The Windows lock, thread identity and once, on the system alone. The DLL links the
// runtime statically, threads library included; what that library sets up for a thread
// (memory, two handles, a thread-local storage slot) is never given back when the DLL
// unloads, so the library's own code does not go through it.
#if defined(_WIN32)

#include <windows.h>

#include "platform/lock.h"
#include "platform/platform.h"

namespace __gnu_cxx {
// The runtime's release of its emergency memory for exceptions (made when it loads).
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace hostkit::platform {

namespace {

volatile LONG* lockWord(long& state) noexcept {
    static_assert(sizeof(LONG) == sizeof(long), "the lock's word is a LONG");
    return reinterpret_cast<volatile LONG*>(&state);
}

}  // namespace

void SystemLock::lock() noexcept {
    // A holder lets go within a write of the log, mostly at once: spin a little, then give
    // the processor away, then sleep, so that waiting behind a slow file costs nothing.
    for (unsigned tries = 0; InterlockedCompareExchange(lockWord(state), 1, 0) != 0; ++tries) {
        if (tries < 64) {
            YieldProcessor();
        } else if (tries < 1024) {
            SwitchToThread();
        } else {
            Sleep(1);
        }
    }
}

bool SystemLock::try_lock() noexcept { return InterlockedCompareExchange(lockWord(state), 1, 0) == 0; }

void SystemLock::unlock() noexcept { InterlockedExchange(lockWord(state), 0); }

std::uintptr_t currentThread() noexcept { return GetCurrentThreadId(); }

// A thread that is gone can no longer be opened; one that has ended but is still known is
// signalled.
bool threadHasEnded(std::uintptr_t thread) noexcept {
    const HANDLE handle = OpenThread(SYNCHRONIZE, FALSE, static_cast<DWORD>(thread));
    if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    CloseHandle(handle);
    return ended;
}

void releaseRuntimeReserves() noexcept { __gnu_cxx::__freeres(); }

}  // namespace hostkit::platform

namespace {

// The states of a once word: as the runtime initialises it, while its function runs, and
// after.
constexpr long kOnceNotRun = 0;
constexpr long kOnceRunning = 1;
constexpr long kOnceDone = 2;

// Puts the word back when the function ends by an exception, so that a later call runs
// it again.
class OnceAttempt {
public:
    explicit OnceAttempt(volatile long* word) noexcept : word(word) {}
    ~OnceAttempt() { InterlockedExchange(word, done ? kOnceDone : kOnceNotRun); }
    OnceAttempt(const OnceAttempt&) = delete;
    OnceAttempt& operator=(const OnceAttempt&) = delete;
    bool done = false;

private:
    volatile long* word;
};

}  // namespace

// The shared library is linked with every call of the runtime to pthread_once sent here
// (the linker's --wrap): the unwinder calls it when the DLL loads, and the threads
// library's own would set up its record of the calling thread. The once word is the
// runtime's pthread_once_t, a long that starts as 0. Runs routine exactly once; a caller
// that meets it running waits until it has finished.
extern "C" int __wrap_pthread_once(volatile long* word, void (*routine)(void)) {
    for (;;) {
        const long state = InterlockedCompareExchange(word, kOnceRunning, kOnceNotRun);
        if (state == kOnceDone) return 0;
        if (state == kOnceNotRun) {
            OnceAttempt attempt(word);
            routine();
            attempt.done = true;
            return 0;
        }
        SwitchToThread();
    }
}

#endif  // _WIN32
