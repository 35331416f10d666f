// What only the Windows log file does: a temporary folder in any script, a file another
// program holds for a moment, two instances of the host sharing one file.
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

TEST(LogFileWindows, AFileHeldLongerIsGivenUpAsAFileThatCannotBeOpened) {
    const fs::path root = freshDirectory();
    fs::create_directories(root / "temp");
    fs::create_directories(root / "work");
    const ChildRun run = runChild(kWindowsChild, "held-2500", root / "temp", root / "work");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "unable to open " + logPathIn(root / "temp"));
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
