// The error log as a whole process sees it: logChild writes, ends, and leaves its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "logTestSupport.h"

namespace hostkit::test {
namespace {

const std::string kChild = HOSTKIT_LOG_CHILD;

// What the "reports" scenario writes after the header, byte for byte.
const std::string kReports = std::string() + "plain text\r\n" + std::string("nul\0inside", 10) + "\r\n" +
                             "0 4294967295 4294967294\r\n" + "c\r\n" + std::string(75, '-') + "\r\n" + "a\tb\r\n" +
                             "two\r\nlines\r\n" + "carriage\r\r\n" + "\xE9\x80\r\n" + "accepted\r\n" +
                             "written at exit\r\n"  // by a process-wide destructor at exit
                             "-eof-\r\n";

struct Directories {
    fs::path temporary;
    fs::path working;
};

// A temporary and a working directory for the running test; the temporary one is left
// uncreated when it should be missing.
Directories directories(bool temporaryExists = true) {
    const fs::path root = freshDirectory();
    Directories made{root / "temp", root / "work"};
    if (temporaryExists) fs::create_directory(made.temporary);
    fs::create_directory(made.working);
    return made;
}

std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> found;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        found.push_back(bytes.substr(start, end - start));
    if (start != bytes.size()) found.push_back(bytes.substr(start));
    return found;
}

TEST(LogFile, HoldsTheHeaderEveryWriteAndTheEndMarkerLastWithCrLfLineEnds) {
    const Directories dirs = directories();
    const ChildRun run = runChild(kChild, "reports", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");

    const std::string bytes = readBytes(dirs.temporary / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    EXPECT_EQ(bytes.substr(offset), kReports);
}

TEST(LogFile, EveryIntegralTypeWritesItsOwnValueInDecimal) {
    const Directories dirs = directories();
    const ChildRun run = runChild(kChild, "integers", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);
    const std::string bytes = readBytes(dirs.temporary / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    EXPECT_EQ(bytes.substr(offset),
              "5 -5 1 0 "                          // int, -int, bool
              "-1 200 "                            // signed char -1, unsigned char
              "-2 65535 "                          // short -2, unsigned short
              "7 4294967295 -3 4294967303 "        // long, unsigned long, -3LL, 2^32 + 7
              "12 -1 -4294967296 "                 // size_t, ptrdiff_t -1, -2^32
              "4294967303 -9223372036854775808 "   // int64_t 2^32 + 7, its least
              "18446744073709551615 -2147483648 "  // uint64_t's most, int32_t's least
              "65 66 67 9 -7 "                     // wchar_t, char16_t, char32_t, uint8_t, int16_t -7
              "4294967295 4294967291 "             // uint32_t, also from -5
              "c\r\n-eof-\r\n");                   // char: the byte
}

TEST(LogFile, AFileThatCannotBeOpenedIsNamedOnStandardOutputAndNothingIsWritten) {
    const Directories dirs = directories(false);
    const ChildRun run = runChild(kChild, "reports", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);

    EXPECT_TRUE(printsUnableToOpen(run.output, dirs.temporary));
    EXPECT_FALSE(fs::exists(dirs.temporary));
    EXPECT_TRUE(fs::is_empty(dirs.working));
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(dirs.working.parent_path()))
        beside.push_back(entry.path().filename());
    EXPECT_EQ(beside.size(), 2U) << "only the working directory and the collected output";
}

// The system's answer is made to say "a link" through the platform's seam, on a file that
// is none: the decision alone, on every platform, whether or not the system at hand can
// make such a link (wine shows no reparse point).
TEST(LogFile, AFileTheSystemCallsALinkIsNeitherWrittenNorCut) {
    const Directories dirs = directories();
    const fs::path file = dirs.temporary / "errors.txt";
    const std::string earlier = "someone's file\r\n";
    writeBytes(file, earlier);
    const ChildRun run = runChild(kChild, "seen-as-a-link", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(printsUnableToOpen(run.output, dirs.temporary));
    EXPECT_EQ(readBytes(file), earlier);
}

// A process that ends once the earlier file is open for replacing, before the header is
// there, leaves that file as it was: nothing is cut before the header is written.
TEST(LogFile, AProcessEndedAtTheOpenLeavesTheEarlierFileAsItWas) {
    const Directories dirs = directories();
    const fs::path file = dirs.temporary / "errors.txt";
    const std::string earlier = std::string(300, 'e') + "\r\n-eof-\r\n";
    writeBytes(file, earlier);
    ASSERT_EQ(runChild(kChild, "ending-at-the-open", dirs.temporary, dirs.working).status, 0);
    EXPECT_EQ(readBytes(file), earlier);
}

TEST(LogFile, TheFirstUseReplacesTheFileOfAnEarlierRunAndNoUseLeavesItAlone) {
    const Directories dirs = directories();
    const fs::path file = dirs.temporary / "errors.txt";
    const std::string earlier = std::string(5000, 'e') + "\r\n-eof-\r\n";
    writeBytes(file, earlier);

    ASSERT_EQ(runChild(kChild, "silent", dirs.temporary, dirs.working).status, 0);
    EXPECT_EQ(readBytes(file), earlier);

    for (int round = 0; round < 2; ++round) {
        const ChildRun run = runChild(kChild, "reports", dirs.temporary, dirs.working);
        ASSERT_EQ(run.status, 0);
        const std::string bytes = readBytes(file);
        std::size_t offset = 0;
        ASSERT_TRUE(consumeHeader(bytes, offset, run, false)) << "round " << round;
        EXPECT_EQ(bytes.substr(offset), kReports) << "round " << round;
    }
}

TEST(LogFile, ALogUsedAfterItsDestructionAppendsASecondHeaderWithTheWarning) {
    const Directories dirs = directories();
    const ChildRun run = runChild(kChild, "recreate", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);

    const std::string bytes = readBytes(dirs.temporary / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    const std::string first = "before destruction\r\n-eof-\r\n";
    ASSERT_EQ(bytes.substr(offset, first.size()), first);
    offset += first.size();
    ASSERT_TRUE(consumeHeader(bytes, offset, run, true));
    // Nothing destroys the second log: everything it wrote is there, and no end marker.
    EXPECT_EQ(bytes.substr(offset), "after destruction\r\n");
}

TEST(LogFile, ALogThatCouldNotOpenItsFileStillCountsAsDestroyed) {
    const Directories dirs = directories(false);
    const fs::path later = dirs.working / "errors.txt";
    const ChildRun run = runChild(kChild, "recreate-in-working-directory", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(printsUnableToOpen(run.output, dirs.temporary));

    const std::string bytes = readBytes(later);
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, true));
    EXPECT_EQ(bytes.substr(offset), "after destruction\r\n");
}

TEST(LogFile, ThreadsMeetingAtTheFirstUseShareOneLogWithOneHeader) {
    const Directories dirs = directories();
    const ChildRun run = runChild(kChild, "threads", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);

    const std::string bytes = readBytes(dirs.temporary / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    std::vector<std::string> reports = lines(bytes.substr(offset));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "-eof-");
    reports.pop_back();
    std::sort(reports.begin(), reports.end());
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) expected.push_back("report from thread " + std::to_string(i));
    EXPECT_EQ(reports, expected);
}

// Scenarios whose file holds what the child wrote ahead of the header (if anything), one
// header, and then exactly the given bytes.
struct OneHeaderCase {
    const char* name;
    const char* scenario;
    std::string beforeHeader;
    std::string afterHeader;
    std::vector<std::string> output;  // the child's standard output, line by line
};

// Names the case by its scenario in the test's listing, not as bytes.
void PrintTo(const OneHeaderCase& test, std::ostream* out) { *out << test.scenario; }

const std::string kNested = "written while the log is created\r\n";

const OneHeaderCase kOneHeaderCases[] = {
    // A write from inside the creation goes to the log being created.
    {"AWriteFromInsideTheCreationGoesToTheLogBeingCreated", "nested", kNested, "after creation\r\n-eof-\r\n", {}},
    // The exception reaches the caller of errorLog, and the next use starts afresh.
    {"ACreationThatThrowsLeavesNoLogAndTheNextUseStartsAfresh",
     "throwing",
     "",
     "after a failed creation\r\n-eof-\r\n",
     {}},
    // The header is put together first and written whole: a write made while it is made
    // (here on its second conversion, with the first line half done) comes before it.
    {"AWriteFromInsideTheCreationComesBeforeTheWholeHeader",
     "nested-later",
     kNested,
     "after creation\r\n-eof-\r\n",
     {}},
    {"TheEndMarkerIsALineOfItsOwnAfterAReportWithoutItsLineEnd", "unended", "", "an unended report\r\n-eof-\r\n", {}},
    // Closing while another thread is inside a write neither closes the file under it nor
    // waits for it without bound: the writer finishes its report, and the end marker follows.
    {"ACloseUnderAWriterLeavesTheFileToItAndTheEndMarkerFollowsItsReport",
     "close-under-a-writer",
     "",
     "before the slow report\r\nthe slow report\r\n-eof-\r\n",
     {"closed"}},
};

class LogFileWithOneHeader : public ::testing::TestWithParam<OneHeaderCase> {};

TEST_P(LogFileWithOneHeader, HoldsExactlyWhatTheScenarioWrote) {
    const OneHeaderCase& test = GetParam();
    const Directories dirs = directories();
    const ChildRun run = runChild(kChild, test.scenario, dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0) << run.output;
    if (!test.output.empty()) {
        EXPECT_EQ(outputLines(run.output), test.output);
    }

    const std::string bytes = readBytes(dirs.temporary / "errors.txt");
    ASSERT_EQ(bytes.substr(0, test.beforeHeader.size()), test.beforeHeader) << bytes.substr(0, 80);
    std::size_t offset = test.beforeHeader.size();
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    EXPECT_EQ(bytes.substr(offset), test.afterHeader);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, LogFileWithOneHeader, ::testing::ValuesIn(kOneHeaderCases),
                         [](const ::testing::TestParamInfo<OneHeaderCase>& testCase) { return testCase.param.name; });

}  // namespace
}  // namespace hostkit::test
