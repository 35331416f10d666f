// The pool of iconv converters behind the POSIX code pages, seen through the conversions'
// results and through their calls of iconv_open, which this executable counts: its own
// iconv_open comes before the C library's and hands every call on to it.
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "text/gstringUtil.h"
#include "textLiterals.h"

namespace {

std::atomic<int> gOpens{0};

}  // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
    using Open = iconv_t (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    ++gOpens;
    return real(to, from);
}

namespace hostkit {
namespace {

using test::bytes;
using test::units;

// U+D55C U+AE00 (hangul "han geul") in 949.
const std::string kKorean = bytes({0xC7, 0xD1, 0xB1, 0xDB});
const std::wstring kKoreanUnits = units({0xD55C, 0xAE00});

// Holds every file descriptor the process may still open, under a low limit, until
// it is released: the state in which iconv cannot load a module.
class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit low = saved;
        if (low.rlim_cur > 256) low.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
        exhausted = errno == EMFILE;
    }
    ~DescriptorsExhausted() { release(); }
    DescriptorsExhausted(const DescriptorsExhausted&) = delete;
    DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

    void release() {
        for (const int fd : held) close(fd);
        held.clear();
        setrlimit(RLIMIT_NOFILE, &saved);
    }

    bool exhausted = false;

private:
    rlimit saved{};
    std::vector<int> held;
};

// A code page first used while the process has no file descriptor left fails then (iconv
// cannot load its module), and converts as soon as descriptors are free again. (iconv
// reads its list of conversions on its first use in a process, and a list it could not
// read stays empty: that first use must come before.)
TEST(IconvPool, AFailureToOpenForWantOfDescriptorsLastsNoLongerThanItsCause) {
    ASSERT_EQ(toWide(bytes({0xD6, 0xD0}), 936), units({0x4E2D}));  // hanzi "zhong"
    DescriptorsExhausted descriptors;
    ASSERT_TRUE(descriptors.exhausted);
    const std::wstring during = toWide(kKorean, 949);
    const std::string narrowedDuring = toNarrow(kKoreanUnits, 949);
    descriptors.release();
    if (!during.empty() || !narrowedDuring.empty()) {
        GTEST_SKIP() << "iconv had the module for 949 loaded already";
    }
    EXPECT_EQ(toWide(kKorean, 949), kKoreanUnits);
    EXPECT_EQ(toNarrow(kKoreanUnits, 949), kKorean);
}

// Single-byte code pages the C library's iconv knows: with both directions, 102
// converters, more than a pool of a few dozen holds.
constexpr std::uint32_t kManyCodePages[] = {
    437,  737,  775,  850,  852,  855,  857,  858,  860,  861,  862,  863,  864,  865,  866,  869,  874,
    1125, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 273,  278,  280,  284,  285,  297,  500,  870,
    871,  875,  1026, 1047, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1149, 1153, 1154, 1155};

// Each code page both ways, each answer checked; how many converters that opened.
int opensForARoundThrough(const std::vector<std::uint32_t>& codePages) {
    const int before = gOpens.load();
    for (const std::uint32_t codePage : codePages) {
        EXPECT_EQ(toWide("abc", codePage).size(), 3U) << codePage;
        EXPECT_EQ(toNarrow(L"abc", codePage).size(), 3U) << codePage;
    }
    return gOpens.load() - before;
}

// Every converter in use keeps resting in the pool, however many the process uses, and
// code pages iconv does not know take no room from them, before or between them.
TEST(IconvPool, EveryConverterInUseIsOpenedOnce) {
    std::vector<std::uint32_t> unknown;
    for (std::uint32_t codePage = 20000; codePage < 20100; ++codePage) unknown.push_back(codePage);
    for (const std::uint32_t codePage : unknown) {
        EXPECT_EQ(toWide("abc", codePage), L"") << codePage;
        EXPECT_EQ(toNarrow(L"abc", codePage), "") << codePage;
    }
    const std::vector<std::uint32_t> known(std::begin(kManyCodePages), std::end(kManyCodePages));
    EXPECT_LE(opensForARoundThrough(known), 2 * static_cast<int>(known.size()));
    for (const std::uint32_t codePage : unknown) EXPECT_EQ(toWide("abc", codePage), L"") << codePage;
    EXPECT_EQ(opensForARoundThrough(known), 0);
    EXPECT_EQ(opensForARoundThrough(known), 0);
}

// Threads converting at the same time open a converter only where none of its kind is
// free: at most one for each thread and kind, however many conversions they make, also
// in a process that uses many other converters besides.
TEST(IconvPool, ThreadsConvertingAtOnceOpenAtMostOneConverterEachForEveryKind) {
    (void)opensForARoundThrough(std::vector<std::uint32_t>(std::begin(kManyCodePages), std::end(kManyCodePages)));
    const struct {
        std::uint32_t codePage;
        std::string narrow;
        std::wstring wide;
    } texts[] = {
        {932, bytes({0x82, 0xA0, 0x83, 0x41}), units({0x3042, 0x30A2})},  // U+3042 HIRAGANA A, U+30A2 KATAKANA A
        {936, bytes({0xD6, 0xD0, 0xCE, 0xC4}), units({0x4E2D, 0x6587})},  // hanzi "zhong wen"
        {949, kKorean, kKoreanUnits},
    };
    constexpr int kThreads = 8;
    const int before = gOpens.load();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 500; ++round) {
                for (const auto& text : texts) {
                    if (toWide(text.narrow, text.codePage) != text.wide) ++wrong;
                    if (toNarrow(text.wide, text.codePage) != text.narrow) ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(gOpens.load() - before, kThreads * 2 * static_cast<int>(std::size(texts)));
}

}  // namespace
}  // namespace hostkit
