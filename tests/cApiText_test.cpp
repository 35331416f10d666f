#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The caller's buffer may lie over its own text, in any arrangement: wherever out starts,
// before, at or inside the text, the answer and what is written are those of separate
// buffers, and nothing beyond the written part is touched.
template <typename Source, typename Out>
void expectOverlapGivesWhatSeparateBuffersGive(size_t (*convert)(const Source*, size_t, uint32_t, Out*, size_t),
                                               const std::vector<Source>& text, std::uint32_t codePage) {
    const std::size_t textBytes = text.size() * sizeof(Source);
    for (const std::size_t capacity : {std::size_t{1}, text.size() / 2, 4 * text.size() + 8}) {
        std::vector<Out> separate(capacity, static_cast<Out>(0x55));
        const std::size_t answer = convert(text.data(), text.size(), codePage, separate.data(), capacity);
        const std::size_t written = std::min(answer, capacity - 1) + 1;  // the terminator too
        const std::size_t outBytes = capacity * sizeof(Out);
        // The text in the middle of an arena with room for out on either side of it.
        std::vector<std::uint64_t> storage((outBytes + textBytes + outBytes) / 8 + 2);
        auto* const arena = reinterpret_cast<unsigned char*>(storage.data());
        const std::size_t textAt = (outBytes + 7) / 8 * 8;
        for (std::size_t outAt = textAt - outBytes + sizeof(Out); outAt < textAt + textBytes; outAt += sizeof(Out)) {
            SCOPED_TRACE(testing::Message() << "code page " << codePage << ", capacity " << capacity
                                            << ", out at text + " << static_cast<long>(outAt - textAt) << " bytes");
            std::fill(arena, arena + storage.size() * 8, static_cast<unsigned char>(0xA5));
            std::memcpy(arena + textAt, text.data(), textBytes);
            std::vector<unsigned char> expected(arena, arena + storage.size() * 8);
            std::memcpy(expected.data() + outAt, separate.data(), written * sizeof(Out));
            auto* const source = reinterpret_cast<const Source*>(arena + textAt);
            auto* const out = reinterpret_cast<Out*>(arena + outAt);
            EXPECT_EQ(convert(source, text.size(), codePage, out, capacity), answer);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), arena))
                << "other bytes than separate buffers give";
        }
    }
}

TEST(CApiText, OutputOverlappingTheTextGivesWhatSeparateBuffersGive) {
    // U+00F6, U+00DF, U+20AC, U+00E9 in 1252; U+3042 in 932; then bytes each code page
    // reads its own way, and the same with a NUL inside.
    const std::string mixed =
        "Gr\xF6\xDF"
        "e \x80 caf\xE9 \x82\xA0\x83\x41 \xC7\xD1\xB1\xDB \xC3\xA9\xE2\x82\xAC +x";
    const std::vector<std::vector<char>> narrowTexts = {
        std::vector<char>(mixed.begin(), mixed.end()),
        {'a', 'b', '\0', 'c', '\xE9'},
    };
    // a, U+00F6, U+20AC, U+3042, U+65E5, U+4E2D, U+D55C, U+1F600 as a pair, U+0080, then
    // the same with a NUL unit inside.
    const std::vector<std::vector<std::uint16_t>> wideTexts = {
        {'G',    'r',    0xF6, 0xDF, 'e', ' ', 0x20AC, ' ',  0x3042, 0x65E5, 0x4E2D, 0xD55C,
         0xD83D, 0xDE00, 0x80, '+',  'a', 'b', 'c',    0xE9, 0xE9,   0x3042, 'z'},
        {'a', 0xE9, 0, 'b', 0x20AC},
    };
    for (const std::uint32_t codePage : {0U, 1252U, 932U, 936U, 949U, 65001U, 65000U, 54936U, 12345U}) {
        for (const auto& text : narrowTexts) expectOverlapGivesWhatSeparateBuffersGive(hostkit_to_wide, text, codePage);
        for (const auto& text : wideTexts) expectOverlapGivesWhatSeparateBuffersGive(hostkit_to_narrow, text, codePage);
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
    hostkit::platform::convertersForTesting().multiByteToUnits = [](std::uint32_t, const char*, int, std::uint16_t*,
                                                                    int, hostkit::platform::ConversionError*) -> int {
        throw std::bad_alloc();
    };
    hostkit::platform::convertersForTesting().unitsToMultiByte = [](std::uint32_t, const std::uint16_t*, int, char*,
                                                                    int, hostkit::platform::ConversionError*) -> int {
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

// Where the platform's own converters are in use, a result that fits is written straight
// into the caller's buffer; anything else goes through the platform's sizing calls. Both
// roads give the same answer and the same buffer, for every capacity: here the direct
// road is compared with the sizing one, which a forwarding copy of the converters forces.
TEST_F(CApiTextFailing, ConvertingDirectlyAnswersAsTheSizingCallsDo) {
    using namespace std::string_literals;
    struct Case {
        std::uint32_t codePage;
        std::string narrow;
    };
    const Case cases[] = {
        {1252, "caf\xE9 \x80 menu"s},
        {932, "\x83\x74\x83\x40 1234 \x8C\x8F"s},
        {932, "ab\x83"s},    // a lone lead byte at the end
        {932, "a\x83\0b"s},  // a lead byte before a NUL, and text after it
        {65001, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xFF"s},
        {0, "plain"s},
        {12345, "refused"s},
    };
    const auto forwarding = [] {
        hostkit::platform::convertersForTesting().multiByteToUnits = [](std::uint32_t codePage, const char* source,
                                                                        int length, std::uint16_t* out, int capacity,
                                                                        hostkit::platform::ConversionError* error) {
            return hostkit::platform::systemConverters().multiByteToUnits(codePage, source, length, out, capacity,
                                                                          error);
        };
        hostkit::platform::convertersForTesting().unitsToMultiByte =
            [](std::uint32_t codePage, const std::uint16_t* source, int length, char* out, int capacity,
               hostkit::platform::ConversionError* error) {
                return hostkit::platform::systemConverters().unitsToMultiByte(codePage, source, length, out, capacity,
                                                                              error);
            };
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.codePage);
        // The wide text of each case, for the narrowing direction.
        std::vector<std::uint16_t> wide(test.narrow.size() + 1);
        wide.resize(hostkit_to_wide(test.narrow.data(), test.narrow.size(), test.codePage, wide.data(), wide.size()));
        for (std::size_t capacity = 0; capacity <= test.narrow.size() + 2; ++capacity) {
            SCOPED_TRACE(capacity);
            std::vector<std::uint16_t> widenedDirectly(capacity + 1, 0x7777), widenedBySize(capacity + 1, 0x7777);
            std::vector<char> narrowedDirectly(capacity + 1, 'x'), narrowedBySize(capacity + 1, 'x');
            hostkit::platform::convertersForTesting() = hostkit::platform::systemConverters();
            const std::size_t wideDirect = hostkit_to_wide(test.narrow.data(), test.narrow.size(), test.codePage,
                                                           widenedDirectly.data(), capacity);
            const std::size_t narrowDirect =
                hostkit_to_narrow(wide.data(), wide.size(), test.codePage, narrowedDirectly.data(), capacity);
            forwarding();
            EXPECT_EQ(
                hostkit_to_wide(test.narrow.data(), test.narrow.size(), test.codePage, widenedBySize.data(), capacity),
                wideDirect);
            EXPECT_EQ(hostkit_to_narrow(wide.data(), wide.size(), test.codePage, narrowedBySize.data(), capacity),
                      narrowDirect);
            EXPECT_EQ(widenedDirectly, widenedBySize);
            EXPECT_EQ(narrowedDirectly, narrowedBySize);
        }
    }
}

}  // namespace
