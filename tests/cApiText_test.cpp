#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hostkit/hostkit.h"

namespace {

TEST(CApiText, WholeLengthIsAnsweredAndTheBufferTruncatedWithATerminator) {
    const char text[] = "h\xE9llo";  // U+00E9 in 1252
    // capacity 0 with no buffer: only the length
    EXPECT_EQ(hostkit_to_wide(text, 5, 1252, nullptr, 0), 5U);

    const struct {
        std::size_t capacity;
        std::vector<std::uint16_t> expected;  // the buffer afterwards, up to capacity
    } cases[] = {
        {1, {0}},
        {3, {'h', 0xE9, 0}},
        {5, {'h', 0xE9, 'l', 'l', 0}},
        {6, {'h', 0xE9, 'l', 'l', 'o', 0}},
        {8, {'h', 0xE9, 'l', 'l', 'o', 0, 0x7777, 0x7777}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint16_t> out(c.capacity, 0x7777);
        EXPECT_EQ(hostkit_to_wide(text, 5, 1252, out.data(), c.capacity), 5U) << "capacity " << c.capacity;
        EXPECT_EQ(out, c.expected) << "capacity " << c.capacity;
    }
}

TEST(CApiText, NarrowsWithTheSameConventions) {
    const std::uint16_t text[] = {'a', 0xE9, 0x20AC};  // a, U+00E9, U+20AC EURO SIGN
    EXPECT_EQ(hostkit_to_narrow(text, 3, 65001, nullptr, 0), 6U);
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(hostkit_to_narrow(text, 3, 1252, out, sizeof out), 3U);
    EXPECT_EQ(std::string(out), "a\xE9\x80");
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(hostkit_to_narrow(text, 3, 65001, small, sizeof small), 6U);
    EXPECT_EQ(std::string(small), "a\xC3");
}

TEST(CApiText, LengthIsHonouredAndNullTextIsEmpty) {
    EXPECT_EQ(hostkit_to_wide("abcdef", 2, 1252, nullptr, 0), 2U);
    EXPECT_EQ(hostkit_to_wide(nullptr, 0, 1252, nullptr, 0), 0U);
    EXPECT_EQ(hostkit_to_narrow(nullptr, 0, 1252, nullptr, 0), 0U);
    std::uint16_t out[2] = {0x7777, 0x7777};
    EXPECT_EQ(hostkit_to_wide("abc", 3, 12345, out, 2), 0U);  // unknown code page
    EXPECT_EQ(out[0], 0);
}

}  // namespace
