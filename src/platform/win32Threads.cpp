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

static_assert(sizeof(SRWLOCK) == sizeof(void*), "the lock's word holds the system lock");

// The slim reader/writer lock is one word, 0 while free, and needs no destruction.
SRWLOCK* systemLock(void*& state) noexcept { return reinterpret_cast<SRWLOCK*>(&state); }

}  // namespace

void SystemLock::lock() noexcept { AcquireSRWLockExclusive(systemLock(state)); }

bool SystemLock::try_lock() noexcept { return TryAcquireSRWLockExclusive(systemLock(state)) != 0; }

void SystemLock::unlock() noexcept { ReleaseSRWLockExclusive(systemLock(state)); }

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
