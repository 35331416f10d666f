// What the log file tests share: a directory per test, the child programs that write a
// log and end, and the check of a log header.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace hostkit::test {

namespace fs = std::filesystem;

// An empty directory of the running test's own, under the current directory.
fs::path freshDirectory();

// The whole file, byte for byte; empty when there is none.
std::string readBytes(const fs::path& file);
void writeBytes(const fs::path& file, const std::string& bytes);

// The log file's path as the library spells it for a temporary directory given without
// a trailing separator.
std::string logPathIn(const fs::path& temporaryDirectory);

// Checks that output is exactly the line a child prints when it cannot open the log
// file in temporaryDirectory (the path as logPathIn spells it), with its line end.
::testing::AssertionResult printsUnableToOpen(const std::string& output, const fs::path& temporaryDirectory);

// The lines of a child's standard output, whatever line ends its runtime writes.
std::vector<std::string> outputLines(const std::string& output);

// Checks what logHostChild's "wide-path" scenarios print of hostkit_log_path_w: the whole
// length, a buffer of 6 (five units and the terminator) and the whole path, in hex units.
::testing::AssertionResult printsWidePath(const std::string& output, const std::u16string& path);

// ASCII text as UTF-16 units.
std::u16string asciiUnits(const std::string& text);

struct ChildRun {
    int status = -1;                // 0 when the child ended normally with 0
    std::string output;             // its standard output
    std::string dates[2];           // the local date "MM/DD/YY" before and after the run
    std::string times[2];           // the local time "HH:MM:SS" before and after the run
    bool endedByTimeLimit = false;  // runChildWithin ended it
};

// Runs PROGRAM SCENARIO TEMPORARY WORKING, a program of the tests next to the test
// executable; its standard output goes to a file beside the working directory. A
// launcher (a command and its arguments, e.g. "timeout 20") runs the program when given.
ChildRun runChild(const std::string& program, const std::string& scenario, const fs::path& temporary,
                  const fs::path& working, const std::string& launcher = std::string());

#ifdef _WIN32
// runChild with a time limit: a child still running after limitSeconds is ended, with
// every process it started, and the run says so. Wine can leave a process that ends while
// its threads are inside the system's calls waiting for ever in its own end, on a lock
// of wine's that a thread it ended held; Windows ends such a process.
ChildRun runChildWithin(const std::string& program, const std::string& scenario, const fs::path& temporary,
                        const fs::path& working, unsigned limitSeconds);
#endif

// Checks the header of a log file at offset, written during run, and moves offset past
// it. The words are the header's untranslated ones unless given.
::testing::AssertionResult consumeHeader(const std::string& bytes, std::size_t& offset, const ChildRun& run,
                                         bool recreated,
                                         const std::string& dateWord = "Date:", const std::string& timeWord = " Time:");

}  // namespace hostkit::test
