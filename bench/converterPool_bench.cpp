// The converters of the code pages only iconv serves (GB18030, the EUC forms, ISO-2022),
// which rest in a process-wide pool between conversions: a code page whose converter rests
// there, against the same work where the process uses every one of them in turn, where a
// code page is first used after many unknown ones, and where sixteen threads convert at
// the same time.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>

#include "comparison.h"
#include "text/gstringUtil.h"

namespace hostkit::bench {
namespace {

const std::string kNarrow = "Converter pool, 40 bytes of plain ASCII.";
const std::wstring kWide(kNarrow.begin(), kNarrow.end());
static_assert(sizeof "Converter pool, 40 bytes of plain ASCII." - 1 == 40, "40 bytes");

// Every code page iconv serves, both directions: 20 converters in use at once.
constexpr std::uint32_t kManyCodePages[] = {50220, 50221, 50222, 50225, 50227, 50229, 51932, 51936, 51949, 54936};

// The process as the figures find it: 51932 and 54936 in use first, then 40 code pages
// nothing knows, each tried in both directions; 51949 is first used after them.
const bool kPrepared = [] {
    for (const std::uint32_t codePage : {51932U, 54936U}) {
        (void)toWide(kNarrow, codePage);
        (void)toNarrow(kWide, codePage);
    }
    for (std::uint32_t codePage = 30000; codePage < 30040; ++codePage) {
        (void)toWide(kNarrow, codePage);
        (void)toNarrow(kWide, codePage);
    }
    return true;
}();

// Skips the benchmark unless each code page converts the text both ways.
bool converts(benchmark::State& state, std::initializer_list<std::uint32_t> codePages) {
    for (const std::uint32_t codePage : codePages) {
        if (toWide(kNarrow, codePage).size() != kNarrow.size() || toNarrow(kWide, codePage).size() < kWide.size()) {
            state.SkipWithError(("code page " + std::to_string(codePage) + " does not convert").c_str());
            return false;
        }
    }
    return true;
}

void pooled51932(benchmark::State& state) {
    if (!converts(state, {51932U})) return;
    for (auto _ : state) benchmark::DoNotOptimize(toWide(kNarrow, 51932));
}
BENCHMARK(pooled51932)->Name("toWide/51932/40 bytes");

void firstUsedAfterUnknowns(benchmark::State& state) {
    if (!converts(state, {51949U})) return;
    for (auto _ : state) benchmark::DoNotOptimize(toWide(kNarrow, 51949));
}
BENCHMARK(firstUsedAfterUnknowns)->Name("toWide/51949 first used after 40 unknown code pages/40 bytes");

// A code page nothing knows, asked for again and again.
void unknownCodePage(benchmark::State& state) {
    if (!toWide(kNarrow, 30001).empty()) state.SkipWithError("code page 30001 converts");
    for (auto _ : state) benchmark::DoNotOptimize(toWide(kNarrow, 30001));
}
BENCHMARK(unknownCodePage)->Name("toWide/unknown code page/40 bytes");

void oneCodePage(benchmark::State& state) {
    if (!converts(state, {54936U})) return;
    for (auto _ : state) {
        benchmark::DoNotOptimize(toWide(kNarrow, 54936));
        benchmark::DoNotOptimize(toNarrow(kWide, 54936));
    }
}
BENCHMARK(oneCodePage)->Name("toWide+toNarrow/54936/40 units");

void manyCodePagesInTurn(benchmark::State& state) {
    for (const std::uint32_t codePage : kManyCodePages) {
        if (!converts(state, {codePage})) return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const std::uint32_t codePage = kManyCodePages[next];
        next = next + 1 == std::size(kManyCodePages) ? 0 : next + 1;
        benchmark::DoNotOptimize(toWide(kNarrow, codePage));
        benchmark::DoNotOptimize(toNarrow(kWide, codePage));
    }
}
BENCHMARK(manyCodePagesInTurn)->Name("toWide+toNarrow/10 code pages in turn/40 units");

// 51932, 54936 and 51949 in turn, both ways, on each thread.
void doubleByteCodePages(benchmark::State& state) {
    constexpr std::uint32_t kCodePages[] = {51932, 54936, 51949};
    if (state.thread_index() == 0 && !converts(state, {51932U, 54936U, 51949U})) return;
    std::size_t next = static_cast<std::size_t>(state.thread_index()) % std::size(kCodePages);
    for (auto _ : state) {
        const std::uint32_t codePage = kCodePages[next];
        next = next + 1 == std::size(kCodePages) ? 0 : next + 1;
        benchmark::DoNotOptimize(toWide(kNarrow, codePage));
        benchmark::DoNotOptimize(toNarrow(kWide, codePage));
    }
}
BENCHMARK(doubleByteCodePages)
    ->Name("toWide+toNarrow/51932,54936,51949/40 units")
    ->Threads(1)
    ->Threads(16)
    ->UseRealTime();

const bool kRows =
    compare("toWide, 51949 first used after 40 unknown code pages, vs 51932 in the pool",
            "toWide/51949 first used after 40 unknown code pages/40 bytes", "toWide/51932/40 bytes", 1.5) &&
    compare("toWide, a code page nothing knows, vs 51932 in the pool", "toWide/unknown code page/40 bytes",
            "toWide/51932/40 bytes", 1.5) &&
    compare("toWide+toNarrow, 10 code pages in turn (20 converters), vs one code page",
            "toWide+toNarrow/10 code pages in turn/40 units", "toWide+toNarrow/54936/40 units", 3.0) &&
    compare("toWide+toNarrow, 51932/54936/51949 on 16 threads, vs on one (wall time per call)",
            "toWide+toNarrow/51932,54936,51949/40 units/real_time/threads:16",
            "toWide+toNarrow/51932,54936,51949/40 units/real_time/threads:1", 1.0);

}  // namespace
}  // namespace hostkit::bench
