// What only the Windows log file does: a temporary folder in any script, a file another
// program holds for a moment, two instances of the host sharing one file.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "logTestSupport.h"
#include "testEnvironment.h"

namespace hostkit::test {
namespace {

const std::string kChild = HOSTKIT_LOG_CHILD;
const std::string kHostChild = HOSTKIT_LOG_HOST_CHILD;
const std::string kWindowsChild = HOSTKIT_LOG_WINDOWS_CHILD;
const std::string kPluginHostChild = HOSTKIT_LOG_PLUGIN_HOST_CHILD;

// Points the temporary directory of this process's children at directory by its wide
// name, which no narrow text of the system code page may spell.
void useWideTemporaryDirectory(const fs::path& directory) {
    for (const wchar_t* name : {L"TMP", L"TEMP"}) ASSERT_EQ(_wputenv_s(name, directory.c_str()), 0);
}

std::u16string units(const fs::path& path) {
    const std::wstring& wide = path.native();
    return std::u16string(wide.begin(), wide.end());
}

// The first report of logChild's "reports" scenario, after the header.
void expectALogIn(const fs::path& temporary, const ChildRun& run, const std::string& what) {
    EXPECT_EQ(run.output, "") << what << ": no \"unable to open\"";
    const std::string bytes = readBytes(temporary / L"errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false)) << what;
    EXPECT_EQ(bytes.substr(offset, 12), "plain text\r\n") << what;
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "-eof-\r\n") << what;
}

TEST(LogFileWindows, ATemporaryFolderInAnyScriptHoldsTheLogAndTheHostGetsItsExactPath) {
    const fs::path root = freshDirectory();
    fs::create_directory(root / "work");
    const struct {
        const char* what;
        const wchar_t* name;
    } cases[] = {
        {"U+0418 U+0432 U+0430 U+043D, not in 1252", L"\u0418\u0432\u0430\u043D"},
        {"U+7530 U+4E2D, not in 1252", L"\u7530\u4E2D"},
        {"U+00E9, in 1252", L"d\u00E9"},
    };
    for (const auto& c : cases) {
        const fs::path temporary = root / c.name;
        fs::create_directory(temporary);
        useWideTemporaryDirectory(temporary);
        const ChildRun run = runChild(kChild, "reports", kInheritedTemporaryDirectory, root / "work");
        ASSERT_EQ(run.status, 0) << c.what;
        expectALogIn(temporary, run, c.what);

        const ChildRun host =
            runChild(kHostChild, "wide-path-of-the-live-log", kInheritedTemporaryDirectory, root / "work");
        ASSERT_EQ(host.status, 0) << c.what;
        EXPECT_TRUE(printsWidePath(host.output, units(temporary / L"errors.txt"))) << c.what;
    }
}

// Every form of folder GetTempPathW answers (terminal servers and roaming profiles point
// TEMP at a share) gives the log at exactly that folder. The control: GetTempPathW itself
// answers each form as it was set. No share exists here, so a share's log cannot be
// opened; its path is still exact, in the "unable to open" line and to the host.
TEST(LogFileWindows, EveryFormOfTemporaryFolderHoldsTheLogAtExactlyThatFolder) {
    const fs::path root = freshDirectory();
    fs::create_directory(root / "work");
    fs::create_directory(root / "drive");
    fs::create_directory(root / "device");
    const std::wstring device = L"\\\\?\\" + (root / "device").native();
    const struct {
        const char* what;
        std::wstring folder;
        bool exists;
    } cases[] = {
        {"drive", (root / "drive").native(), true},
        {"device path", device, true},
        {"share", L"\\\\fileserver\\users\\bob\\temp", false},
        {"device path of a share", L"\\\\?\\UNC\\fileserver\\users\\bob\\temp", false},
    };
    for (const auto& c : cases) {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) ASSERT_EQ(_wputenv_s(name, c.folder.c_str()), 0);
        wchar_t answered[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, answered);
        ASSERT_EQ(std::wstring(answered, length), c.folder + L"\\") << c.what << ": the control";
        const std::wstring file = c.folder + L"\\errors.txt";

        const ChildRun host =
            runChild(kHostChild, "wide-path-of-the-live-log", kInheritedTemporaryDirectory, root / "work");
        ASSERT_EQ(host.status, 0) << c.what;
        std::string printed = host.output;
        if (!c.exists) {
            const std::size_t end = printed.find('\n');
            ASSERT_NE(end, std::string::npos) << c.what;
            EXPECT_TRUE(printsUnableToOpen(printed.substr(0, end + 1), c.folder)) << c.what;
            printed.erase(0, end + 1);
        }
        EXPECT_TRUE(printsWidePath(printed, std::u16string(file.begin(), file.end()))) << c.what;
        if (c.exists) {
            const fs::path where = root / (c.folder == device ? "device" : "drive") / "errors.txt";
            EXPECT_EQ(readBytes(where).substr(0, 5), "Date:") << c.what << ": the log is there";
        }
    }
}

TEST(LogFileWindows, AFileHeldForAMomentWithoutSharingStillGetsTheLog) {
    const fs::path root = freshDirectory();
    fs::create_directories(root / "temp");
    fs::create_directories(root / "work");
    const ChildRun run = runChild(kWindowsChild, "held-100", root / "temp", root / "work");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");

    const std::string bytes = readBytes(root / "temp" / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    EXPECT_EQ(bytes.substr(offset), "written after the hold\r\n-eof-\r\n");
}

// The catalogue held without sharing for a moment at the first call (a scanner, an
// installer) is waited for as the log's file is, and the run is translated; held longer
// than that bound, it is given up and the key comes back as itself. The control: the plain
// open of a file held so fails with a sharing violation.
TEST(LogFileWindows, ACatalogueHeldForAMomentAtTheFirstCallIsStillRead) {
    const fs::path root = freshDirectory();
    for (const fs::path& directory : {root / "temp", root / "work"}) fs::create_directories(directory);
    fs::copy_file(HOSTKIT_LOG_CATALOG, root / "work" / "en.mo");
    const HANDLE held = CreateFileW((root / "work" / "en.mo").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const HANDLE second = CreateFileW((root / "work" / "en.mo").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(held);
    ASSERT_EQ(second, INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << "the control";

    const struct {
        const char* scenario;
        const char* printed;
    } cases[] = {
        {"catalogue-held-50", "44 ed 61 3a"},       // "D\u00EDa:"
        {"catalogue-held-1500", "44 61 74 65 3a"},  // "Date:", untranslated
    };
    for (const auto& c : cases) {
        const ChildRun run = runChild(kPluginHostChild, c.scenario, root / "temp", root / "work");
        ASSERT_EQ(run.status, 0) << c.scenario;
        EXPECT_EQ(outputLines(run.output), std::vector<std::string>{c.printed}) << c.scenario;
    }
}

TEST(LogFileWindows, AFileHeldLongerIsGivenUpAsAFileThatCannotBeOpened) {
    const fs::path root = freshDirectory();
    fs::create_directories(root / "temp");
    fs::create_directories(root / "work");
    const ChildRun run = runChild(kWindowsChild, "held-2500", root / "temp", root / "work");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(printsUnableToOpen(run.output, root / "temp"));
    EXPECT_EQ(readBytes(root / "temp" / "errors.txt"), "");
}

// Gives a logWindowsChild of "turns" its turn I and waits until it has written.
::testing::AssertionResult giveTurn(const fs::path& control, const std::string& name, int i) {
    const std::string turn = name + "-" + std::to_string(i);
    writeBytes(control / turn, "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(control / (turn + "-done"))) {
        if (std::chrono::steady_clock::now() > deadline) return ::testing::AssertionFailure() << "no " << turn;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ::testing::AssertionSuccess();
}

std::string report(int i, const std::string& name) { return "report " + std::to_string(i) + " of " + name + "\r\n"; }

// What the system itself says of the file at a name, the name's own link not followed.
struct SystemSays {
    bool opened = false;
    bool reparsePoint = false;
    DWORD links = 0;
};

SystemSays systemSaysOf(const fs::path& name) {
    SystemSays says;
    const HANDLE handle = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE) return says;
    says.opened = GetFileInformationByHandle(handle, &information) != 0;
    says.reparsePoint = (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    says.links = information.nNumberOfLinks;
    CloseHandle(handle);
    return says;
}

struct Planted {
    fs::path temporary;
    fs::path work;
    fs::path target;  // someone's file, outside the temporary folder
};

const std::string kSomeonesFile = "someone's own file\r\n";

Planted plantedFolders() {
    const fs::path root = freshDirectory();
    Planted planted{root / "temp", root / "work", root / "someone" / "own.txt"};
    for (const fs::path& directory : {planted.temporary, planted.work, planted.target.parent_path()})
        fs::create_directories(directory);
    writeBytes(planted.target, kSomeonesFile);
    return planted;
}

void expectRefusedAndUntouched(const Planted& planted, const ChildRun& run, const std::string& what) {
    EXPECT_EQ(run.status, 0) << what;
    EXPECT_TRUE(printsUnableToOpen(run.output, planted.temporary)) << what;
    EXPECT_EQ(readBytes(planted.target), kSomeonesFile) << what;
}

// A hard link wine does make: the control shows the system counting two names.
TEST(LogFileWindows, AHardLinkAtTheLogsNameIsRefusedAndItsTargetKeepsItsBytes) {
    const Planted planted = plantedFolders();
    ASSERT_TRUE(CreateHardLinkW((planted.temporary / L"errors.txt").c_str(), planted.target.c_str(), nullptr));
    const SystemSays control = systemSaysOf(planted.temporary / L"errors.txt");
    ASSERT_TRUE(control.opened);
    ASSERT_EQ(control.links, 2U) << "the system does not count the second name";

    expectRefusedAndUntouched(planted, runChild(kChild, "reports", planted.temporary, planted.work), "hard link");
    EXPECT_EQ(systemSaysOf(planted.target).links, 2U) << "both names are left";
}

// The same decision when the system's answer is made to say "a second name" through the
// platform's seam: POSIX replaces such a file, Windows refuses it.
TEST(LogFileWindows, AFileTheSystemGivesASecondNameIsRefusedUntouched) {
    const Planted planted = plantedFolders();
    fs::copy_file(planted.target, planted.temporary / L"errors.txt");
    const ChildRun run = runChild(kChild, "seen-with-a-second-name", planted.temporary, planted.work);
    EXPECT_TRUE(printsUnableToOpen(run.output, planted.temporary));
    EXPECT_EQ(readBytes(planted.temporary / L"errors.txt"), kSomeonesFile);
}

// Where the system shows a symbolic link as a reparse point (Windows, not wine: the
// control tells), the link is refused and its target keeps its bytes. Under wine the
// decision is shown through the seam (LogFile.AFileTheSystemCallsALinkIsNeitherWrittenNorCut).
TEST(LogFileWindows, ASymbolicLinkAtTheLogsNameIsRefusedWhereTheSystemShowsIt) {
    const Planted planted = plantedFolders();
    const fs::path link = planted.temporary / L"errors.txt";
    if (!CreateSymbolicLinkW(link.c_str(), planted.target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "no symbolic link could be made here (" << GetLastError() << ")";
    }
    const SystemSays control = systemSaysOf(link);
    if (!control.reparsePoint) GTEST_SKIP() << "the system shows the link as no reparse point (wine)";
    expectRefusedAndUntouched(planted, runChild(kChild, "reports", planted.temporary, planted.work), "symbolic link");
}

std::vector<std::string> crLfLines(const std::string& bytes) {
    std::vector<std::string> found;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        found.push_back(bytes.substr(start, end - start));
    if (start != bytes.size()) found.push_back(bytes.substr(start));
    return found;
}

// A plug-in host whose plug-ins each bring their own copy of the library: the second copy
// appends after what the first wrote instead of replacing the file. The control: two
// mutexes of one name in one process are one, as the copies rely on.
TEST(LogFileWindows, ASecondCopyOfTheLibraryInOneProcessAppendsAndLosesNothingOfTheFirst) {
    const HANDLE first = CreateMutexW(nullptr, FALSE, L"Local\\hostkit-test-control");
    const HANDLE second = CreateMutexW(nullptr, FALSE, L"Local\\hostkit-test-control");
    const DWORD secondError = GetLastError();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(secondError, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(second);
    CloseHandle(first);

    const fs::path root = freshDirectory();
    for (const fs::path& directory : {root / "temp", root / "work"}) fs::create_directories(directory);
    writeBytes(root / "temp" / "errors.txt", "the earlier run's log\r\n");
    const ChildRun run = runChild(kPluginHostChild, "two-copies", root / "temp", root / "work");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");

    const std::string bytes = readBytes(root / "temp" / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false)) << bytes;
    const std::string firstReports = "plug-in A: report 1\r\nplug-in A: report 2\r\n";
    ASSERT_EQ(bytes.substr(offset, firstReports.size()), firstReports) << bytes;
    offset += firstReports.size();
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false)) << "the second copy's own header: " << bytes;
    EXPECT_EQ(bytes.substr(offset), "plug-in B: report 1\r\nplug-in A: report 3\r\n-eof-\r\n-eof-\r\n");
}

// Four threads start reporting and the host exits at once, many times over: the earlier
// file is either left as it was or replaced by one that starts with a whole header.
// Under wine, about one child in a hundred never ends: a process ended while its threads
// are inside the system's calls can wait in its own end for ever. Such a child is ended
// by the time limit and its file checked all the same; a quarter of the runs ending so
// fails the test, as a hang of the library's own would.
TEST(LogFileWindows, AnExitDuringTheFirstReportLeavesTheEarlierFileOrAWholeHeader) {
    const fs::path root = freshDirectory();
    for (const fs::path& directory : {root / "temp", root / "work"}) fs::create_directories(directory);
    const fs::path file = root / "temp" / "errors.txt";
    const std::string earlier = "the earlier run's log\r\n-eof-\r\n";
    int replaced = 0;
    int endedByTheLimit = 0;
    constexpr int kRuns = 12;
    constexpr int kMostEndedByTheLimit = kRuns / 4 - 1;
    constexpr unsigned kLimitSeconds = 30;
    for (int i = 0; i < kRuns; ++i) {
        writeBytes(file, earlier);
        const ChildRun run =
            runChildWithin(kPluginHostChild, "exit-at-first-report", root / "temp", root / "work", kLimitSeconds);
        if (run.endedByTimeLimit) {
            ++endedByTheLimit;
            ASSERT_LE(endedByTheLimit, kMostEndedByTheLimit) << "run " << i << " did not end either";
        } else {
            ASSERT_EQ(run.status, 0);
        }
        const std::string bytes = readBytes(file);
        if (bytes == earlier) continue;
        std::size_t offset = 0;
        EXPECT_TRUE(consumeHeader(bytes, offset, run, false)) << "run " << i << ": " << bytes.size() << " bytes";
        ++replaced;
    }
    std::fprintf(stderr, "%d of %d runs replaced the file, %d ended by the time limit\n", replaced, kRuns,
                 endedByTheLimit);
}

// ExitProcess while other threads are inside the library (here naming the catalogue's
// folder, under its lock): the system ends them wherever they are, and the library's exit
// code, meeting a lock whose holder is gone, goes on without it. Before, the process never
// ended (this test then runs into ctest's time limit).
TEST(HostExitWindows, AnExitWhileThreadsHoldTheFoldersLockEnds) {
    const fs::path root = freshDirectory();
    for (const fs::path& directory : {root / "temp", root / "work"}) fs::create_directories(directory);
    for (int run = 0; run < 3; ++run) {
        const ChildRun child = runChild(kPluginHostChild, "exit-while-naming", root / "temp", root / "work");
        EXPECT_EQ(child.status, 0) << "run " << run;
    }
}

// A host ends a writer with TerminateThread in the middle of its reports: a later report
// still returns, and so it does when a new thread has been given the ended writer's ID.
TEST(LogFileWindows, AWriterEndedInItsReportLeavesTheLogToTheOthers) {
    for (const char* scenario : {"terminated-writer", "reused-writer-id"}) {
        const fs::path root = freshDirectory() / scenario;
        for (const fs::path& directory : {root / "temp", root / "work"}) fs::create_directories(directory);
        const ChildRun run = runChild(kPluginHostChild, scenario, root / "temp", root / "work");
        if (run.status == 7) {
            std::fprintf(stderr, "%s: no thread was given the ended writer's ID\n", scenario);
            continue;
        }
        ASSERT_EQ(run.status, 0) << scenario << (run.status == 5 ? ": a later report did not return" : "");
        const std::vector<std::string> lines = crLfLines(readBytes(root / "temp" / "errors.txt"));
        ASSERT_FALSE(lines.empty()) << scenario;
        EXPECT_TRUE(lines.back() == "-eof-") << scenario << ": the end marker is last";
        bool after = false;
        for (const std::string& line : lines) after = after || line.rfind("after ", 0) == 0;
        EXPECT_TRUE(after) << scenario << ": the later report is in the file";
    }
}

// The first instance writes a few reports; the second starts, replaces the file and writes
// its own, in turns with the first, which keeps writing through the handle it opened
// before. Every report lands whole at the end of the file as it is then.
TEST(LogFileWindows, TwoInstancesSharingTheFileKeepEveryReportWhole) {
    const fs::path root = freshDirectory();
    const fs::path control = root / "control";
    for (const fs::path& directory : {root / "temp", control}) fs::create_directories(directory);
    constexpr int kAlone = 5;
    constexpr int kTogether = 10;

    ChildRun first;
    ChildRun second;
    std::thread firstInstance([&] {
        first = runChild(kWindowsChild, "turns-A-" + std::to_string(kAlone + kTogether), root / "temp", control);
    });
    for (int i = 1; i <= kAlone; ++i) ASSERT_TRUE(giveTurn(control, "A", i));
    std::thread secondInstance(
        [&] { second = runChild(kWindowsChild, "turns-B-" + std::to_string(kTogether), root / "temp", control); });
    std::string expected;
    for (int i = 1; i <= kTogether; ++i) {
        ASSERT_TRUE(giveTurn(control, "B", i));
        expected += report(i, "B");
        if (i == kTogether) {
            secondInstance.join();  // its end marker now, before the first's last report
            expected += "-eof-\r\n";
        }
        ASSERT_TRUE(giveTurn(control, "A", kAlone + i));
        expected += report(kAlone + i, "A");
    }
    firstInstance.join();
    expected += "-eof-\r\n";
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);

    const std::string bytes = readBytes(root / "temp" / "errors.txt");
    ASSERT_EQ(bytes.find('\0'), std::string::npos) << "a gap written as NUL bytes";
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, second, false));
    EXPECT_EQ(bytes.substr(offset), expected);
}

}  // namespace
}  // namespace hostkit::test
