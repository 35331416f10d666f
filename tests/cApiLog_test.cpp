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
    EXPECT_EQ(bytes.substr(offset), "System.Exception: failed\r\n   at Host.Main()\r\n"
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
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false, "D\xED" "a:", " Hora:"));  // U+00ED in 1252
    EXPECT_EQ(bytes.substr(offset), "first report\r\n\r\nsecond report\r\n-eof-\r\n");
}

}  // namespace
}  // namespace hostkit::test
