/*
 * Compares the complete result of jsonString, surrounding quotes included, with a literal for each
 * row of a table.
 */
#include "jsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonText, EscapesWhatJsonRequiresAndKeepsValidUtf8) {
    const struct {
        // Holds a std::string so that a text can contain a NUL: that row passes its length, 14,
        // where a bare literal would end after "nul".
        std::string text;
        // Each byte outside valid UTF-8 yields its own U+FFFD (EF BF BD), so the cut E2 82 expects
        // two.
        std::string json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"quote \" and \\", "\"quote \\\" and \\\\\""},
        {"line\nreturn\rtab\t", "\"line\\nreturn\\rtab\\t\""},
        {std::string("nul\0bell\x07 del\x7F", 14), "\"nul\\u0000bell\\u0007 del\\u007f\""},
        {"R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\"R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        // Bytes outside valid UTF-8: 1252's é, a cut sequence, an encoded surrogate, an overlong "/"
        {"R\xE9sum\xE9", "\"R\xEF\xBF\xBDsum\xEF\xBF\xBD\""},
        {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) EXPECT_EQ(hostkit::jsonString(c.text), c.json) << c.text;
}

}  // namespace
