// The pool of iconv converters behind the POSIX code pages, seen through the conversions'
// results and through their calls of iconv_open and iconv_close, which this executable
// counts: its own come before the C library's and hand every call on to them.
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posixIconvPoolTestSeams.h"
#include "text/gstringUtil.h"
#include "textLiterals.h"

namespace {

std::atomic<int> gOpens{0};
std::atomic<int> gOpenDescriptors{0};  // opened and not closed yet

}  // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
    using Open = iconv_t (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    ++gOpens;
    const iconv_t descriptor = real(to, from);
    if (descriptor != reinterpret_cast<iconv_t>(-1)) ++gOpenDescriptors;
    return descriptor;
}

extern "C" int iconv_close(iconv_t descriptor) {
    using Close = int (*)(iconv_t);
    static const auto real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "iconv_close"));
    --gOpenDescriptors;
    return real(descriptor);
}

namespace hostkit {
namespace {

using test::bytes;
using test::units;

// U+4E2D U+6587 (hanzi "zhong wen") in GB18030, which no table covers.
const std::string kChinese = bytes({0xD6, 0xD0, 0xCE, 0xC4});
const std::wstring kChineseUnits = units({0x4E2D, 0x6587});

// Sets the limit of file descriptors to those already open, until it is released: the
// state in which iconv can neither read its list of conversions nor load a module.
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

// The first conversions of a process, made under RLIMIT_NOFILE 3, lose no
// code page for good: those of a table convert even then, and one only iconv knows
// converts as soon as descriptors are free again (glibc reads its list of conversions
// once, on the first open of a process, and keeps an empty list it could not read).
TEST(IconvPool, AProcessWithoutDescriptorsAtItsFirstConversionLosesNoCodePage) {
    ASSERT_EQ(gOpens.load(), 0) << "this test needs a process that has not used iconv yet";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        rlimit saved{};
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit three = saved;
        three.rlim_cur = 3;  // standard input, output and error, nothing more
        if (setrlimit(RLIMIT_NOFILE, &three) != 0 || open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0) _exit(100);
        // U+D55C U+AE00 (hangul "han geul") in 949, a table
        if (toWide(bytes({0xC7, 0xD1, 0xB1, 0xDB}), 949) != units({0xD55C, 0xAE00})) failures |= 1;
        (void)toWide(kChinese, 54936);
        (void)toNarrow(kChineseUnits, 54936);
        setrlimit(RLIMIT_NOFILE, &saved);
        if (toWide(kChinese, 54936) != kChineseUnits) failures |= 2;
        if (toNarrow(kChineseUnits, 54936) != kChinese) failures |= 4;
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "the child could not be held to three descriptors";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the table failed, 2/4: GB18030 lost for good";
}

// A code page first used while the process has no file descriptor left fails then (iconv
// cannot load its module), and converts as soon as descriptors are free again.
TEST(IconvPool, AFailureToOpenForWantOfDescriptorsLastsNoLongerThanItsCause) {
    ASSERT_EQ(toWide(bytes({0x61}), 51949), L"a");  // EUC-KR: glibc's list is read
    DescriptorsExhausted descriptors;
    ASSERT_TRUE(descriptors.exhausted);
    const std::wstring during = toWide(kChinese, 54936);
    const std::string narrowedDuring = toNarrow(kChineseUnits, 54936);
    descriptors.release();
    if (!during.empty() || !narrowedDuring.empty()) {
        GTEST_SKIP() << "iconv had the module for GB18030 loaded already";
    }
    EXPECT_EQ(toWide(kChinese, 54936), kChineseUnits);
    EXPECT_EQ(toNarrow(kChineseUnits, 54936), kChinese);
}

// Every code page only iconv converts.
constexpr std::uint32_t kManyCodePages[] = {50220, 50221, 50222, 50225, 50227, 50229, 51932, 51936, 51949, 54936};

// Each code page both ways, each answer checked; how many converters that opened.
int opensForARoundThrough(const std::vector<std::uint32_t>& codePages) {
    const int before = gOpens.load();
    for (const std::uint32_t codePage : codePages) {
        EXPECT_EQ(toWide("abc", codePage), L"abc") << codePage;
        EXPECT_NE(toNarrow(L"abc", codePage).find("abc"), std::string::npos)
            << codePage;  // ISO-2022-KR: a header first
    }
    return gOpens.load() - before;
}

// Every converter in use keeps resting in the pool, however many the process uses, and
// code pages iconv does not know take no room from them, before or between them.
TEST(IconvPool, EveryConverterInUseIsOpenedOnce) {
    std::vector<std::uint32_t> unknown;
    for (std::uint32_t codePage = 30000; codePage < 30100; ++codePage) unknown.push_back(codePage);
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
        {51932, bytes({0xA4, 0xA2, 0xA5, 0xA2}), units({0x3042, 0x30A2})},  // U+3042 HIRAGANA A, U+30A2 KATAKANA A
        {54936, kChinese, kChineseUnits},
        {51949, bytes({0xC7, 0xD1, 0xB1, 0xDB}), units({0xD55C, 0xAE00})},  // hangul "han geul"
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

// The pool closing (at exit, on another thread) between a give-back's finding it open and
// its putting the descriptor into a slot: the descriptor is closed all the same rather
// than left resting where no sweep comes again. A child process closes its pool, so this
// process keeps its own open; the seam closes it at exactly that point.
TEST(IconvPool, AConverterGivenBackAsThePoolClosesIsClosedAllTheSame) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::iconvGiveBackPauseForTesting() = [] {
            platform::iconvGiveBackPauseForTesting() = nullptr;
            platform::closeIconvPoolForTesting();
        };
        int failures = 0;
        if (toWide(kChinese, 54936) != kChineseUnits) failures |= 1;
        if (platform::iconvGiveBackPauseForTesting() != nullptr) failures |= 2;
        if (gOpenDescriptors.load() != 0) failures |= 4;
        // From then on a conversion opens and closes a converter of its own.
        if (toNarrow(kChineseUnits, 54936) != kChinese) failures |= 8;
        if (gOpenDescriptors.load() != 0) failures |= 16;
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1/8: a wrong conversion, 2: no give-back reached the seam, "
                                         "4: the converter given back stays open, 16: one of a closed pool stays open";
}

}  // namespace
}  // namespace hostkit
