// The log flushes every write: a process killed with SIGKILL while it writes loses no
// report whose write had returned, and tears at most the one it was in, which is then the
// file's last line; the next process's log starts on a line of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "logTestSupport.h"

namespace hostkit::test {
namespace {

const std::string kChild = HOSTKIT_LOG_FLOOD_CHILD;
const std::string kText = "the quick brown fox jumps over the lazy dog, then does it again";

std::string report(unsigned long i) { return "report " + std::to_string(i) + ": " + kText + "\r\n"; }

TEST(LogDurability, AKilledWriterKeepsEveryReportWhoseWriteHadReturned) {
    // Kills early and late in the run: the file is small, then some megabytes long.
    const fs::path root = freshDirectory();
    for (const unsigned long killAfter : {2000UL, 60000UL}) {
        const fs::path directory = root / std::to_string(killAfter);
        fs::create_directories(directory / "work");
        // The count goes where runChild puts the scenario.
        const ChildRun run = runChild(kChild, std::to_string(killAfter), directory, directory / "work");
        ASSERT_NE(run.status, 0) << "the child was not killed";
        const std::string returnedText = readBytes(directory / "work" / "returned.txt");
        ASSERT_FALSE(returnedText.empty()) << "the child did not say how far it got";
        const unsigned long returned = std::strtoul(returnedText.c_str(), nullptr, 10);
        ASSERT_GE(returned, killAfter);

        const std::string bytes = readBytes(directory / "errors.txt");
        std::size_t offset = 0;
        ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
        // Every report that had returned, whole and in order.
        unsigned long i = 0;
        for (; i < returned; ++i) {
            const std::string expected = report(i);
            ASSERT_EQ(bytes.compare(offset, expected.size(), expected), 0)
                << "report " << i << " of " << returned << " is missing or torn at offset " << offset;
            offset += expected.size();
        }
        // Those written after the count was taken, and at most part of the last one.
        for (;; ++i) {
            const std::string expected = report(i);
            if (bytes.compare(offset, expected.size(), expected) != 0) break;
            offset += expected.size();
        }
        const std::string rest = bytes.substr(offset);
        EXPECT_EQ(report(i).compare(0, rest.size(), rest), 0) << "the file ends in \"" << rest << "\"";

        // The next process: its header and first report start the file, whatever the last
        // one left there.
        const ChildRun next = runChild(kChild, "2000", directory, directory / "work");
        ASSERT_NE(next.status, 0) << "the child was not killed";
        const std::string after = readBytes(directory / "errors.txt");
        std::size_t start = 0;
        ASSERT_TRUE(consumeHeader(after, start, next, false));
        EXPECT_EQ(after.compare(start, report(0).size(), report(0)), 0);
    }
}

}  // namespace
}  // namespace hostkit::test
