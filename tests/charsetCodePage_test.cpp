/*
 * Checks the two steps from a catalogue's header entry to a code page: finding the charset name,
 * then turning that name into a number. Each test walks a table of cases and prints the failing
 * input, going on to the remaining rows.
 */
#include "charsetCodePage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The rows vary the field's place, the parameter's case and what ends the value: a newline, a
// semicolon or the end of the text. No charset gives an empty string, which the next test maps to
// no code page.
TEST(CharsetCodePage, HeaderCharsetIsTheValueOfItsContentTypeField) {
    const struct {
        const char* header;
        const char* charset;
    } cases[] = {
        {"Project-Id-Version: x\nContent-Type: text/plain; charset=CP1252\nLanguage: en\n", "CP1252"},
        {"Content-Type: text/plain; CHARSET=utf-8; format=flowed\n", "utf-8"},
        {"Content-Type: text/plain; charset=UTF-8", "UTF-8"},
        {"Content-Type: text/plain\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(hostkit::charsetOfHeaderEntry(c.header), c.charset) << c.header;
}

TEST(CharsetCodePage, NamesGiveTheWindowsCodePage) {
    // Case and punctuation may vary, and several names may share a page, as GBK and GB2312 do.
    const struct {
        const char* charset;
        std::optional<std::uint32_t> codePage;
    } cases[] = {
        {"CP1252", 1252},
        {"windows-1252", 1252},
        {"cp_1252", 1252},
        {"UTF-8", 65001},
        {"utf8", 65001},
        {"SHIFT_JIS", 932},
        {"CP932", 932},
        {"GBK", 936},
        {"GB2312", 936},
        {"EUC-KR", 949},
        {"CP949", 949},
        {"ISO-8859-1", 28591},
        {"ISO-8859-15", 28605},
        {"ASCII", 20127},
        {"CHARSET", std::nullopt},
        {"CP", std::nullopt},
        {"CP12x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(hostkit::codePageOfCharset(c.charset), c.codePage) << c.charset;
}

}  // namespace
