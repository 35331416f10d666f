// The Windows lock, thread identity and once, on the system alone. The DLL links the
// runtime statically, threads library included; what that library sets up for a thread
// (memory, two handles, a thread-local storage slot) is never given back when the DLL
// unloads, so the library's own code does not go through it.

#include <windows.h>

#include <atomic>
#include <cstring>
#include <optional>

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

// The system's time to the 100 ns, where the system has it (Windows 8 on): found when
// first asked for, so that the DLL still loads where it lacks it (Windows 7). Elsewhere
// the time to the tick, which a thread's creation time may exceed within the same tick:
// kCoarseMargin is then allowed between the two.
using PreciseTimeFunction = VOID(WINAPI*)(LPFILETIME);
std::atomic<PreciseTimeFunction> gPreciseTime{nullptr};
std::atomic<bool> gPreciseTimeLookedFor{false};
constexpr long long kCoarseMargin = 20 * 10000;  // 20 ms, more than a tick

PreciseTimeFunction preciseTime() noexcept {
    if (!gPreciseTimeLookedFor.load(std::memory_order_acquire)) {
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        const FARPROC found = kernel != nullptr ? GetProcAddress(kernel, "GetSystemTimePreciseAsFileTime") : nullptr;
        PreciseTimeFunction function = nullptr;
        static_assert(sizeof function == sizeof found, "a function's address");
        std::memcpy(&function, &found, sizeof function);
        gPreciseTime.store(function, std::memory_order_relaxed);
        gPreciseTimeLookedFor.store(true, std::memory_order_release);
    }
    return gPreciseTime.load(std::memory_order_relaxed);
}

long long systemTimeNow() noexcept {
    FILETIME now;
    if (const PreciseTimeFunction precise = preciseTime()) {
        precise(&now);
    } else {
        GetSystemTimeAsFileTime(&now);
    }
    return static_cast<long long>((static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

// Whether the thread with this ID is not one that was alive at the moment taken: gone,
// ended, or made after it (so another thread that was given the ID since). Without a
// moment, whether it is gone or ended.
bool threadEndedSince(DWORD thread, std::optional<long long> taken) noexcept {
    const HANDLE handle = OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, thread);
    if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    bool ended = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    if (!ended && taken && GetThreadTimes(handle, &created, &exited, &kernel, &user)) {
        const long long made = static_cast<long long>((static_cast<unsigned long long>(created.dwHighDateTime) << 32) |
                                                      created.dwLowDateTime);
        ended = made > *taken + (preciseTime() != nullptr ? 0 : kCoarseMargin);
    }
    CloseHandle(handle);
    return ended;
}

// How many sleeps of a waiter pass between two looks at whether the holder has ended; the
// first look is at the first sleep.
constexpr unsigned kSleepsBetweenLooks = 50;

// How long a waiter gives the processor away before it sleeps, in the system's ticks of
// milliseconds (each about 16 ms long): on a loaded machine each SwitchToThread may take
// a whole time slice, and a waiter that only gives it away would wait seconds before it
// first looks at whether the holder has ended.
constexpr ULONGLONG kSwitchingMilliseconds = 2;

}  // namespace

void SystemLock::noteTaken() noexcept { InterlockedExchange64(&since, systemTimeNow()); }

void SystemLock::lock() noexcept {
    // A holder lets go within a write of the log, mostly at once: spin a little, then give
    // the processor away, then sleep, so that waiting behind a slow file costs nothing.
    const long self = static_cast<long>(GetCurrentThreadId());
    ULONGLONG switchingSince = 0;
    bool sleeping = false;
    unsigned sleeps = 0;
    for (unsigned tries = 0; InterlockedCompareExchange(lockWord(holder), self, 0) != 0; ++tries) {
        if (tries < 64) {
            YieldProcessor();
            continue;
        }
        if (!sleeping) {
            if (tries == 64) switchingSince = GetTickCount64();
            sleeping = tries >= 1024 || (tries % 64 == 0 && GetTickCount64() - switchingSince > kSwitchingMilliseconds);
            if (!sleeping) {
                SwitchToThread();
                continue;
            }
        }
        Sleep(1);
        if (ended == EndedHolder::takenOver && sleeps++ % kSleepsBetweenLooks == 0 && takeOverFromEnded()) return;
    }
    noteTaken();
}

bool SystemLock::try_lock() noexcept {
    if (InterlockedCompareExchange(lockWord(holder), static_cast<long>(GetCurrentThreadId()), 0) != 0) return false;
    noteTaken();
    return true;
}

void SystemLock::unlock() noexcept { InterlockedExchange(lockWord(holder), 0); }

bool SystemLock::holderHasEnded() const noexcept {
    auto& self = const_cast<SystemLock&>(*this);
    const long thread = InterlockedCompareExchange(lockWord(self.holder), 0, 0);
    if (thread == 0) return false;
    const long long taken = InterlockedCompareExchange64(&self.since, 0, 0);
    if (!threadEndedSince(static_cast<DWORD>(thread), taken)) return false;
    // Still the same holding: the lock was not given back and taken again meanwhile.
    return InterlockedCompareExchange(lockWord(self.holder), 0, 0) == thread &&
           InterlockedCompareExchange64(&self.since, 0, 0) == taken;
}

// The ended holder's ID is exchanged for ours. Between the look and the exchange the lock
// could only have changed hands to a new thread given the very same ID, which also took
// this lock within that moment.
bool SystemLock::takeOverFromEnded() noexcept {
    const long thread = InterlockedCompareExchange(lockWord(holder), 0, 0);
    if (thread == 0 || !holderHasEnded()) return false;
    if (InterlockedCompareExchange(lockWord(holder), static_cast<long>(GetCurrentThreadId()), thread) != thread) {
        return false;
    }
    noteTaken();
    return true;
}

std::uintptr_t currentThread() noexcept { return GetCurrentThreadId(); }

void releaseRuntimeReserves() noexcept { __gnu_cxx::__freeres(); }

}  // namespace hostkit::platform

namespace {

// The states of a once word: as the runtime initialises it, and after its function ran.
// While the function runs, the word holds the running thread's ID with its lowest bit set
// (an odd value: system thread IDs are multiples of four), so that a caller can tell a
// runner that has ended (ExitProcess and TerminateThread end threads wherever they are)
// and run the function itself, instead of waiting for ever. kOnceRunning stands for a
// runner whose ID cannot be told that way.
constexpr long kOnceNotRun = 0;
constexpr long kOnceRunning = 1;
constexpr long kOnceDone = 2;

long runningWord(DWORD thread) noexcept { return (thread & 3U) == 0 ? static_cast<long>(thread | 1U) : kOnceRunning; }

// Whether the thread that wrote this running word is gone or has ended.
bool runnerHasEnded(long word) noexcept {
    return word != kOnceRunning && hostkit::platform::threadEndedSince(static_cast<DWORD>(word) & ~1U, std::nullopt);
}

// How many times a caller gives the processor away between two looks at the runner.
constexpr unsigned kSwitchesBetweenLooks = 64;

// Puts the word back when the function ends by an exception, so that a later call runs
// it again.
class OnceAttempt {
public:
    explicit OnceAttempt(volatile long* onceWord) noexcept : word(onceWord) {}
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
// runtime's pthread_once_t, a long that starts as 0. Runs routine exactly once, or again
// where the thread that ran it ended before it finished; a caller that meets it running
// waits until it has finished or its runner is seen to have ended.
extern "C" int __wrap_pthread_once(volatile long* word, void (*routine)(void)) {
    const long running = runningWord(GetCurrentThreadId());
    for (unsigned switches = 0;; ++switches) {
        long state = InterlockedCompareExchange(word, running, kOnceNotRun);
        if (state == kOnceDone) return 0;
        // A runner that ended before it finished is taken over: its function is run again.
        if (state != kOnceNotRun && switches % kSwitchesBetweenLooks == kSwitchesBetweenLooks - 1 &&
            runnerHasEnded(state) && InterlockedCompareExchange(word, running, state) == state) {
            state = kOnceNotRun;
        }
        if (state == kOnceNotRun) {
            OnceAttempt attempt(word);
            routine();
            attempt.done = true;
            return 0;
        }
        SwitchToThread();
    }
}
