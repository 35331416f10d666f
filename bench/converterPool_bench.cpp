// The converters of the iconv code pages, which rest in a process-wide pool between
// conversions: a code page whose converter rests there, against the same work where the
// process uses more converters than the pool holds at once, where a code page is first
// used after many unknown ones, and where sixteen threads convert at the same time.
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

// Single-byte code pages the C library's iconv knows, 1252 (our own code) aside: with
// both directions, 102 converters in use at once, many more than the pool's slots.
constexpr std::uint32_t kManyCodePages[] = {
    437,  737,  775,  850,  852,  855,  857,  858,  860,  861,  862,  863,  864,  865,  866,  869,  874,
    1125, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 273,  278,  280,  284,  285,  297,  500,  870,
    871,  875,  1026, 1047, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1149, 1153, 1154, 1155};

// The process as the figures find it: 932 and 936 in use first, then 40 code pages iconv
// does not know, each tried in both directions; 949 is first used after them.
const bool kPrepared = [] {
    for (const std::uint32_t codePage : {932U, 936U}) {
        (void)toWide(kNarrow, codePage);
        (void)toNarrow(kWide, codePage);
    }
    for (std::uint32_t codePage = 20000; codePage < 20040; ++codePage) {
        (void)toWide(kNarrow, codePage);
        (void)toNarrow(kWide, codePage);
    }
    return true;
}();

// Skips the benchmark unless each code page converts the text both ways.
bool converts(benchmark::State& state, std::initializer_list<std::uint32_t> codePages) {
    for (const std::uint32_t codePage : codePages) {
        if (toWide(kNarrow, codePage).size() != kNarrow.size() || toNarrow(kWide, codePage).size() != kWide.size()) {
            state.SkipWithError(("code page " + std::to_string(codePage) + " does not convert").c_str());
            return false;
        }
    }
    return true;
}

void pooled932(benchmark::State& state) {
    if (!converts(state, {932U})) return;
    for (auto _ : state) benchmark::DoNotOptimize(toWide(kNarrow, 932));
}
BENCHMARK(pooled932)->Name("toWide/932/40 bytes");

void firstUsedAfterUnknowns(benchmark::State& state) {
    if (!converts(state, {949U})) return;
    for (auto _ : state) benchmark::DoNotOptimize(toWide(kNarrow, 949));
}
BENCHMARK(firstUsedAfterUnknowns)->Name("toWide/949 first used after 40 unknown code pages/40 bytes");

// A code page iconv does not know, asked for again and again.
void unknownCodePage(benchmark::State& state) {
    if (!toWide(kNarrow, 20001).empty()) state.SkipWithError("code page 20001 converts");
    for (auto _ : state) benchmark::DoNotOptimize(toWide(kNarrow, 20001));
}
BENCHMARK(unknownCodePage)->Name("toWide/unknown code page/40 bytes");

void oneSingleByteCodePage(benchmark::State& state) {
    if (!converts(state, {850U})) return;
    for (auto _ : state) {
        benchmark::DoNotOptimize(toWide(kNarrow, 850));
        benchmark::DoNotOptimize(toNarrow(kWide, 850));
    }
}
BENCHMARK(oneSingleByteCodePage)->Name("toWide+toNarrow/850/40 units");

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
BENCHMARK(manyCodePagesInTurn)->Name("toWide+toNarrow/51 code pages in turn/40 units");

// 932, 936 and 949 in turn, both ways, on each thread.
void doubleByteCodePages(benchmark::State& state) {
    constexpr std::uint32_t kCodePages[] = {932, 936, 949};
    if (state.thread_index() == 0 && !converts(state, {932U, 936U, 949U})) return;
    std::size_t next = static_cast<std::size_t>(state.thread_index()) % std::size(kCodePages);
    for (auto _ : state) {
        const std::uint32_t codePage = kCodePages[next];
        next = next + 1 == std::size(kCodePages) ? 0 : next + 1;
        benchmark::DoNotOptimize(toWide(kNarrow, codePage));
        benchmark::DoNotOptimize(toNarrow(kWide, codePage));
    }
}
BENCHMARK(doubleByteCodePages)->Name("toWide+toNarrow/932,936,949/40 units")->Threads(1)->Threads(16)->UseRealTime();

const bool kRows =
    compare("toWide, 949 first used after 40 unknown code pages, vs 932 in the pool",
            "toWide/949 first used after 40 unknown code pages/40 bytes", "toWide/932/40 bytes", 1.5) &&
    compare("toWide, a code page iconv does not know, vs 932 in the pool", "toWide/unknown code page/40 bytes",
            "toWide/932/40 bytes", 1.5) &&
    compare("toWide+toNarrow, 51 code pages in turn (102 converters), vs one code page",
            "toWide+toNarrow/51 code pages in turn/40 units", "toWide+toNarrow/850/40 units", 3.0) &&
    compare("toWide+toNarrow, 932/936/949 on 16 threads, vs on one (wall time per call)",
            "toWide+toNarrow/932,936,949/40 units/real_time/threads:16",
            "toWide+toNarrow/932,936,949/40 units/real_time/threads:1", 1.0);

}  // namespace
}  // namespace hostkit::bench
