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
    hostkit_entry* entry = hostkit_entry_get();
    if (scenario == "fork") return forkWhileLogging(entry);
    if (scenario == "fork-long-reports") return shareWithAChild(entry);
    if (scenario == "size-limit") return runIntoTheSizeLimit(entry);
    if (scenario == "cancel-while-writing") return cancelWhileWriting(entry);
    return 2;
}
