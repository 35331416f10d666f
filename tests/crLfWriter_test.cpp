// The log's line-end translation on its own: what the one write of a report receives, and
// what the result says when the system takes only part of it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/crLfWriter.h"

namespace hostkit::platform {
namespace {

struct CrLfCase {
    std::string text;
    bool onNewLine;
    std::string written;
};

std::string repeated(const std::string& piece, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i) whole += piece;
    return whole;
}

TEST(CrLfWriter, EveryLineEndBecomesCrLfInOneWriteOfTheWholeText) {
    const CrLfCase cases[] = {
        {"", false, ""},
        {"", true, "\r\n"},
        {"a", false, "a"},
        {"\n", false, "\r\n"},
        {"report\n", false, "report\r\n"},
        {"report\n", true, "\r\nreport\r\n"},
        {"\n\nab\n", false, "\r\n\r\nab\r\n"},
        {"a\nb", false, "a\r\nb"},
        // A carriage return of the text stays: only line feeds are translated.
        {"a\r\nb\r", false, "a\r\r\nb\r"},
        {std::string("a\0b\n", 4), false, std::string("a\0b\r\n", 5)},
        // Past the stack buffer, by the translation alone and by the text itself.
        {repeated("x\n", 400), false, repeated("x\r\n", 400)},
        {repeated("abcdefgh", 300) + "\n", true, "\r\n" + repeated("abcdefgh", 300) + "\r\n"},
    };
    for (const CrLfCase& test : cases) {
        std::string received;
        int calls = 0;
        const LogFileWrite result = writeWithCrLf(test.text.data(), test.text.size(), test.onNewLine,
                                                  [&](const char* bytes, std::size_t count) {
                                                      ++calls;
                                                      received.assign(bytes, count);
                                                      return count;
                                                  });
        const std::string shown = testing::PrintToString(test.text) + (test.onNewLine ? " on a new line" : "");
        EXPECT_EQ(received, test.written) << shown;
        EXPECT_EQ(calls, test.written.empty() ? 0 : 1) << shown;
        EXPECT_TRUE(result.complete) << shown;
        EXPECT_EQ(result.landed, test.written.size()) << shown;
        EXPECT_EQ(result.endsLine, !test.written.empty() && test.written.back() == '\n') << shown;
    }
}

// A short write: the result counts what landed, and whether that ends a line.
TEST(CrLfWriter, AShortWriteIsIncompleteAndEndsALineOnlyIfWhatLandedDoes) {
    const struct {
        std::size_t takes;
        bool endsLine;
    } cases[] = {{0, false}, {2, false}, {3, true}, {4, false}};
    for (const auto& test : cases) {
        const LogFileWrite result =
            writeWithCrLf("a\nbc\n", 5, false, [&](const char*, std::size_t) { return test.takes; });
        EXPECT_FALSE(result.complete) << test.takes;
        EXPECT_EQ(result.landed, test.takes);
        EXPECT_EQ(result.endsLine, test.endsLine) << test.takes;
    }
}

}  // namespace
}  // namespace hostkit::platform
