// exit() while other threads log and translate: every report lands whole, either before
// the end marker or in the log re-created after it, and no translation reads a freed
// catalogue. Run many times, since each run is one draw of the interleaving.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "logTestSupport.h"

namespace hostkit::test {
namespace {

const std::string kChild = HOSTKIT_EXIT_RACE_CHILD;
const std::string kCatalog = HOSTKIT_LOG_CATALOG;
const std::string kTimeLimit = HOSTKIT_TIME_LIMIT;  // a launcher that ends a child that hangs
constexpr int kRuns = 25;

// The start of a report, possibly all of it but its line end.
const std::regex kReportStart("(t(h(r(e(a(d( ([0-9]( (r(e(p(o(r(t( [0-9]*\r?)?)?)?)?)?)?)?)?)?)?)?)?)?)?)?)?");

// Consumes whole report lines at offset up to the first line that is not one; answers
// how many there were.
int consumeReports(const std::string& bytes, std::size_t& offset) {
    static const std::regex report("thread [0-9] report [0-9]+");
    int count = 0;
    for (;;) {
        const std::size_t end = bytes.find("\r\n", offset);
        if (end == std::string::npos || !std::regex_match(bytes.substr(offset, end - offset), report)) return count;
        offset = end + 2;
        ++count;
    }
}

TEST(ExitRace, ReportsLandWholeBeforeTheEndMarkerOrInTheRecreatedLog) {
    const fs::path root = freshDirectory();
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path temporary = root / std::to_string(run);
        const fs::path working = temporary / "work";
        fs::create_directories(working);
        fs::copy_file(kCatalog, working / "en.mo");

        const ChildRun child = runChild(kChild, "race", temporary, working);
        ASSERT_EQ(child.status, 0);
        const std::string bytes = readBytes(temporary / "errors.txt");
        std::size_t offset = 0;
        ASSERT_TRUE(consumeHeader(bytes, offset, child, false,
                                  "D\xED"
                                  "a:",
                                  " Hora:"));
        EXPECT_GE(consumeReports(bytes, offset), 20);
        ASSERT_EQ(bytes.compare(offset, 7, "-eof-\r\n"), 0) << "a torn line at " << bytes.substr(offset, 80);
        offset += 7;
        if (offset == bytes.size()) continue;
        // Threads that went on writing made a new log: its header, then reports to the end.
        // The process may end while the header is still being written, a piece at a time:
        // then what is there is the start of a header, with no report in it.
        const std::string rest = bytes.substr(offset);
        if (rest.find("Warning: the LogStream has been destroyed once\r\n") == std::string::npos) {
            EXPECT_EQ(std::string("Date:").compare(0, rest.size() < 5 ? rest.size() : 5, rest, 0, 5), 0) << rest;
            EXPECT_EQ(rest.find("thread "), std::string::npos) << rest;
            EXPECT_EQ(rest.find("-eof-"), std::string::npos) << rest;
            continue;
        }
        ASSERT_TRUE(consumeHeader(bytes, offset, child, true));
        consumeReports(bytes, offset);
        // The threads still writing there are stopped wherever they are when the process
        // ends, inside a write too (Linux stops a write to a file at a page boundary when
        // the process is killed meanwhile): the last report may be cut short, but only as
        // the file's very end, behind every whole one.
        const std::string last = bytes.substr(offset);
        EXPECT_TRUE(last.find('\n') == std::string::npos && std::regex_match(last, kReportStart))
            << "not a whole report at " << last.substr(0, 80);
    }
}

// A thread that never leaves its translation (the system ends threads wherever they are
// at exit; here its converter never returns) does not keep the process from ending: the
// translator's release stops waiting for it and keeps its catalogue, and the log still
// ends with its end marker.
TEST(ExitRace, AThreadStoppedInsideATranslationDoesNotHangTheExit) {
    const fs::path temporary = freshDirectory();
    const fs::path working = temporary / "work";
    fs::create_directories(working);
    fs::copy_file(kCatalog, working / "en.mo");
    const ChildRun child = runChild(kChild, "stuck", temporary, working, kTimeLimit);
    ASSERT_EQ(child.status, 0) << "the exit hung or failed";
    const std::string bytes = readBytes(temporary / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, child, false,
                              "D\xED"
                              "a:",
                              " Hora:"));
    EXPECT_EQ(bytes.substr(offset), "before the exit\r\n-eof-\r\n");
}

// A thread inside a translation when exit() is called, its converter about to read the
// translation from the catalogue's image: held there until the library's exit code has
// run, or for a moment after the translator's release has taken the catalogue away. The image must outlive that read,
// waited for or kept. The catalogue is padded to a few MiB, so that its image is memory of its own, which a premature
// free gives back to the system at once: the read then faults, with or without a sanitizer.
TEST(ExitRace, ATranslationUnderWayAtExitReadsACatalogueThatIsStillThere) {
    const fs::path root = freshDirectory();
    int run = 0;
    for (const char* scenario : {"held", "slow", "slow", "slow"}) {
        SCOPED_TRACE(scenario);
        // A directory per run: one that a child which crashed still holds cannot be removed.
        const fs::path temporary = root / std::to_string(run++);
        const fs::path working = temporary / "work";
        fs::create_directories(working);
        fs::copy_file(kCatalog, working / "en.mo");
        fs::resize_file(working / "en.mo", 4 << 20);
        const ChildRun child = runChild(kChild, scenario, temporary, working, kTimeLimit);
        EXPECT_EQ(child.status, 0) << "the translation read a freed catalogue, or gave another text";
    }
}

}  // namespace
}  // namespace hostkit::test
