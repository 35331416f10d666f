// A POSIX host that forks, cancels threads and runs into its file size limit while it
// logs through the shared library's C interface, for logFilePosix_test.
//
//     logPosixChild SCENARIO TEMPORARY_DIRECTORY WORKING_DIRECTORY
//
// Each scenario prints one line that sums up what it saw, and ends with status 0 when
// the host itself got through.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "hostkit/hostkit.h"
#include "testEnvironment.h"

namespace {

bool gForkedChild = false;

}  // namespace

// LeakSanitizer, when the tests are built with it, does not check a forked child: it would
// take the parent's threads, which the child lacks, for its own.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() { return gForkedChild ? 1 : 0; }

namespace {

constexpr int kChildren = 20;
constexpr int kLongReports = 1000;

std::string logPath(hostkit_entry* entry) {
    std::string path(hostkit_log_path(entry, nullptr, 0) + 1, '\0');
    hostkit_log_path(entry, &path[0], path.size());
    path.pop_back();
    return path;
}

// Waits for a child at most about two seconds; kills it when it is stuck. Answers
// "exited", "failed" or "stuck".
const char* awaitChild(pid_t child) {
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "exited" : "failed";
        }
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return "stuck";
}

// Children forked while a thread of the parent logs, so that the log's lock is often held
// at the fork. Each child writes one report and ends through exit(), which runs the
// library's exit code in the child. Prints "<stuck> stuck, <failed> failed".
int forkWhileLogging(hostkit_entry* entry) {
    hostkit_log_line(entry, "before the children");
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int k = 0; !stop; ++k) {
            hostkit_log_line(entry, ("parent report " + std::to_string(k)).c_str());
            written = k + 1;
        }
    });
    while (written < 10) std::this_thread::yield();
    int stuck = 0;
    int failed = 0;
    for (int c = 0; c < kChildren; ++c) {
        const pid_t child = ::fork();
        if (child == 0) {
            gForkedChild = true;
            hostkit_log_line(entry, ("child " + std::to_string(c)).c_str());
            std::exit(0);
        }
        if (child < 0) return 3;
        const std::string how = awaitChild(child);
        stuck += how == "stuck";
        failed += how == "failed";
    }
    stop = true;
    writer.join();
    hostkit_log_line(entry, "after the children");
    std::printf("%d stuck, %d failed\n", stuck, failed);
    return 0;
}

// What a forked child does: one call of each kind, and then exit(), which runs the
// library's exit code in the child.
[[noreturn]] void useEveryCallAndExit(int number) {
    gForkedChild = true;
    hostkit_entry* entry = hostkit_entry_get();
    std::uint16_t wide[64];
    char narrow[64];
    (void)hostkit_translate(entry, "Open", wide, 64);
    hostkit_log_line(entry, ("child " + std::to_string(number)).c_str());
    (void)hostkit_log_path(entry, narrow, sizeof narrow);
    (void)hostkit_log_path_w(entry, wide, 64);
    (void)hostkit_to_wide("caf\xE9", 4, 1252, wide, 64);
    (void)hostkit_to_narrow(wide, 4, 1252, narrow, sizeof narrow);
    std::exit(0);
}

// A catalogue whose load takes a while: a valid header with no strings, and then a hole
// of 16 MiB, which reads as zeros.
bool writeSlowCatalogue(const char* name) {
    const unsigned char header[28] = {0xDE, 0x12, 0x04, 0x95};
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return false;
    const bool written =
        std::fwrite(header, 1, sizeof header, file) == sizeof header && ::ftruncate(::fileno(file), 16L << 20) == 0;
    return std::fclose(file) == 0 && written;
}

// Children forked at any moment of any call of another thread, each one doing its own
// calls of every kind: first while the thread makes the entry object (which loads a slow
// en.mo), then while it repeats each kind of call. A lock that thread held at the fork
// would never be given back in the child. Prints "<n> during the first call, <stuck>
// stuck, <failed> failed", n counting the children forked while the first call certainly
// ran. The children forked after the first call are numbered from 100.
int forkDuringEveryCall() {
    if (!writeSlowCatalogue("en.mo")) return 3;
    int stuck = 0;
    int failed = 0;
    int child = 0;
    // Answers whether the child got through; *afterTheFork (when given) takes what
    // holds just after the fork.
    const auto forkOne = [&](const std::atomic<bool>* flag = nullptr, bool* afterTheFork = nullptr) {
        const pid_t pid = ::fork();
        if (pid == 0) useEveryCallAndExit(child);
        if (afterTheFork != nullptr) *afterTheFork = flag->load();
        if (pid < 0) return false;
        const std::string how = awaitChild(pid);
        stuck += how == "stuck";
        failed += how == "failed";
        ++child;
        return how == "exited";
    };

    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};
    std::thread first([&] {
        entered = true;
        (void)hostkit_entry_get();
        returned = true;
    });
    while (!entered) std::this_thread::yield();
    int duringTheFirstCall = 0;
    for (int i = 0; i < 3 && !returned; ++i) {
        bool ended = true;
        const bool exited = forkOne(&returned, &ended);
        if (!ended) ++duringTheFirstCall;  // it had begun before the fork and not ended after
        if (!exited) break;
    }
    first.join();

    hostkit_entry* entry = hostkit_entry_get();
    hostkit_log_line(entry, "after the first call");  // the children's reports from here on stay
    child = 100;
    using Call = void (*)(hostkit_entry*);
    const Call calls[] = {
        [](hostkit_entry*) { (void)hostkit_entry_get(); },
        [](hostkit_entry* e) {
            std::uint16_t out[64];
            (void)hostkit_translate(e, "m|Open", out, 64);
        },
        [](hostkit_entry* e) { hostkit_log_line(e, "parent report"); },
        [](hostkit_entry* e) {
            char out[512];
            (void)hostkit_log_path(e, out, sizeof out);
        },
        [](hostkit_entry* e) {
            std::uint16_t out[512];
            (void)hostkit_log_path_w(e, out, 512);
        },
        [](hostkit_entry*) {
            std::uint16_t out[64];
            (void)hostkit_to_wide("\x82\xA0 text", 7, 932, out, 64);
        },
        [](hostkit_entry*) {
            const std::uint16_t text[] = {0x3042, 'x', 0};
            char out[64];
            (void)hostkit_to_narrow(text, 2, 932, out, sizeof out);
        },
    };
    for (const Call call : calls) {
        std::atomic<bool> stop{false};
        std::atomic<int> made{0};
        std::thread caller([&] {
            while (!stop) {
                call(entry);
                ++made;
            }
        });
        while (made < 3) std::this_thread::yield();
        bool ok = true;
        for (int i = 0; i < 2 && ok; ++i) ok = forkOne();
        stop = true;
        caller.join();
        if (!ok) break;
    }
    std::printf("%d during the first call, %d stuck, %d failed\n", duringTheFirstCall, stuck, failed);
    return 0;
}

// Two processes sharing the log file, each writing long reports as fast as it can: the
// parent's are of 'p', the child's of 'c'. Prints "<status of the child>".
int shareWithAChild(hostkit_entry* entry) {
    hostkit_log_line(entry, "before the child");
    const pid_t child = ::fork();
    if (child < 0) return 3;
    gForkedChild = child == 0;
    const std::string report(3000, child == 0 ? 'c' : 'p');
    for (int i = 0; i < kLongReports; ++i) hostkit_log_line(entry, report.c_str());
    if (child == 0) std::_Exit(0);
    std::printf("%s\n", awaitChild(child));
    return 0;
}

// The file may grow by only 20 more bytes when a report comes (SIGXFSZ ignored, as a host
// that lives with a file size limit does): the report is cut short. Once the limit is
// lifted again, the next report starts on a line of its own. Prints "limited" when the
// limit was in force.
int runIntoTheSizeLimit(hostkit_entry* entry) {
    hostkit_log_line(entry, "before the limit");
    struct stat status {};
    if (::stat(logPath(entry).c_str(), &status) != 0) return 3;
    struct rlimit unlimited {};
    if (::getrlimit(RLIMIT_FSIZE, &unlimited) != 0) return 3;
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = unlimited;
    limited.rlim_cur = static_cast<rlim_t>(status.st_size) + 20;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) return 3;
    hostkit_log_line(entry, "a report that does not fit, with some padding text");
    if (::setrlimit(RLIMIT_FSIZE, &unlimited) != 0) return 3;
    hostkit_log_line(entry, "after 0");
    std::printf("limited\n");
    return 0;
}

std::atomic<int> gWritten{0};

void* writeUntilCancelled(void* entry) {
    for (;;) {
        hostkit_log_line(static_cast<hostkit_entry*>(entry), "report of the thread to cancel");
        ++gWritten;
        pthread_testcancel();  // the host's own cancellation point
    }
}

// Cancels a thread that logs as fast as it can, so that the cancellation comes while it
// is inside a write. Prints "cancelled" when the thread ended by its cancellation.
int cancelWhileWriting(hostkit_entry* entry) {
    hostkit_log_line(entry, "before the cancellation");
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, writeUntilCancelled, entry) != 0) return 3;
    while (gWritten < 100) std::this_thread::yield();
    ::pthread_cancel(thread);
    void* result = nullptr;
    ::pthread_join(thread, &result);
    hostkit_log_line(entry, "after the cancellation");
    std::printf("%s\n", result == PTHREAD_CANCELED ? "cancelled" : "not cancelled");
    return 0;
}

std::atomic<int> gOnlyLogged{0};

// No cancellation point of its own: only the library's calls can end it. Bounded, so that
// a library that never acts on the cancellation lets it return instead of filling the disk.
void* onlyLog(void* entry) {
    for (int i = 0; i < 200000; ++i) {
        hostkit_log_line(static_cast<hostkit_entry*>(entry), "report of the thread to cancel");
        ++gOnlyLogged;
    }
    return nullptr;
}

// Cancels a thread that does nothing but log. Prints "cancelled" when the thread ended by
// its cancellation, "not cancelled" when it finished its reports instead.
int cancelAThreadThatOnlyLogs(hostkit_entry* entry) {
    hostkit_log_line(entry, "before the cancellation");
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, onlyLog, entry) != 0) return 3;
    while (gOnlyLogged < 100) std::this_thread::yield();
    ::pthread_cancel(thread);
    void* result = nullptr;
    ::pthread_join(thread, &result);
    hostkit_log_line(entry, "after the cancellation");
    std::printf("%s\n", result == PTHREAD_CANCELED ? "cancelled" : "not cancelled");
    return 0;
}

void* logWithACancellationPending(void*) {
    ::pthread_cancel(::pthread_self());
    hostkit_log_line(hostkit_entry_get(), "written by a cancelled thread");
    return nullptr;
}

// A thread cancelled before its first call into the library: the call (it makes the entry
// object, which reads en.mo, and the log) meets the first cancellation point inside the
// library. Prints "cancelled" when the thread ended by its cancellation.
int cancelInTheFirstCall() {
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, logWithACancellationPending, nullptr) != 0) return 3;
    void* result = nullptr;
    ::pthread_join(thread, &result);
    hostkit_log_line(hostkit_entry_get(), "after the cancellation");
    std::printf("%s\n", result == PTHREAD_CANCELED ? "cancelled" : "not cancelled");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string scenario = argv[1];
    hostkit::test::useTemporaryDirectory(argv[2]);
    std::filesystem::current_path(argv[3]);

    if (scenario == "cancel-in-the-first-call") return cancelInTheFirstCall();
    if (scenario == "fork-during-every-call") return forkDuringEveryCall();
    hostkit_entry* entry = hostkit_entry_get();
    if (scenario == "fork") return forkWhileLogging(entry);
    if (scenario == "fork-long-reports") return shareWithAChild(entry);
    if (scenario == "size-limit") return runIntoTheSizeLimit(entry);
    if (scenario == "cancel-while-writing") return cancelWhileWriting(entry);
    if (scenario == "cancel-a-thread-that-only-logs") return cancelAThreadThatOnlyLogs(entry);
    return 2;
}
