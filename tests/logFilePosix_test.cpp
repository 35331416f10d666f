// What only the POSIX log file does: the temporary directory is shared, so the file is
// never reached through a planted symbolic link, a FIFO or a file someone else planted,
// is private to its owner, and is neither inherited by children nor holed by truncation.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "logTestSupport.h"
#include "platform/platform.h"
#include "testEnvironment.h"

namespace hostkit::test {
namespace {

const std::string kChild = HOSTKIT_LOG_CHILD;
const std::string kHostChild = HOSTKIT_LOG_HOST_CHILD;
const std::string kPosixChild = HOSTKIT_LOG_POSIX_CHILD;

TEST(LogFilePosix, ASymbolicLinkAtTheFileNameIsNotFollowed) {
    const fs::path root = freshDirectory();
    for (const bool targetExists : {true, false}) {
        const fs::path temporary = root / (targetExists ? "toFile" : "dangling");
        const fs::path working = temporary / "work";
        const fs::path target = temporary / "target.txt";
        fs::create_directories(working);
        if (targetExists) writeBytes(target, "someone else's file\n");
        fs::create_symlink(target, temporary / "errors.txt");

        const ChildRun run = runChild(kChild, "reports", temporary, working);
        ASSERT_EQ(run.status, 0);
        EXPECT_TRUE(printsUnableToOpen(run.output, temporary));
        EXPECT_TRUE(fs::is_symlink(temporary / "errors.txt"));
        if (targetExists) {
            EXPECT_EQ(readBytes(target), "someone else's file\n");
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
    }
}

TEST(LogFilePosix, ANewFileIsReadableAndWritableByItsOwnerOnly) {
    const fs::path root = freshDirectory();
    fs::create_directory(root / "work");
    ASSERT_EQ(runChild(kChild, "reports", root, root / "work").status, 0);
    EXPECT_EQ(fs::status(root / "errors.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// The bytes of an open file, read through its descriptor: its name may be gone.
std::string contentThrough(int descriptor) {
    std::string bytes(4096, '\0');
    const ssize_t read = ::pread(descriptor, &bytes[0], bytes.size(), 0);
    bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return bytes;
}

// Only root may give a file to another user or run a program as one.
bool canGiveFilesAway() { return ::geteuid() == 0; }
constexpr uid_t kOtherUser = 65534;

// Whatever the test planted there, the log that replaced it is a new file of our own,
// private, holding the header and the reports.
void expectOwnLog(const fs::path& temporary, const ChildRun& run) {
    struct stat status {};
    ASSERT_EQ(::lstat(logPathIn(temporary).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(status.st_nlink, 1U);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    const std::string bytes = readBytes(logPathIn(temporary));
    std::size_t offset = 0;
    EXPECT_TRUE(consumeHeader(bytes, offset, run, false));
    EXPECT_NE(bytes.find("plain text\r\n"), std::string::npos);
}

// A log of the user's own left by an earlier run is taken over, and becomes the user's
// alone as a new one is, whatever its mode was: readable by others, or not writable even
// by its owner (an owner other than root cannot open that one for writing at all).
TEST(LogFilePosix, AnExistingFileOfTheUsersOwnBecomesReadableAndWritableByItsOwnerOnly) {
    const fs::path root = freshDirectory();
    for (const mode_t mode : {0644, 0444, 0666, 0640, 0604, 0700, 0400}) {
        SCOPED_TRACE(mode);
        const fs::path temporary = root / std::to_string(mode);
        fs::create_directories(temporary / "work");
        writeBytes(logPathIn(temporary), "an earlier run\n");
        ASSERT_EQ(::chmod(logPathIn(temporary).c_str(), mode), 0);

        const ChildRun run = runChild(kChild, "reports", temporary, temporary / "work");
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "");
        expectOwnLog(temporary, run);
        EXPECT_EQ(readBytes(logPathIn(temporary)).find("an earlier run"), std::string::npos);
    }
    if (!canGiveFilesAway()) return;
    // The same as a user other than root, whom a mode without write permission stops.
    ASSERT_EQ(::chmod(root.c_str(), 0777), 0);
    for (const mode_t mode : {0444, 0400}) {
        SCOPED_TRACE("as another user, mode " + std::to_string(mode));
        const fs::path temporary = root / ("other-" + std::to_string(mode));
        fs::create_directories(temporary / "work");
        writeBytes(logPathIn(temporary), "an earlier run\n");
        for (const fs::path& path : {temporary, temporary / "work", fs::path(logPathIn(temporary))}) {
            ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
        }
        ASSERT_EQ(::chmod(logPathIn(temporary).c_str(), mode), 0);

        const ChildRun run = runChild(kChild, "reports", temporary, temporary / "work",
                                      "setpriv --reuid=65534 --regid=65534 --clear-groups");
        ASSERT_EQ(run.status, 0) << "can the other user reach the test's programs?";
        EXPECT_EQ(run.output, "");
        struct stat status {};
        ASSERT_EQ(::lstat(logPathIn(temporary).c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, kOtherUser);
        EXPECT_EQ(status.st_mode & 0777, 0600U);
        const std::string bytes = readBytes(logPathIn(temporary));
        EXPECT_EQ(bytes.find("an earlier run"), std::string::npos);
        EXPECT_NE(bytes.find("plain text\r\n"), std::string::npos);
    }
}

TEST(LogFilePosix, AFifoAtTheFileNameIsUnableToOpenAndNeverWaitedOn) {
    // Without a reader an open for writing would wait for one; with a reader it would
    // succeed and feed the reader the reports. Either way the FIFO is not the log.
    const fs::path root = freshDirectory();
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader ? "a reader holds the FIFO" : "no reader");
        const fs::path temporary = root / (withReader ? "read" : "unread");
        fs::create_directories(temporary / "work");
        ASSERT_EQ(::mkfifo(logPathIn(temporary).c_str(), 0666), 0);
        const int reader = withReader ? ::open(logPathIn(temporary).c_str(), O_RDONLY | O_NONBLOCK) : -1;

        const ChildRun run = runChild(kChild, "reports", temporary, temporary / "work", "timeout 20");
        EXPECT_EQ(run.status, 0) << "the child hung on the FIFO or failed";
        EXPECT_TRUE(printsUnableToOpen(run.output, temporary));
        EXPECT_EQ(fs::status(logPathIn(temporary)).type(), fs::file_type::fifo);
        if (reader >= 0) {
            char byte = 0;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "a report reached the FIFO";
            ::close(reader);
        }
    }
}

TEST(LogFilePosix, AFileOfAnotherUserIsReplacedNotWrittenInto) {
    if (!canGiveFilesAway()) GTEST_SKIP() << "giving a file to another user needs root";
    // Planted in a directory that lets us remove it: the planter's file keeps its bytes
    // and the log is a new file of our own.
    const fs::path temporary = freshDirectory();
    fs::create_directory(temporary / "work");
    const std::string planted = "the planter reads whatever lands here\n";
    writeBytes(logPathIn(temporary), planted);
    ASSERT_EQ(::chmod(logPathIn(temporary).c_str(), 0666), 0);
    ASSERT_EQ(::chown(logPathIn(temporary).c_str(), kOtherUser, kOtherUser), 0);
    const int plantedFile = ::open(logPathIn(temporary).c_str(), O_RDONLY);
    ASSERT_GE(plantedFile, 0);

    const ChildRun run = runChild(kChild, "reports", temporary, temporary / "work");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(contentThrough(plantedFile), planted);
    ::close(plantedFile);
    expectOwnLog(temporary, run);
}

TEST(LogFilePosix, AFileWithASecondLinkIsReplacedAndItsOtherNameKeepsItsBytes) {
    // A hard link planted at the name leads to someone's own file.
    const fs::path temporary = freshDirectory();
    fs::create_directory(temporary / "work");
    const fs::path victim = temporary / "victim.txt";
    const std::string precious = "the victim's own file\n";
    writeBytes(victim, precious);
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    fs::create_hard_link(victim, logPathIn(temporary));

    const ChildRun run = runChild(kChild, "reports", temporary, temporary / "work");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(readBytes(victim), precious);
    EXPECT_EQ(fs::hard_link_count(victim), 1U);
    expectOwnLog(temporary, run);
}

TEST(LogFilePosix, AFileOfAnotherUserInAStickyDirectoryIsUnableToOpen) {
    if (!canGiveFilesAway()) GTEST_SKIP() << "running the child as another user needs root";
    // As in a shared /tmp: the directory is sticky and the file belongs to someone else
    // (root here), so the writer (nobody) may neither use nor remove it.
    const fs::path root = freshDirectory();
    const fs::path temporary = root / "shared";
    fs::create_directories(temporary);
    ASSERT_EQ(::chmod(root.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(temporary.c_str(), 01777), 0);
    const std::string planted = "planted by another user\n";
    writeBytes(logPathIn(temporary), planted);
    ASSERT_EQ(::chmod(logPathIn(temporary).c_str(), 0666), 0);
    const fs::path working = root / "work";
    fs::create_directory(working);
    ASSERT_EQ(::chmod(working.c_str(), 0777), 0);

    const ChildRun run =
        runChild(kChild, "reports", temporary, working, "setpriv --reuid=65534 --regid=65534 --clear-groups");
    ASSERT_EQ(run.status, 0) << "can the other user reach the test's programs?";
    EXPECT_TRUE(printsUnableToOpen(run.output, temporary));
    EXPECT_EQ(readBytes(logPathIn(temporary)), planted);
}

TEST(LogFilePosix, AChildProcessDoesNotHoldTheLogFile) {
    const fs::path temporary = freshDirectory();
    fs::create_directory(temporary / "work");
    const ChildRun run = runChild(kChild, "child", temporary, temporary / "work");
    ASSERT_EQ(run.status, 0);
    const std::string descriptors = readBytes(temporary / "work" / "childDescriptors.txt");
    EXPECT_NE(descriptors, "");
    EXPECT_EQ(descriptors.find("errors.txt"), std::string::npos) << descriptors;
}

TEST(LogFilePosix, AFileTruncatedByOthersGetsNoHoleOfNuls) {
    const fs::path temporary = freshDirectory();
    fs::create_directory(temporary / "work");
    const ChildRun run = runChild(kChild, "truncated", temporary, temporary / "work");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(readBytes(logPathIn(temporary)), "after the truncation\r\n-eof-\r\n");
}

TEST(LogFilePosix, TheTemporaryDirectoryIsTmpdirOrTmpEndingInOneSlash) {
    const struct {
        std::string tmpdir;
        std::string expected;
    } cases[] = {
        {"", "/tmp/"},
        {"/var/spool/x", "/var/spool/x/"},
        {"/var/spool/x/", "/var/spool/x/"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        useTemporaryDirectory(c.tmpdir);
        std::string directory;
        ASSERT_TRUE(platform::temporaryDirectory(directory));
        EXPECT_EQ(directory, c.expected) << "TMPDIR=" << c.tmpdir;
    }
}

// A folder's name is bytes here: the host gets them read as UTF-8, and the log file lies
// in exactly that folder.
TEST(LogFilePosix, TheWidePathReadsTheFolderNameAsUtf8) {
    const fs::path root = freshDirectory();
    fs::create_directory(root / "work");
    const struct {
        const char* what;
        std::string name;
        std::u16string units;
    } cases[] = {
        {"U+00E9 as UTF-8", "d\xC3\xA9", u"d\u00E9"},
        {"U+0418 U+0432 U+0430 U+043D as UTF-8", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", u"\u0418\u0432\u0430\u043D"},
        {"0xE9 alone is not UTF-8", "d\xE9", u"d\uFFFD"},
    };
    for (const auto& c : cases) {
        const fs::path temporary = root / c.name;
        fs::create_directory(temporary);
        const std::u16string expected = asciiUnits(root.string() + "/") + c.units + u"/errors.txt";
        for (const char* scenario : {"wide-path", "wide-path-of-the-live-log"}) {
            const ChildRun run = runChild(kHostChild, scenario, temporary, root / "work");
            ASSERT_EQ(run.status, 0) << c.what;
            EXPECT_TRUE(printsWidePath(run.output, expected)) << c.what << ", " << scenario;
        }
        EXPECT_TRUE(fs::exists(temporary / "errors.txt")) << c.what;
    }
}

// The lines of a log after its header, checked to be there.
std::vector<std::string> linesAfterTheHeader(const fs::path& temporary, const ChildRun& run) {
    const std::string bytes = readBytes(logPathIn(temporary));
    std::size_t offset = 0;
    EXPECT_TRUE(consumeHeader(bytes, offset, run, false));
    std::vector<std::string> found;
    for (std::size_t end; (end = bytes.find("\r\n", offset)) != std::string::npos; offset = end + 2)
        found.push_back(bytes.substr(offset, end - offset));
    if (offset < bytes.size()) found.push_back(bytes.substr(offset));
    return found;
}

// A child forked while a thread of the parent logs finds the log's lock free, adds its
// report, and ends through exit() without ending the parent's log.
TEST(LogFilePosix, AForkedChildNeitherWaitsOnTheLogNorEndsIt) {
    const fs::path temporary = freshDirectory();
    fs::create_directory(temporary / "work");
    const ChildRun run = runChild(kPosixChild, "fork", temporary, temporary / "work", "timeout 120");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "0 stuck, 0 failed\n");
    const std::vector<std::string> lines = linesAfterTheHeader(temporary, run);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "-eof-"), 1);
    EXPECT_EQ(lines.back(), "-eof-");
    for (int c = 0; c < 20; ++c) {
        const std::string report = "child " + std::to_string(c);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), report), 1) << report;
    }
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.rfind("parent report ", 0) == 0 || line.rfind("child ", 0) == 0 || line == "-eof-" ||
                    line == "before the children" || line == "after the children")
            << line;
    }
}

// Children forked while another thread is inside any call, the first included (the one
// that makes the entry object and loads en.mo), complete their own calls of every kind.
TEST(LogFilePosix, AChildForkedDuringAnyCallCompletesItsOwnCalls) {
    // On a loaded machine the first call may end before the main thread gets to fork: such
    // a run shows nothing of the first call, so it is run again, up to three times. Every
    // run's children must get through.
    fs::path temporary;
    ChildRun run;
    int duringTheFirstCall = 0;
    for (int attempt = 0; attempt < 3 && duringTheFirstCall == 0; ++attempt) {
        temporary = freshDirectory();
        fs::create_directory(temporary / "work");
        run = runChild(kPosixChild, "fork-during-every-call", temporary, temporary / "work", "timeout 120");
        ASSERT_EQ(run.status, 0);
        int stuck = -1;
        int failed = -1;
        ASSERT_EQ(std::sscanf(run.output.c_str(), "%d during the first call, %d stuck, %d failed", &duringTheFirstCall,
                              &stuck, &failed),
                  3)
            << run.output;
        EXPECT_EQ(stuck, 0);
        EXPECT_EQ(failed, 0);
    }
    EXPECT_GE(duringTheFirstCall, 1) << "no child was forked inside the first call, in three runs";
    const std::vector<std::string> lines = linesAfterTheHeader(temporary, run);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "-eof-");
    // Each child of the first call made a log of its own, replaced by the next; those
    // forked later each added one report to the parent's.
    for (int c = 100; c < 100 + 7 * 2; ++c) {
        const std::string report = "child " + std::to_string(c);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), report), 1) << report;
    }
}

// Reports longer than any working buffer, from two processes at once: each reaches the
// file in one write, so none is torn by the other's.
TEST(LogFilePosix, LongReportsOfTwoProcessesSharingTheFileStayWhole) {
    const fs::path temporary = freshDirectory();
    fs::create_directory(temporary / "work");
    const ChildRun run = runChild(kPosixChild, "fork-long-reports", temporary, temporary / "work", "timeout 120");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "exited\n");
    std::vector<std::string> lines = linesAfterTheHeader(temporary, run);
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines.front(), "before the child");
    EXPECT_EQ(lines.back(), "-eof-");
    int whole[2] = {0, 0};
    int torn = 0;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        if (lines[i] == std::string(3000, 'p'))
            ++whole[0];
        else if (lines[i] == std::string(3000, 'c'))
            ++whole[1];
        else
            ++torn;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(whole[0], 1000);
    EXPECT_EQ(whole[1], 1000);
}

// A report the file size limit cuts short leaves its line open; the next report, once the
// file may grow again, starts on a line of its own.
TEST(LogFilePosix, AReportAfterOneCutShortStartsOnALineOfItsOwn) {
    const fs::path temporary = freshDirectory();
    fs::create_directory(temporary / "work");
    const ChildRun run = runChild(kPosixChild, "size-limit", temporary, temporary / "work");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "limited\n");
    const std::string bytes = readBytes(logPathIn(temporary));
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    EXPECT_EQ(bytes.substr(offset),
              "before the limit\r\n"
              "a report that does n\r\n"  // the 20 bytes the limit let through
              "after 0\r\n-eof-\r\n");
}

// A thread cancelled inside the library unwinds as the system means it to, through the C
// interface, and leaves no lock of the log held: the host goes on logging. A log call is
// a cancellation point, so a thread that does nothing but log is cancelled too, its last
// report whole.
TEST(LogFilePosix, ACancelledThreadEndsWithoutAbortingTheHostOrHoldingTheLog) {
    const struct {
        const char* scenario;
        const char* firstReport;  // the host's own before the thread is cancelled, if any
        bool unwindsThroughTheLibrary;
    } cases[] = {
        {"cancel-while-writing", "before the cancellation", true},
        {"cancel-in-the-first-call", nullptr, true},
        {"cancel-a-thread-that-only-logs", "before the cancellation", true},
    };
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's own check of the stack fails when a cancellation unwinds the
    // instrumented frames of the library (a CHECK inside __asan_handle_no_return).
    constexpr bool kUnwindingChecked = false;
#else
    constexpr bool kUnwindingChecked = true;
#endif
    const fs::path root = freshDirectory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        if (c.unwindsThroughTheLibrary && !kUnwindingChecked) continue;
        const fs::path temporary = root / c.scenario;
        fs::create_directories(temporary / "work");
        const ChildRun run = runChild(kPosixChild, c.scenario, temporary, temporary / "work", "timeout 60");
        ASSERT_EQ(run.status, 0) << "the host was aborted or hung";
        EXPECT_EQ(run.output, "cancelled\n");
        std::vector<std::string> lines = linesAfterTheHeader(temporary, run);
        ASSERT_GE(lines.size(), 2U);
        EXPECT_EQ(lines.back(), "-eof-");
        EXPECT_EQ(lines[lines.size() - 2], "after the cancellation");
        if (c.firstReport != nullptr) {
            EXPECT_EQ(lines.front(), c.firstReport);
        }
        for (std::size_t i = c.firstReport != nullptr ? 1 : 0; i + 2 < lines.size(); ++i)
            EXPECT_EQ(lines[i], "report of the thread to cancel");
    }
}

}  // namespace
}  // namespace hostkit::test
