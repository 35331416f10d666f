// One report to the error log against what it puts on disk written by hand: two
// fwrite + fflush pairs of the same bytes on a file of its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchRunDirectory.h"
#include "comparison.h"
#include "log/logStream.h"

namespace hostkit::bench {
namespace {

// 41 bytes, as a typical report.
constexpr char kText[] = "cannot read the settings: 1234 bytes lost";
static_assert(sizeof kText - 1 == 41, "41 bytes");

void logReport(benchmark::State& state) {
    runDirectory();
    errorLog();  // creates the log and writes its header, outside the timing
    for (auto _ : state) *errorLog() << kText << endLine;
}
BENCHMARK(logReport)->Name("errorLog() << text << endLine");

void twoFlushedWrites(benchmark::State& state) {
    std::FILE* file = std::fopen((runDirectory() / "anchor.txt").c_str(), "wb");
    if (file == nullptr) {
        state.SkipWithError("cannot open the anchor's file");
        return;
    }
    for (auto _ : state) {
        std::fwrite(kText, 1, sizeof kText - 1, file);
        std::fflush(file);
        std::fwrite("\r\n", 1, 2, file);
        std::fflush(file);
    }
    std::fclose(file);
}
BENCHMARK(twoFlushedWrites)->Name("fwrite+fflush twice");

const bool kLogRows = compare("one log report of 41 bytes vs two fwrite+fflush pairs of the same bytes",
                              "errorLog() << text << endLine", "fwrite+fflush twice", 1.2);

}  // namespace
}  // namespace hostkit::bench
