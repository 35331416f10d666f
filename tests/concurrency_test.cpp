// Eight threads at once on everything the library shares between threads: they make
// their first use of the error log at the same moment, then translate on a loaded
// catalogue, convert in 1252, 932 and 65001 and write to the log, round after round.
// Every answer must be right, the log must have exactly one header, and every line that
// went out in a single write must arrive whole. Under ThreadSanitizer this is also the
// race check of the translator, the converters and the log's creation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "catalogTestSupport.h"
#include "localisation/translator.h"
#include "log/logStream.h"
#include "logTestSupport.h"
#include "testEnvironment.h"
#include "text/gstringUtil.h"

namespace hostkit::test {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 40;

// Narrow text of 1252 whose bytes stand for themselves in Unicode (ASCII, and 0xA0 up),
// widened the long way round.
std::wstring latinUnits(const std::string& text) {
    std::wstring wide;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte < 0x80 || byte >= 0xA0) << "not a Latin-1 byte: " << unsigned{byte};
        wide.push_back(static_cast<wchar_t>(byte));
    }
    return wide;
}

struct Translation {
    std::string key;
    std::wstring expected;
};

// Every key of en.mo with its translation, and keys it lacks, which come back as they are.
std::vector<Translation> translations() {
    std::vector<Translation> all;
    for (const Message& message : enMessages()) {
        const std::string shown = message.translation.substr(0, message.translation.find('\0'));
        all.push_back({message.key, latinUnits(shown)});
    }
    for (const std::string& miss : enMisses()) {
        // Untranslated keys are widened in the system's ANSI code page: printable ASCII
        // only, which every ANSI code page shares.
        bool printable = true;
        for (const char c : miss) printable = printable && c >= 0x20 && c < 0x7F;
        if (printable) all.push_back({miss, latinUnits(miss)});
    }
    return all;
}

struct Conversion {
    std::uint32_t codePage;
    std::string narrow;
    std::wstring wide;
    std::string narrowedBack;  // toNarrow of wide
};

const Conversion kConversions[] = {
    // "Größe € –": U+00F6, U+00DF, U+20AC EURO SIGN, U+2013 EN DASH
    {1252, bytes({0x47, 0x72, 0xF6, 0xDF, 0x65, 0x20, 0x80, 0x20, 0x96}),
     units({0x47, 0x72, 0xF6, 0xDF, 0x65, 0x20, 0x20AC, 0x20, 0x2013}),
     bytes({0x47, 0x72, 0xF6, 0xDF, 0x65, 0x20, 0x80, 0x20, 0x96})},
    // U+3042 HIRAGANA LETTER A, U+30A2 KATAKANA LETTER A, U+6F22, U+FF71 HALFWIDTH KATAKANA A
    {932, bytes({0x82, 0xA0, 0x83, 0x41, 0x8A, 0xBF, 0xB1}), units({0x3042, 0x30A2, 0x6F22, 0xFF71}),
     bytes({0x82, 0xA0, 0x83, 0x41, 0x8A, 0xBF, 0xB1})},
    // U+00E9, U+20AC and U+1F600 GRINNING FACE (a surrogate pair, narrowed unit by unit)
    {65001, bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}), units({0xE9, 0x20AC, 0xD83D, 0xDE00}),
     bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
};

std::string lineOf(int thread, int round) {
    return "thread " + std::to_string(thread) + " round " + std::to_string(round) + " of the concurrency test";
}

std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));  // a torn last line shows as such
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(Concurrency, TranslationsConversionsAndTheFirstLogUseAtOnceAreAllRight) {
    const fs::path temporary = freshDirectory();
    useTemporaryDirectory(temporary.string());
    ASSERT_TRUE(processTranslator().selectCatalog(catalogPath("en.mo")));
    const std::vector<Translation> cases = translations();
    ASSERT_GT(cases.size(), 100U);

    std::atomic<int> waiting{kThreads};
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &waiting, &wrong, &cases] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            // The first use of the log, by every thread at once: one write, one line.
            *errorLog() << (lineOf(t, 0) + "\n");
            for (int round = 1; round <= kRounds; ++round) {
                // Each thread walks the keys from its own starting point.
                for (std::size_t i = 0; i < cases.size(); ++i) {
                    const Translation& c = cases[(i + static_cast<std::size_t>(t) * 17) % cases.size()];
                    if (translate(c.key.c_str()) != c.expected) ++wrong[t];
                }
                for (const Conversion& c : kConversions) {
                    if (toWide(c.narrow, c.codePage) != c.wide) ++wrong[t];
                    if (toNarrow(c.wide, c.codePage) != c.narrowedBack) ++wrong[t];
                }
                *errorLog() << (lineOf(t, round) + "\n");
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "wrong answers on thread " << t;

    // The log is still open and everything in it flushed.
    const std::vector<std::string> lines = linesOf(readBytes(temporary / "errors.txt"));
    ASSERT_GE(lines.size(), 2U);
    // One header: its words translated, as the catalogue was loaded before the log
    // was first used, and its lines together at the top.
    EXPECT_EQ(lines[0].rfind("Date (en):", 0), 0U) << lines[0];
    EXPECT_NE(lines[0].find(" Time (en):"), std::string::npos) << lines[0];
    const std::string separator(75, '-');
    std::size_t headerLines = 0;
    for (std::size_t i = 0; i < lines.size() && headerLines == 0; ++i) {
        if (lines[i] == separator) headerLines = i + 1;
    }
    ASSERT_GT(headerLines, 0U) << "no separator line";
    ASSERT_LE(headerLines, 3U) << "the header is interrupted";

    std::map<std::string, int> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int round = 0; round <= kRounds; ++round) expected[lineOf(t, round)] = 0;
    }
    int separators = 0;
    int headers = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == separator) ++separators;
        if (lines[i].rfind("Date", 0) == 0) ++headers;
        if (i < headerLines) continue;
        const auto found = expected.find(lines[i]);
        if (found == expected.end()) {
            ADD_FAILURE() << "line " << i << " is no line that was written: \"" << lines[i] << "\"";
        } else {
            ++found->second;
        }
    }
    EXPECT_EQ(separators, 1);
    EXPECT_EQ(headers, 1);
    for (const auto& [line, count] : expected) EXPECT_EQ(count, 1) << "\"" << line << "\"";
}

}  // namespace
}  // namespace hostkit::test
