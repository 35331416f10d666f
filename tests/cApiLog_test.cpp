// The error log through the shared library's C interface, as the host uses it:
// logHostChild writes, ends, and leaves its file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logTestSupport.h"

namespace hostkit::test {
namespace {

const std::string kHostChild = HOSTKIT_LOG_HOST_CHILD;

struct Directories {
    fs::path temporary;
    fs::path working;
};

Directories directories() {
    const fs::path root = freshDirectory();
    Directories made{root / "temp", root / "work"};
    fs::create_directory(made.temporary);
    fs::create_directory(made.working);
    return made;
}

// What logHostChild prints of the path: the whole length, the path in a buffer of 6 and
// the whole path.
void expectPathOutput(const std::string& output, const std::string& path) {
    const std::vector<std::string> printed = outputLines(output);
    ASSERT_EQ(printed.size(), 3U) << output;
    EXPECT_EQ(printed[0], std::to_string(path.size()));
    EXPECT_EQ(printed[1], path.substr(0, 5));
    EXPECT_EQ(printed[2], path);
}

TEST(CApiLog, EachTextIsOneLineOfTheLogAndANullTextIsNone) {
    const Directories dirs = directories();
    const ChildRun run = runChild(kHostChild, "reports", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);
    expectPathOutput(run.output, logPathIn(dirs.temporary));

    const std::string bytes = readBytes(dirs.temporary / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    EXPECT_EQ(bytes.substr(offset), "first report\r\n\r\nsecond report\r\n-eof-\r\n");
}

// A CR LF in a report is one line end: it reaches the file as CR LF, not CR CR LF. A
// CR or LF by itself stays what it was (the LF becomes the file's CR LF, as always).
TEST(CApiLog, CrLfInAReportIsOneLineEnd) {
    const Directories dirs = directories();
    const ChildRun run = runChild(kHostChild, "lineEnds", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);
    const std::string bytes = readBytes(dirs.temporary / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    EXPECT_EQ(bytes.substr(offset),
              "System.Exception: failed\r\n   at Host.Main()\r\n"
              "ends in CR LF\r\n\r\n"
              "a bare\rCR and a bare\r\nLF\r\n" +
                  std::string(700, 'x') + "\r\nlong\r\n-eof-\r\n");
}

TEST(CApiLog, ThePathIsAnsweredWithoutCreatingTheLog) {
    const Directories dirs = directories();
    const std::string earlier = "the file of an earlier run\r\n";
    writeBytes(dirs.temporary / "errors.txt", earlier);

    const ChildRun run = runChild(kHostChild, "path", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);
    expectPathOutput(run.output, logPathIn(dirs.temporary));
    EXPECT_EQ(readBytes(dirs.temporary / "errors.txt"), earlier);
}

TEST(CApiLog, TheWidePathFollowsTheBufferConventionsForANewAndALiveLog) {
    const Directories dirs = directories();
    const std::u16string path = asciiUnits(logPathIn(dirs.temporary));
    for (const char* scenario : {"wide-path", "wide-path-of-the-live-log"}) {
        const ChildRun run = runChild(kHostChild, scenario, dirs.temporary, dirs.working);
        ASSERT_EQ(run.status, 0) << scenario;
        EXPECT_TRUE(printsWidePath(run.output, path)) << scenario;
    }
}

// Needs the translator reading "en.mo": the catalogue built from logHeaderWords.po
// translates both words, one of them into a 1252 character.
TEST(CApiLog, TheHeaderWordsComeFromTheCatalogueInTheCurrentDirectory) {
    const Directories dirs = directories();
    fs::copy_file(HOSTKIT_LOG_CATALOG, dirs.working / "en.mo");
    const ChildRun run = runChild(kHostChild, "reports", dirs.temporary, dirs.working);
    ASSERT_EQ(run.status, 0);

    const std::string bytes = readBytes(dirs.temporary / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false,
                              "D\xED"
                              "a:",
                              " Hora:"));  // U+00ED in 1252
    EXPECT_EQ(bytes.substr(offset), "first report\r\n\r\nsecond report\r\n-eof-\r\n");
}

// The path is fixed, absolute, when the log is made: a process that changes directory
// afterwards is still told the file it writes.
TEST(CApiLog, ARelativeTemporaryDirectoryGivesAnAbsolutePath) {
    const Directories dirs = directories();
    fs::create_directory(dirs.working / "temp");
    const ChildRun run = runChild(kHostChild, "relative-temporary-directory", "temp", dirs.working);
    ASSERT_EQ(run.status, 0);
    const std::string path = logPathIn(dirs.working / "temp");
    const std::vector<std::string> printed = outputLines(run.output);
    ASSERT_EQ(printed.size(), 6U) << run.output;
    EXPECT_EQ(printed[2], path) << "before the log is made";
    EXPECT_EQ(printed[5], path) << "after the move";

    const std::string bytes = readBytes(path);
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    EXPECT_EQ(bytes.substr(offset), "before the move\r\nafter the move\r\n-eof-\r\n");
}

bool isLongReport(const std::string& line) {
    return line.size() == 4000 && line.find_first_not_of(line[0]) == std::string::npos && line[0] >= 'a' &&
           line[0] <= 'd';
}

// Consumes whole long reports at offset; answers how many there were.
int consumeLongReports(const std::string& bytes, std::size_t& offset) {
    int count = 0;
    for (std::size_t end;
         (end = bytes.find("\r\n", offset)) != std::string::npos && isLongReport(bytes.substr(offset, end - offset));
         offset = end + 2) {
        ++count;
    }
    return count;
}

// exit() while four threads write reports of 4,000 bytes: each lands whole, and the end
// marker is a line of its own. (On Windows the system ends the threads first, inside a
// write too; elsewhere they go on into the log made again after the end marker, until the
// process ends, which may cut the very last write short.) Each run is one draw of the
// interleaving.
TEST(CApiLog, ExitUnderLongReportsLeavesThemWholeAndTheEndMarkerOnItsOwnLine) {
    const fs::path root = freshDirectory();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path temporary = root / std::to_string(round);
        fs::create_directories(temporary / "work");
        const ChildRun run = runChild(kHostChild, "exit-under-long-reports", temporary, temporary / "work");
        ASSERT_EQ(run.status, 0);
        const std::string bytes = readBytes(temporary / "errors.txt");
        std::size_t offset = 0;
        ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
        EXPECT_GE(consumeLongReports(bytes, offset), 20);
        ASSERT_EQ(bytes.compare(offset, 7, "-eof-\r\n"), 0) << "not a whole report at " << bytes.substr(offset, 80);
        offset += 7;
        if (offset == bytes.size()) continue;
        ASSERT_TRUE(consumeHeader(bytes, offset, run, true));
        consumeLongReports(bytes, offset);
        const std::string last = bytes.substr(offset);
        EXPECT_TRUE(last.find('\n') == std::string::npos &&
                    last.find_first_not_of(last.empty() ? 'a' : last[0]) == std::string::npos)
            << "not a whole report at " << last.substr(0, 80);
    }
}

}  // namespace
}  // namespace hostkit::test
