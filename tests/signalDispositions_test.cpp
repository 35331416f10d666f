// The library leaves signal dispositions to the host: using every part of it changes
// none, and a file size limit that a log write runs into raises SIGXFSZ, which ends a host
// that does not ignore it (ignored, the write merely fails). POSIX only.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hostkit/hostkit.h"
#include "testEnvironment.h"

namespace hostkit {
namespace {

namespace fs = std::filesystem;

fs::path freshDirectory(const std::string& name) {
    const fs::path directory = fs::current_path() / "signalRuns" / name;
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

// The disposition of every signal that has one to change.
std::vector<std::string> dispositions() {
    std::vector<std::string> all;
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0) continue;
        const auto handler = reinterpret_cast<std::uintptr_t>(action.sa_handler);
        all.push_back(std::to_string(signal) + ":" + std::to_string(handler) + ":" + std::to_string(action.sa_flags));
    }
    return all;
}

TEST(SignalDispositions, UsingTheLibraryChangesNone) {
    test::useTemporaryDirectory(freshDirectory("unchanged").string());
    const std::vector<std::string> before = dispositions();
    hostkit_entry* entry = hostkit_entry_get();
    std::uint16_t wide[16] = {};
    EXPECT_EQ(hostkit_translate(entry, "Open", wide, 16), 4U);
    EXPECT_GT(hostkit_to_wide("\x82\xA0", 2, 932, wide, 16), 0U);
    char narrow[16] = {};
    EXPECT_GT(hostkit_to_narrow(wide, 1, 949, narrow, sizeof narrow), 0U);
    hostkit_log_line(entry, "a report");
    char path[512] = {};
    EXPECT_GT(hostkit_log_path(entry, path, sizeof path), 0U);
    EXPECT_EQ(dispositions(), before);
}

// A child that writes the log's first report under a file size limit of 0 bytes.
TEST(SignalDispositions, AFileSizeLimitEndsAHostThatDoesNotIgnoreSigxfsz) {
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ as the system leaves it");
        const fs::path directory = freshDirectory(ignored ? "ignored" : "default");
        const pid_t child = fork();
        if (child == 0) {
            alarm(20);
            if (ignored) ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit none = {0, 0};
            if (::setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(4);
            test::useTemporaryDirectory(directory.string());
            hostkit_log_line(hostkit_entry_get(), "a report that cannot be written");
            _exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        }
        EXPECT_TRUE(fs::exists(directory / "errors.txt"));
        EXPECT_EQ(fs::file_size(directory / "errors.txt"), 0U);
    }
}

}  // namespace
}  // namespace hostkit
