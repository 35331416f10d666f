#include <gtest/gtest.h>

#include <cstdint>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "hostkit/hostkit.h"
#include "platform/platform.h"
#include "platform/platformTestSeams.h"

namespace {

TEST(CApiText, WholeLengthIsAnsweredAndTheBufferTruncatedWithATerminator) {
    const char text[] = "h\xE9llo";  // U+00E9 in 1252
    // capacity 0, with no buffer or with one: only the length, nothing written
    EXPECT_EQ(hostkit_to_wide(text, 5, 1252, nullptr, 0), 5U);
    std::uint16_t untouched = 0x7777;
    EXPECT_EQ(hostkit_to_wide(text, 5, 1252, &untouched, 0), 5U);
    EXPECT_EQ(untouched, 0x7777);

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

// A length no buffer can have is refused before anything is computed from it.
TEST(CApiText, LengthsNoBufferCanHaveAnswerZero) {
    const std::uint16_t units[] = {'a', 'b'};
    for (std::size_t length : {SIZE_MAX, SIZE_MAX / 2, std::size_t{1} << (sizeof(std::size_t) * 8 - 2)}) {
        for (std::uint32_t codePage : {1252U, 65001U}) {
            char narrow[4] = {'x', 'x', 'x', 'x'};
            EXPECT_EQ(hostkit_to_narrow(units, length, codePage, narrow, sizeof narrow), 0U) << length;
            EXPECT_EQ(narrow[0], 0);
        }
    }
    for (std::size_t length : {SIZE_MAX, SIZE_MAX / 2 + 1}) {
        std::uint16_t wide[4] = {0x7777, 0x7777, 0x7777, 0x7777};
        EXPECT_EQ(hostkit_to_wide("ab", length, 1252, wide, 4), 0U) << length;
        EXPECT_EQ(wide[0], 0);
    }
}

// An exception inside (here the platform running out of memory) answers 0 and leaves
// just the terminator; it never reaches the caller.
class CApiTextFailing : public testing::Test {
protected:
    void TearDown() override { hostkit::platform::convertersForTesting() = hostkit::platform::systemConverters(); }
};

TEST_F(CApiTextFailing, ExceptionsInsideAnswerZeroAndLeaveOnlyTheTerminator) {
    hostkit::platform::convertersForTesting().multiByteToWide = [](std::uint32_t, const char*, wchar_t*, int,
                                                                   hostkit::platform::ConversionError*) -> int {
        throw std::bad_alloc();
    };
    hostkit::platform::convertersForTesting().wideToMultiByte = [](std::uint32_t, const wchar_t*, char*, int,
                                                                   hostkit::platform::ConversionError*) -> int {
        throw std::bad_alloc();
    };
    std::uint16_t wide[4] = {0x7777, 0x7777, 0x7777, 0x7777};
    EXPECT_EQ(hostkit_to_wide("abc", 3, 1252, wide, 4), 0U);
    EXPECT_EQ(wide[0], 0);
    EXPECT_EQ(wide[1], 0x7777);
    const std::uint16_t text[] = {'a', 'b', 'c'};
    char narrow[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(hostkit_to_narrow(text, 3, 1252, narrow, 4), 0U);
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_EQ(narrow[1], 'x');
}

}  // namespace
