#include "text/gstringUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "hostkit/hostkit.h"
#include "platform/platform.h"
#include "platform/platformTestSeams.h"
#include "platform/utf16ToUtf8.h"
#include "textLiterals.h"

namespace hostkit {
namespace {

using test::bytes;
using test::units;

// --- encodeUtf8CodePoint ------------------------------------------------------------

struct EncodeCase {
    std::uint32_t value;
    std::string expected;
};

TEST(EncodeUtf8CodePoint, WritesTheShortestSequenceAtEveryLengthBoundary) {
    const EncodeCase cases[] = {
        {0x00, bytes({0x00})},
        {0x7F, bytes({0x7F})},
        {0x80, bytes({0xC2, 0x80})},
        {0x7FF, bytes({0xDF, 0xBF})},
        {0x800, bytes({0xE0, 0xA0, 0x80})},
        {0xD800, bytes({0xED, 0xA0, 0x80})},  // a surrogate is encoded like any value
        {0xFFFF, bytes({0xEF, 0xBF, 0xBF})},
        {0x10000, bytes({0xF0, 0x90, 0x80, 0x80})},
        {0x10FFFF, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {0x1FFFFF, bytes({0xF7, 0xBF, 0xBF, 0xBF})},
        {0x200000, bytes({0xF8, 0x88, 0x80, 0x80, 0x80})},
        {0x3FFFFFF, bytes({0xFB, 0xBF, 0xBF, 0xBF, 0xBF})},
        {0x4000000, bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80})},
        {0x7FFFFFFF, bytes({0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF})},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "value 0x" << c.value);
        const auto n = static_cast<std::int32_t>(c.expected.size());

        char exact[8];
        std::memset(exact, 0x55, sizeof exact);
        ASSERT_EQ(encodeUtf8CodePoint(exact, c.value, n), n);
        EXPECT_EQ(std::string(exact, c.expected.size()), c.expected);
        EXPECT_EQ(exact[n], 0x55) << "no terminator is written";

        for (const std::int32_t tooSmall : {n - 1, 0, -1, INT32_MIN}) {
            char untouched[8];
            std::memset(untouched, 0x55, sizeof untouched);
            EXPECT_EQ(encodeUtf8CodePoint(untouched, c.value, tooSmall), -2) << "capacity " << tooSmall;
            EXPECT_EQ(untouched[0], 0x55);
        }
    }
}

TEST(EncodeUtf8CodePoint, RefusesValuesFrom0x80000000WhateverTheCapacity) {
    for (const std::uint32_t value : {0x80000000U, 0xFFFFFFFFU}) {
        for (const std::int32_t capacity : {-5, 0, 6, 100}) {
            char untouched[8] = {0x55};
            EXPECT_EQ(encodeUtf8CodePoint(untouched, value, capacity), -1);
            EXPECT_EQ(untouched[0], 0x55);
        }
    }
}

// --- toUtf8 and toUtf8UpToNul ---------------------------------------------------------

TEST(ToUtf8, EncodesEachUnitByItself) {
    const struct {
        std::wstring text;
        std::string expected;
    } cases[] = {
        {L"", ""},
        {L"abc", "abc"},
        {units({0x00E9}), bytes({0xC3, 0xA9})},        // U+00E9 LATIN SMALL LETTER E WITH ACUTE
        {units({0x20AC}), bytes({0xE2, 0x82, 0xAC})},  // U+20AC EURO SIGN
        // U+1F600 GRINNING FACE as a surrogate pair: two three-byte sequences.
        {units({0xD83D, 0xDE00}), bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
        {units({0xDC00}), bytes({0xED, 0xB0, 0x80})},  // an unpaired surrogate
        {units({0x0061, 0x0000, 0x0062}), "ab"},       // NUL units are dropped
        {units({0x0000}), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUtf8(c.text), c.expected);
    }
}

TEST(ToUtf8, KeepsLongAsciiRunsAndWhatFollowsThem) {
    // Long runs take a faster road than single units; NUL units in them are still dropped.
    const std::wstring run(200, L'a');
    EXPECT_EQ(toUtf8(run + units({0x00E9}) + run), std::string(200, 'a') + bytes({0xC3, 0xA9}) + std::string(200, 'a'));
    EXPECT_EQ(toUtf8(run + units({0x0000}) + run), std::string(400, 'a'));
    EXPECT_EQ(toUtf8(units({0x4E2D}) + run), bytes({0xE4, 0xB8, 0xAD}) + std::string(200, 'a'));
}

TEST(ToUtf8, ElementWiderThanAUnitCountsAsItsLow16Bits) {
    if (sizeof(wchar_t) == 2) GTEST_SKIP() << "every wide element is a 16-bit unit here";
    const std::wstring wide = units({0x10041, 0x200E9, 0x10000, 0x34E2D});
    EXPECT_EQ(toUtf8(wide), std::string("A") + bytes({0xC3, 0xA9, 0xE4, 0xB8, 0xAD}));
    EXPECT_EQ(toUtf8UpToNul(wide), std::string("A") + bytes({0xC3, 0xA9}));  // 0x10000 counts as NUL
}

TEST(ToUtf8UpToNul, StopsAtTheFirstNulUnit) {
    EXPECT_EQ(toUtf8UpToNul(L""), "");
    EXPECT_EQ(toUtf8UpToNul(units({0x0000, 0x0062})), "");
    EXPECT_EQ(toUtf8UpToNul(units({0x0061, 0x0000, 0x0062})), "a");
}

TEST(ToUtf8UpToNul, EqualsToUtf8OnTextWithoutNul) {
    std::wstring every;
    for (std::uint32_t unit = 1; unit <= 0xFFFF; ++unit) every.push_back(static_cast<wchar_t>(unit));
    EXPECT_EQ(toUtf8UpToNul(every), toUtf8(every));
}

// --- toWide and toNarrow --------------------------------------------------------------

constexpr std::uint32_t kNoSuchCodePage = 12345;

TEST(CodePageConversion, EmptyTextGivesEmptyResultForEveryCodePage) {
    for (const std::uint32_t codePage : {0U, 1252U, 932U, 936U, 949U, 65001U, kNoSuchCodePage}) {
        EXPECT_EQ(toWide("", codePage), L"") << codePage;
        EXPECT_EQ(toNarrow(L"", codePage), "") << codePage;
    }
}

TEST(CodePageConversion, UnknownCodePageGivesEmptyResult) {
    EXPECT_EQ(toWide("abc", kNoSuchCodePage), L"");
    EXPECT_EQ(toNarrow(L"abc", kNoSuchCodePage), "");
}

TEST(CodePageConversion, OneArgumentToWideIsCodePageZero) {
    const std::string text = bytes({0x61, 0xE9, 0x80, 0x9F});
    EXPECT_EQ(toWide(text), toWide(text, 0));
}

TEST(CodePageConversion, TerminatedTextWithItsLengthWidensAsTheStringOfIt) {
    const struct {
        std::uint32_t codePage;
        std::string text;
    } cases[] = {
        {1252, ""},
        {1252, bytes({0x61, 0xE9, 0x80, 0x9F})},
        {1252, bytes({0x61, 0x00, 0x62})},  // up to the embedded NUL
        {932, bytes({0x82, 0xA0, 0x61})},   // U+3042 HIRAGANA LETTER A, then a
        {kNoSuchCodePage, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", " << c.text.size() << " bytes");
        const auto terminated = TerminatedText::checked(c.text.c_str(), c.text.size());
        ASSERT_TRUE(terminated.has_value());
        EXPECT_EQ(toWide(*terminated, c.codePage), toWide(c.text, c.codePage));
    }
}

// Text handed on as terminated in place is made only where a NUL follows it.
TEST(TerminatedText, IsMadeFromAPointerOnlyWhereANulFollows) {
    const char text[] = {'a', 'b', '\0', 'c', '\0'};
    const struct {
        std::size_t length;
        bool terminated;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {4, true}};
    for (const auto& c : cases) {
        const auto made = TerminatedText::checked(text, c.length);
        EXPECT_EQ(made.has_value(), c.terminated) << c.length;
        if (made) {
            EXPECT_EQ(made->data(), text);
            EXPECT_EQ(made->size(), c.length);
        }
    }
    EXPECT_EQ(TerminatedText(text).size(), 2U);
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(TerminatedText(withNul).size(), 3U);
}

TEST(CodePageConversion, WidensWithTheGivenCodePage) {
    EXPECT_EQ(toWide(bytes({0x61, 0x62, 0x63}), 1252), units({0x61, 0x62, 0x63}));
    // 0x80 EURO SIGN in 1252
    EXPECT_EQ(toWide(bytes({0x80}), 1252), units({0x20AC}));
    // U+00E9 in UTF-8
    EXPECT_EQ(toWide(bytes({0xC3, 0xA9}), 65001), units({0x00E9}));
    // U+1F600 in UTF-8 widens to a surrogate pair
    EXPECT_EQ(toWide(bytes({0xF0, 0x9F, 0x98, 0x80}), 65001), units({0xD83D, 0xDE00}));
}

TEST(CodePageConversion, NarrowsWithTheGivenCodePage) {
    EXPECT_EQ(toNarrow(units({0x00E9}), 1252), bytes({0xE9}));
    EXPECT_EQ(toNarrow(units({0x00E9}), 65001), bytes({0xC3, 0xA9}));
    EXPECT_EQ(toNarrow(units({0x20AC}), 1252), bytes({0x80}));
}

TEST(CodePageConversion, EmbeddedNulEndsTheConversionExceptForUtf8Narrowing) {
    const std::string narrow("ab\0cd", 5);
    const std::wstring wide(L"ab\0cd", 5);
    for (const std::uint32_t codePage : {0U, 1252U, 932U, 936U, 949U, 65001U}) {
        EXPECT_EQ(toWide(narrow, codePage), L"ab") << codePage;
    }
    for (const std::uint32_t codePage : {0U, 1252U, 932U, 936U, 949U}) {
        EXPECT_EQ(toNarrow(wide, codePage), "ab") << codePage;
    }
    EXPECT_EQ(toNarrow(wide, 65001), "abcd");
}

TEST(CodePageConversion, RoundTripsRepresentableText) {
    const struct {
        std::uint32_t codePage;
        std::wstring text;
        std::string narrow;  // what the text is in that code page
    } cases[] = {
        // U+00E9 LATIN SMALL LETTER E WITH ACUTE, U+20AC EURO SIGN
        {1252, units({0x00E9, 0x20AC}), bytes({0xE9, 0x80})},
        {0, units({0x00E9, 0x20AC}), bytes({0xE9, 0x80})},
        // U+3042 HIRAGANA LETTER A, U+30A2 KATAKANA LETTER A, U+6F22 kanji "kan"
        {932, units({0x3042, 0x30A2, 0x6F22}), bytes({0x82, 0xA0, 0x83, 0x41, 0x8A, 0xBF})},
        // U+4E2D, U+6587: hanzi "zhong wen"
        {936, units({0x4E2D, 0x6587}), bytes({0xD6, 0xD0, 0xCE, 0xC4})},
        // U+D55C, U+AE00: hangul "han geul"
        {949, units({0xD55C, 0xAE00}), bytes({0xC7, 0xD1, 0xB1, 0xDB})},
        // U+00E9, U+20AC and U+3042 in UTF-8 (a surrogate pair does not come back: it
        // narrows to two three-byte sequences, which UTF-8 decoding refuses)
        {65001, units({0x00E9, 0x20AC, 0x3042}), bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xE3, 0x81, 0x82})},
        // half-width katakana U+FF71 is a single byte in 932
        {932, units({0xFF71, 0x0041}), bytes({0xB1, 0x41})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        EXPECT_EQ(toWide(c.narrow, c.codePage), c.text);
        if (c.codePage != 65001) {
            EXPECT_EQ(toNarrow(c.text, c.codePage), c.narrow);
        }
        EXPECT_EQ(toWide(toNarrow(c.text, c.codePage), c.codePage), c.text);
    }
}

TEST(CodePageConversion, UnassignedBytesOf1252WidenToTheControlsOfTheSameValue) {
    EXPECT_EQ(toWide(bytes({0x81, 0x8D, 0x8F, 0x90, 0x9D}), 1252), units({0x81, 0x8D, 0x8F, 0x90, 0x9D}));
}

// The substitutes the platforms put for what a code page cannot represent or for
// invalid input: "?" when narrowing; U+FFFD, or on Windows the code page's own default
// (U+30FB KATAKANA MIDDLE DOT in 932, "?" in 936 and 949), when widening.
bool isNarrowSubstitute(const std::string& text) { return text == "?"; }
bool isWideSubstitute(wchar_t unit) { return unit == 0xFFFD || unit == 0x30FB || unit == L'?'; }

TEST(CodePageConversion, UnrepresentableCharacterNarrowsToOneSubstitute) {
    const struct {
        std::uint32_t codePage;
        std::wstring character;
    } cases[] = {
        {1252, units({0x4E2D})},                           // CJK UNIFIED IDEOGRAPH-4E2D
        {0, units({0x4E2D})},    {1252, units({0x0E01})},  // THAI CHARACTER KO KAI
        {932, units({0x0E01})},  {936, units({0x0E01})},
        {949, units({0x0E01})},  {949, units({0x0627})},  // ARABIC LETTER ALEF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        const std::string narrow = toNarrow(L"a" + c.character + L"b", c.codePage);
        ASSERT_GE(narrow.size(), 2U);
        EXPECT_EQ(narrow.front(), 'a');
        EXPECT_EQ(narrow.back(), 'b');
        EXPECT_TRUE(isNarrowSubstitute(narrow.substr(1, narrow.size() - 2))) << narrow;
    }
}

TEST(CodePageConversion, CharacterBeyondTheBmpNarrowsToSubstitutes) {
    // U+1F600 GRINNING FACE, a surrogate pair: one substitute for the character, or on
    // Windows one for each unit. The long text puts the pair across 128 units too.
    const std::wstring pair = units({0xD83D, 0xDE00});
    for (const std::uint32_t codePage : {1252U, 932U, 936U, 949U}) {
        for (const std::size_t before : {std::size_t{0}, std::size_t{127}}) {
            SCOPED_TRACE(testing::Message() << "code page " << codePage << ", " << before << " letters before");
            const std::string letters(before, 'a');
            const std::string narrow = toNarrow(std::wstring(before, L'a') + pair + L"b", codePage);
            EXPECT_TRUE(narrow == letters + "?b" || narrow == letters + "??b") << narrow;
        }
    }
}

TEST(CodePageConversion, InvalidInputWidensToSubstitutesWithoutFailing) {
    const struct {
        std::uint32_t codePage;
        std::string text;
    } cases[] = {
        {932, bytes({0x61, 0x81})},  // a lead byte with nothing behind it
        {936, bytes({0x61, 0x81})},
        {949, bytes({0x61, 0x81})},
        {932, bytes({0x61, 0x85})},    // a lead byte of an unassigned row
        {65001, bytes({0x61, 0xC3})},  // a sequence cut short
        {65001, bytes({0x61, 0xF0, 0x9F, 0x98})},
        {65001, bytes({0x61, 0xFF})},  // a byte UTF-8 never uses
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", " << c.text.size() << " bytes");
        const std::wstring wide = toWide(c.text, c.codePage);
        ASSERT_EQ(wide.size(), 2U);
        EXPECT_EQ(wide[0], L'a');
        EXPECT_TRUE(isWideSubstitute(wide[1])) << std::hex << static_cast<std::uint32_t>(wide[1]);
    }
    // A lone continuation byte between two letters: U+FFFD on every platform.
    EXPECT_EQ(toWide(bytes({0x61, 0x80, 0x62}), 65001), units({0x61, 0xFFFD, 0x62}));
}

// Ill-formed UTF-8 widens to one U+FFFD for each longest start of a well-formed
// sequence, and each byte that starts none: the second byte's narrower ranges after E0,
// ED, F0 and F4 decide where a sequence is broken. Widened whole, and into a buffer too
// small for a unit a byte (the decoder that checks the room). Where a narrower range
// refuses the second byte, Windows (as wine has it) reads it and the first as one broken
// start, the POSIX converter as two.
TEST(CodePageConversion, IllFormedUtf8WidensToOneSubstituteForEachBrokenStart) {
    constexpr unsigned R = 0xFFFD;
    const struct {
        const char* what;
        std::string text;
        std::wstring wide;
        std::wstring alsoOnWindows;
    } cases[] = {
        {"cut at the end", bytes({'a', 0xC3}), units({'a', R}), {}},
        {"a longer form of '?'", bytes({0xC1, 0xBF}), units({R, R}), {}},
        {"E0 then 80: a longer form", bytes({0xE0, 0x80, 0x80}), units({R, R, R}), units({R, R})},
        {"E0 A0 80: U+0800", bytes({0xE0, 0xA0, 0x80}), units({0x0800}), {}},
        {"ED A0: a surrogate", bytes({0xED, 0xA0, 0x80}), units({R, R, R}), units({R, R})},
        {"ED 9F BF: U+D7FF", bytes({0xED, 0x9F, 0xBF}), units({0xD7FF}), {}},
        {"F0 8F: a longer form", bytes({0xF0, 0x8F, 0xBF, 0xBF}), units({R, R, R, R}), units({R, R, R})},
        {"F0 90 80 80: U+10000", bytes({0xF0, 0x90, 0x80, 0x80}), units({0xD800, 0xDC00}), {}},
        {"F4 8F BF BF: U+10FFFF", bytes({0xF4, 0x8F, 0xBF, 0xBF}), units({0xDBFF, 0xDFFF}), {}},
        {"F4 90: beyond U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), units({R, R, R, R}), units({R, R, R})},
        {"F5: no first byte", bytes({0xF5, 0x80}), units({R, R}), {}},
        {"three bytes cut by a letter", bytes({0xE2, 0x82, 'A'}), units({R, 'A'}), {}},
        {"four bytes cut by a letter", bytes({0xF0, 0x9F, 0x98, 'A'}), units({R, 'A'}), {}},
        {"EF BF BF: U+FFFF", bytes({0xEF, 0xBF, 0xBF}), units({0xFFFF}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring wide = toWide(c.text, 65001);
        EXPECT_TRUE(wide == c.wide || (!c.alsoOnWindows.empty() && wide == c.alsoOnWindows))
            << testing::PrintToString(wide);
        std::vector<std::uint16_t> out(wide.size() + 1);
        ASSERT_EQ(toWideIntoFromUnterminated(c.text.data(), c.text.size(), 65001, out.data(), out.size()), wide.size());
        EXPECT_EQ(std::wstring(out.begin(), out.end() - 1), wide);
    }
}

// UTF-8 texts of runs of ASCII (long enough to be taken sixteen bytes at a time) and
// sequences well- and ill-formed, cut short at the text's end too: widened whole, asked for
// their length, and into the C interface's units, each gives what its pieces give one by
// one. No piece ends in a cut sequence that the next one could carry on.
TEST(CodePageConversion, Utf8TextsWidenAsTheirPieces) {
    const std::string sequences[] = {"",
                                     bytes({0xC3, 0xA9}),
                                     bytes({0xDF, 0xBF}),
                                     bytes({0xE2, 0x82, 0xAC}),
                                     bytes({0xF0, 0x9F, 0x98, 0x80}),
                                     bytes({0x80}),
                                     bytes({0xC3}),
                                     bytes({0xC1, 0xBF}),
                                     bytes({0xE0, 0x80, 0x80}),
                                     bytes({0xED, 0xA0, 0x80}),
                                     bytes({0xF4, 0x90, 0x80, 0x80}),
                                     bytes({0xFF}),
                                     bytes({0xE2, 0x82}),
                                     bytes({0xC2, 0x41})};
    std::vector<std::vector<std::string>> texts;
    std::mt19937 random(65001);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> pieces;
        for (int piece = 0, count = 1 + static_cast<int>(random() % 6); piece < count; ++piece) {
            std::string part(1 + random() % 40, 'x');
            part += sequences[random() % (sizeof sequences / sizeof sequences[0])];
            pieces.push_back(part);
        }
        texts.push_back(pieces);
    }
    // A few ASCII bytes and then only sequences of three or four bytes, which give the fewest
    // units for their bytes.
    for (std::size_t ascii = 1; ascii <= 10; ++ascii) {
        for (std::size_t count = 1; count <= 12; ++count) {
            for (const std::string& sequence : {sequences[3], sequences[4]}) {
                std::vector<std::string> pieces{std::string(ascii, 'x')};
                pieces.insert(pieces.end(), count, sequence);
                texts.push_back(pieces);
            }
        }
    }
    for (std::size_t round = 0; round < texts.size(); ++round) {
        std::string text;
        std::wstring expected;
        for (const std::string& piece : texts[round]) {
            text += piece;
            expected += toWide(piece, 65001);
        }
        SCOPED_TRACE(testing::Message() << "text " << round);
        EXPECT_EQ(toWide(text, 65001), expected);
        EXPECT_EQ(hostkit_to_wide(text.data(), text.size(), 65001, nullptr, 0), expected.size());
        // Room for one unit a byte: the units, the terminator, and the rest untouched.
        std::vector<std::uint16_t> out(text.size() + 1, 0x7777);
        ASSERT_EQ(hostkit_to_wide(text.data(), text.size(), 65001, out.data(), out.size()), expected.size());
        std::vector<std::uint16_t> whole(expected.begin(), expected.end());
        whole.push_back(0);
        whole.resize(out.size(), 0x7777);
        EXPECT_EQ(out, whole);
    }
}

TEST(CodePageConversion, EveryByteOf1252RoundTrips) {
    std::string all;
    for (unsigned byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    const std::wstring wide = toWide(all, 1252);
    ASSERT_EQ(wide.size(), all.size());
    EXPECT_EQ(toNarrow(wide, 1252), all);
}

TEST(CodePageConversion, ConvertsOnManyThreadsAtOnce) {
    // Each thread goes through every code page many times and checks each answer; the
    // converters keep per-thread state at most, so no thread may see another's.
    const struct {
        std::uint32_t codePage;
        std::string narrow;
        std::wstring wide;
    } texts[] = {
        {1252, bytes({0x93, 0x63, 0x61, 0x66, 0xE9, 0x94, 0x80}),
         units({0x201C, 0x63, 0x61, 0x66, 0xE9, 0x201D, 0x20AC})},
        {932, bytes({0x82, 0xA0, 0x83, 0x41, 0x8A, 0xBF, 0xF0, 0x40}), units({0x3042, 0x30A2, 0x6F22, 0xE000})},
        {936, bytes({0xD6, 0xD0, 0xCE, 0xC4, 0xAA, 0xA1}), units({0x4E2D, 0x6587, 0xE000})},
        {949, bytes({0xC7, 0xD1, 0xB1, 0xDB, 0xC9, 0xA1}), units({0xD55C, 0xAE00, 0xE000})},
        {65001, bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC}), units({0x00E9, 0x20AC})},
    };
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&texts, &failures, t] {
            for (int round = 0; round < 200; ++round) {
                for (std::size_t i = 0; i < std::size(texts); ++i) {
                    const auto& text = texts[(i + static_cast<std::size_t>(t)) % std::size(texts)];
                    if (toWide(text.narrow, text.codePage) != text.wide) ++failures;
                    if (toNarrow(text.wide, text.codePage) != text.narrow) ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// --- the UTF-16 -> UTF-8 kernel -----------------------------------------------------

// Texts that take every path of the kernel: ASCII blocks at every offset, a NUL or a
// non-ASCII unit in the middle of a block, two- and three-byte units, surrogates.
std::vector<std::u16string> kernelTexts() {
    std::vector<std::u16string> texts = {
        u"",
        u"a",
        u"The quick brown fox jumps over the lazy dog, 0123456789 times over and over.",
        u"Gr\u00FC\u00DFe \u041F\u0440\u0438\u0432\u0435\u0442 \u4F60\u597D\u3002 \uFFFF\u0800\u07FF\u0080\u007F",
        std::u16string(u"0123456789abcdef\0ghijklmnopqrstuv", 33),                       // a NUL inside a block
        u"\xD83D\xDE00 pairs \xD800 and lone \xDC00 surrogates, all by themselves....",  // U+1F600 and lone halves
    };
    for (std::size_t at = 0; at < 40; ++at) {
        std::u16string text(48, u'x');
        text[at] = u'\u00E9';  // U+00E9 LATIN SMALL LETTER E WITH ACUTE in each place of the blocks
        texts.push_back(text);
    }
    return texts;
}

template <typename Unit>
std::string encodedBy(char* (*encode)(const Unit*, const Unit*, char*), const std::u16string& text) {
    const std::vector<Unit> units(text.begin(), text.end());
    std::string out(3 * units.size() + 16, '\x55');
    char* const end = encode(units.data(), units.data() + units.size(), &out[0]);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

// The vectorised path (where the target has SSE2) and the portable one give the same
// bytes, for UTF-16 units and for wide elements, and the same as toUtf8 always gave.
TEST(Utf16ToUtf8Kernel, VectorAndPortablePathsGiveTheSameBytes) {
    for (const std::u16string& text : kernelTexts()) {
        const std::string portable = encodedBy<std::uint16_t>(platform::encodeUtf16UnitsPortable, text);
        EXPECT_EQ(encodedBy<std::uint16_t>(platform::encodeUtf16Units, text), portable);
        EXPECT_EQ(encodedBy<wchar_t>(platform::encodeUtf16Units, text), portable);
        EXPECT_EQ(encodedBy<wchar_t>(platform::encodeUtf16UnitsPortable, text), portable);
        EXPECT_EQ(toUtf8(std::wstring(text.begin(), text.end())), portable);
        const std::vector<std::uint16_t> units(text.begin(), text.end());
        EXPECT_EQ(platform::utf8LengthOfUtf16Units(units.data(), units.data() + units.size()), portable.size());
    }
    // Each unit by itself, surrogates included: U+D83D, U+DE00 as three bytes each.
    EXPECT_EQ(encodedBy<std::uint16_t>(platform::encodeUtf16Units, u"\xD83D\xDE00"), "\xED\xA0\xBD\xED\xB8\x80");
}

// The plain reading of the encoder: each element's low 16 bits by themselves, NUL
// dropped. The faster roads must give exactly this.
std::string eachUnitByItself(const std::vector<std::uint32_t>& elements) {
    std::string out;
    for (const std::uint32_t element : elements) {
        char sequence[6];
        if ((element & 0xFFFFU) != 0) out.append(sequence, encodeUtf8CodePoint(sequence, element & 0xFFFFU, 6));
    }
    return out;
}

// Units of one, two and three bytes in every order, four by four (3^4 = 81 groups), from
// each of eight offsets, so that the groups the encoder takes together meet each mix of
// lengths; then an element that must not go the fast way (a NUL, a wide element whose
// low 16 bits are NUL, ASCII or beyond, where wchar_t holds one) or lies at a length's
// edge, put in each place of such a text.
std::vector<std::vector<std::uint32_t>> mixedLengthTexts() {
    constexpr std::uint32_t kOfLength[3] = {0x41, 0x416, 0x4E2D};
    std::vector<std::uint32_t> groups;
    for (unsigned pattern = 0; pattern < 81; ++pattern) {
        for (unsigned lane = 0, rest = pattern; lane < 4; ++lane, rest /= 3) groups.push_back(kOfLength[rest % 3]);
    }
    std::vector<std::vector<std::uint32_t>> texts;
    for (std::size_t offset = 0; offset < 8; ++offset) texts.emplace_back(groups.begin() + offset, groups.end());
    for (const std::uint32_t element : {0x0U, 0x10000U, 0x10041U, 0x200E9U, 0x7FU, 0x80U, 0x7FFU, 0x800U, 0xFFFFU}) {
        if (element > 0xFFFFU && sizeof(wchar_t) == 2) continue;
        for (std::size_t at = 0; at < 40; ++at) {
            std::vector<std::uint32_t> text(groups.begin(), groups.begin() + 40);
            text[at] = element;
            texts.push_back(text);
        }
    }
    return texts;
}

// Encodes the elements as Unit into a room of exactly three bytes a unit followed by a
// guard, which the encoder may use up to its end but never pass.
template <typename Unit>
std::string encodedInOwnRoom(const std::vector<std::uint32_t>& elements) {
    std::vector<Unit> text;
    for (const std::uint32_t element : elements) text.push_back(static_cast<Unit>(element));
    std::vector<char> room(3 * text.size() + 16, '\x55');
    char* const end = platform::encodeUtf16UnitsInOwnRoom(text.data(), text.data() + text.size(), room.data());
    EXPECT_EQ(std::string(room.end() - 16, room.end()), std::string(16, '\x55')) << "past the room";
    return std::string(room.data(), end);
}

// Encodes the elements as Unit into a room of exactly their encoding's length and the
// terminator's place after it (where a NUL unit leaves a NUL), followed by a guard: the
// encoder that writes into a caller's buffer touches nothing past that.
template <typename Unit>
std::string encodedExactly(const std::vector<std::uint32_t>& elements, std::size_t length) {
    std::vector<Unit> text;
    for (const std::uint32_t element : elements) text.push_back(static_cast<Unit>(element));
    std::vector<char> room(length + 1 + 16, '\x55');
    char* const end = platform::encodeUtf16Units(text.data(), text.data() + text.size(), room.data());
    EXPECT_EQ(std::string(room.end() - 16, room.end()), std::string(16, '\x55')) << "past the encoding";
    return std::string(room.data(), end);
}

TEST(Utf16ToUtf8Kernel, EveryMixOfLengthsGivesEachUnitsBytesByItself) {
    for (const std::vector<std::uint32_t>& elements : mixedLengthTexts()) {
        const std::string expected = eachUnitByItself(elements);
        EXPECT_EQ(toUtf8(std::wstring(elements.begin(), elements.end())), expected);
        EXPECT_EQ(encodedInOwnRoom<wchar_t>(elements), expected);
        EXPECT_EQ(encodedExactly<wchar_t>(elements, expected.size()), expected);
        if (std::none_of(elements.begin(), elements.end(), [](std::uint32_t e) { return e > 0xFFFFU; })) {
            EXPECT_EQ(encodedInOwnRoom<std::uint16_t>(elements), expected);
            EXPECT_EQ(encodedExactly<std::uint16_t>(elements, expected.size()), expected);
        }
    }
}

// Into a caller's buffer, text beyond ASCII whose end gives few bytes: a short tail of
// ASCII, or of NULs, which give none, after a run the shuffles take.
TEST(Utf16ToUtf8Kernel, NothingIsWrittenPastTheEncodingOfAShortTail) {
    for (const std::uint32_t tailUnit : {0x41U, 0x0U}) {
        for (std::size_t run = 16; run <= 48; ++run) {
            for (std::size_t tail = 0; tail <= 20; ++tail) {
                std::vector<std::uint32_t> elements(run, 0x4E2DU);
                elements.insert(elements.end(), tail, tailUnit);
                const std::string expected = eachUnitByItself(elements);
                EXPECT_EQ(encodedExactly<std::uint16_t>(elements, expected.size()), expected) << run << "+" << tail;
                EXPECT_EQ(encodedExactly<wchar_t>(elements, expected.size()), expected) << run << "+" << tail;
            }
        }
    }
}

// A room too small for the whole: the leading bytes that fit, and the whole length.
TEST(Utf16ToUtf8Kernel, BoundedEncodingFillsTheRoomAndCountsTheRest) {
    for (const std::u16string& text : kernelTexts()) {
        const std::vector<std::uint16_t> units(text.begin(), text.end());
        const std::string whole = encodedBy<std::uint16_t>(platform::encodeUtf16UnitsPortable, text);
        for (std::size_t room = 0; room <= whole.size() + 1; ++room) {
            std::string out(room + 1, '\x55');
            EXPECT_EQ(platform::encodeUtf16UnitsBounded(units.data(), units.data() + units.size(), &out[0], room),
                      whole.size());
            const std::size_t kept = std::min(room, whole.size());
            EXPECT_EQ(out.substr(0, kept), whole.substr(0, kept)) << "room " << room;
            EXPECT_EQ(out[room], '\x55') << "room " << room;
        }
    }
}

// --- the conversions into a caller's buffer ---------------------------------------------

// What the buffer convention makes of a whole result: at most capacity-1 elements and a
// terminator; the rest of the buffer untouched.
template <typename Unit, typename Text>
std::vector<Unit> expectedBuffer(const Text& whole, std::size_t capacity, Unit untouched) {
    std::vector<Unit> buffer(capacity + 1, untouched);
    if (capacity == 0) return buffer;
    const std::size_t kept = std::min(whole.size(), capacity - 1);
    for (std::size_t i = 0; i < kept; ++i) {
        buffer[i] = static_cast<Unit>(static_cast<std::make_unsigned_t<typename Text::value_type>>(whole[i]));
    }
    buffer[kept] = 0;
    return buffer;
}

struct IntoCase {
    std::string narrow;
    std::wstring wide;
    std::uint32_t codePage;
};

// The buffer forms give the string forms' results byte for byte, whatever the buffer:
// straight into it when it fits, counted when it does not.
TEST(ConversionIntoABuffer, GivesTheStringFormsResultTruncatedToTheBuffer) {
    const IntoCase cases[] = {
        {"Gr\xF6\xDF"
         "e \x80 \x96",
         L"", 1252},                                              // U+00F6, U+00DF, U+20AC, U+2013
        {std::string("ab\0cd", 5), L"", 1252},                    // a NUL ends the conversion
        {"\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9", L"", 65001},     // U+65E5 U+672C, U+00E9
        {"\x93\xFA\x96\x7B", L"", 932},                           // U+65E5 U+672C in 932
        {"", L"\u00E9t\u00E9 \u20AC \u4E00 \xD83D\xDE00", 1252},  // U+4E00 and U+1F600 become "?"
        {"", L"\u00E9t\u00E9 \u20AC \u4E00 \xD83D\xDE00", 65001},
        {"", std::wstring(L"ab\0cd\u00E9", 6), 65001},  // 65001 drops the NUL and goes on
        {"", std::wstring(L"ab\0cd", 5), 1252},         // the others end at it
        {"", L"\u65E5\u672C\u8A9E", 932},
        {"", std::wstring(600, L'\u0416'), 65001},  // longer than every stack buffer
        {std::string(3000, '\xE9'), L"", 1252},
        {"abc", L"abc", 12345},  // a code page nobody knows
    };
    for (const IntoCase& c : cases) {
        for (std::size_t capacity : {0, 1, 2, 3, 5, 8, 64, 5000, 10000}) {
            if (!c.narrow.empty()) {
                const std::wstring whole = toWide(c.narrow, c.codePage);
                std::vector<std::uint16_t> out(capacity + 1, 0x7777);
                EXPECT_EQ(toWideIntoFromUnterminated(c.narrow.data(), c.narrow.size(), c.codePage,
                                                     capacity == 0 ? nullptr : out.data(), capacity),
                          whole.size());
                EXPECT_EQ(out, expectedBuffer<std::uint16_t>(whole, capacity, 0x7777))
                    << c.codePage << " capacity " << capacity;
            }
            if (!c.wide.empty()) {
                const std::string whole = toNarrow(c.wide, c.codePage);
                const std::vector<std::uint16_t> units(c.wide.begin(), c.wide.end());
                std::vector<char> out(capacity + 1, 'x');
                EXPECT_EQ(toNarrowInto(units.data(), units.size(), c.codePage, capacity == 0 ? nullptr : out.data(),
                                       capacity),
                          whole.size());
                EXPECT_EQ(out, expectedBuffer<char>(whole, capacity, 'x')) << c.codePage << " capacity " << capacity;
            }
        }
    }
}

// --- the platform failing on purpose ------------------------------------------------

// Replaces the converters for one test and puts the system's back.
class FakePlatform : public testing::Test {
protected:
    void TearDown() override { platform::convertersForTesting() = platform::systemConverters(); }

    static inline int calls = 0;
};

TEST_F(FakePlatform, EmptyTextAndUtf8NarrowingNeverReachThePlatform) {
    calls = 0;
    platform::convertersForTesting().multiByteToWide = [](std::uint32_t, const char*, wchar_t*, int,
                                                          platform::ConversionError* error) {
        ++calls;
        *error = platform::ConversionError::other;
        return 0;
    };
    platform::convertersForTesting().wideToMultiByte = [](std::uint32_t, const wchar_t*, char*, int,
                                                          platform::ConversionError* error) {
        ++calls;
        *error = platform::ConversionError::other;
        return 0;
    };
    EXPECT_EQ(toWide("", 1252), L"");
    EXPECT_EQ(toWide(TerminatedText(""), 1252), L"");
    EXPECT_EQ(toNarrow(L"", 1252), "");
    EXPECT_EQ(toNarrow(L"abc", 65001), "abc");
    EXPECT_EQ(calls, 0);
}

TEST_F(FakePlatform, AnyFailureButBufferTooSmallGivesEmptyText) {
    platform::convertersForTesting().multiByteToWide = [](std::uint32_t, const char*, wchar_t* out, int,
                                                          platform::ConversionError* error) {
        out[0] = L'x';
        *error = platform::ConversionError::other;
        return 0;
    };
    platform::convertersForTesting().wideToMultiByte = [](std::uint32_t, const wchar_t*, char* out, int,
                                                          platform::ConversionError* error) {
        out[0] = 'y';
        *error = platform::ConversionError::other;
        return 0;
    };
    EXPECT_EQ(toWide("abc", 1252), L"");
    EXPECT_EQ(toNarrow(L"abc", 1252), "");
}

// --- results of every size --------------------------------------------------------

// A platform whose conversion makes gGrowth elements of each source element: one, as most
// code pages take, up to more than any working buffer the conversions start with gives room
// for (as UTF-7, GB18030 and ISO-2022-JP take when narrowing). Like Windows it fills what
// room there is before it says the buffer was too small, and with no buffer it answers the
// size it needs. It notes every capacity it is given.
int gGrowth = 1;
std::vector<int> gCapacities;

template <typename Source, typename Out>
int growingConversion(const Source* source, Out* out, int capacity, platform::ConversionError* error) {
    gCapacities.push_back(capacity);
    int length = 0;
    while (source[length] != 0) ++length;
    const int needed = gGrowth * length + 1;
    if (out == nullptr && capacity == 0) return needed;
    for (int i = 0; i < needed - 1 && i < capacity; ++i) out[i] = static_cast<Out>(source[i / gGrowth]);
    if (capacity < needed) {
        *error = platform::ConversionError::bufferTooSmall;
        return 0;
    }
    out[needed - 1] = Out();
    return needed;
}

int growingWidening(std::uint32_t, const char* source, wchar_t* out, int capacity, platform::ConversionError* error) {
    return growingConversion(source, out, capacity, error);
}

int growingNarrowing(std::uint32_t, const wchar_t* source, char* out, int capacity, platform::ConversionError* error) {
    return growingConversion(source, out, capacity, error);
}

// The same for the C interface's forms: a source of known length, no terminator.
template <typename Source, typename Out>
int growingUnitConversion(const Source* source, int length, Out* out, int capacity, platform::ConversionError* error) {
    gCapacities.push_back(capacity);
    const int needed = gGrowth * length;
    if (out == nullptr && capacity == 0) return needed;
    for (int i = 0; i < needed && i < capacity; ++i) out[i] = static_cast<Out>(source[i / gGrowth]);
    if (capacity < needed) {
        *error = platform::ConversionError::bufferTooSmall;
        return 0;
    }
    return needed;
}

int growingUnitWidening(std::uint32_t, const char* source, int length, std::uint16_t* out, int capacity,
                        platform::ConversionError* error) {
    return growingUnitConversion(source, length, out, capacity, error);
}

int growingUnitNarrowing(std::uint32_t, const std::uint16_t* source, int length, char* out, int capacity,
                         platform::ConversionError* error) {
    return growingUnitConversion(source, length, out, capacity, error);
}

// Each element of text gGrowth times: what the growing platform makes of it.
template <typename Text>
Text grown(const Text& text) {
    Text result;
    for (const auto element : text) result.append(static_cast<std::size_t>(gGrowth), element);
    return result;
}

// The capacities one conversion gave the platform, of a result of needed elements with its
// terminator: one call with room enough, or a first buffer too small, the question for the
// size and the conversion into exactly that. A result no longer than its text fits the
// first buffer.
void expectOneCallOrAskedForTheSize(const std::vector<int>& capacities, int needed, bool noLongerThanItsText) {
    ASSERT_FALSE(capacities.empty());
    if (capacities.front() >= needed) {
        EXPECT_EQ(capacities.size(), 1U);
    } else {
        EXPECT_FALSE(noLongerThanItsText) << "a first buffer of " << capacities.front();
        EXPECT_EQ(capacities, (std::vector<int>{capacities.front(), 0, needed}));
    }
}

// No result is cut, however many elements the code page makes of each one: the string
// forms and the buffer forms give all of it. A result no longer than its text takes one
// call; a longer one, where the first buffer is too small, the platform's size.
TEST_F(FakePlatform, NoResultIsCutWhateverTheCodePageMakesOfAText) {
    platform::convertersForTesting() = {growingWidening, growingNarrowing, growingUnitWidening, growingUnitNarrowing};
    for (const int growth : {1, 2, 3, 4, 7}) {
        gGrowth = growth;
        // Short texts, whose buffers are on the stack, and long ones, whose buffers are not.
        for (const std::size_t length : {std::size_t{1}, std::size_t{3}, std::size_t{700}}) {
            SCOPED_TRACE(testing::Message() << growth << " elements of each of " << length);
            std::string narrow;
            for (std::size_t i = 0; i < length; ++i) narrow.push_back(static_cast<char>('a' + i % 26));
            const std::wstring wide(narrow.begin(), narrow.end());
            const int needed = growth * static_cast<int>(length) + 1;

            gCapacities.clear();
            EXPECT_EQ(toWide(narrow, 1252), grown(wide));
            expectOneCallOrAskedForTheSize(gCapacities, needed, growth == 1);
            gCapacities.clear();
            EXPECT_EQ(toWide(TerminatedText(narrow.c_str()), 1252), grown(wide));
            expectOneCallOrAskedForTheSize(gCapacities, needed, growth == 1);
            gCapacities.clear();
            EXPECT_EQ(toNarrow(wide, 1252), grown(narrow));
            expectOneCallOrAskedForTheSize(gCapacities, needed, growth == 1);

            // The buffer forms: the whole result, whatever the caller's buffer.
            const std::vector<std::uint16_t> units(wide.begin(), wide.end());
            for (const std::size_t capacity :
                 {std::size_t{0}, std::size_t{1}, std::size_t{2}, 3 * length + 3, static_cast<std::size_t>(needed) - 1,
                  static_cast<std::size_t>(needed), std::size_t{8000}}) {
                SCOPED_TRACE(testing::Message() << "capacity " << capacity);
                std::vector<std::uint16_t> wideOut(capacity + 1, 0x7777);
                EXPECT_EQ(toWideIntoFromUnterminated(narrow.data(), narrow.size(), 1252,
                                                     capacity == 0 ? nullptr : wideOut.data(), capacity),
                          grown(wide).size());
                EXPECT_EQ(wideOut, expectedBuffer<std::uint16_t>(grown(wide), capacity, 0x7777));
                std::vector<char> narrowOut(capacity + 1, 'x');
                EXPECT_EQ(toNarrowInto(units.data(), units.size(), 1252, capacity == 0 ? nullptr : narrowOut.data(),
                                       capacity),
                          grown(narrow).size());
                EXPECT_EQ(narrowOut, expectedBuffer<char>(grown(narrow), capacity, 'x'));
            }
        }
    }
    gGrowth = 1;
}

// What the C interface's forms handed the platform, call by call.
struct UnitCall {
    const void* source;
    int length;
    const void* out;
    int capacity;
};
std::vector<UnitCall> gUnitCalls;

// The buffer forms hand the platform the caller's own text, unterminated and uncopied, and
// the caller's own buffer, less the terminator's room: one call where the result fits.
TEST_F(FakePlatform, BufferFormsConvertTheCallersTextStraightIntoTheCallersBuffer) {
    platform::convertersForTesting().multiByteToUnits = [](std::uint32_t codePage, const char* source, int length,
                                                           std::uint16_t* out, int capacity,
                                                           platform::ConversionError* error) {
        gUnitCalls.push_back({source, length, out, capacity});
        return platform::systemConverters().multiByteToUnits(codePage, source, length, out, capacity, error);
    };
    platform::convertersForTesting().unitsToMultiByte = [](std::uint32_t codePage, const std::uint16_t* source,
                                                           int length, char* out, int capacity,
                                                           platform::ConversionError* error) {
        gUnitCalls.push_back({source, length, out, capacity});
        return platform::systemConverters().unitsToMultiByte(codePage, source, length, out, capacity, error);
    };
    const char text[4] = {'a', 'b', 'c', 'd'};  // no NUL after it
    std::uint16_t wide[8];
    gUnitCalls.clear();
    EXPECT_EQ(toWideIntoFromUnterminated(text, 3, 932, wide, 8), 3U);
    ASSERT_EQ(gUnitCalls.size(), 1U);
    EXPECT_EQ(gUnitCalls[0].source, text);
    EXPECT_EQ(gUnitCalls[0].length, 3);
    EXPECT_EQ(gUnitCalls[0].out, wide);
    EXPECT_EQ(gUnitCalls[0].capacity, 7);
    EXPECT_EQ(wide[3], 0);
    // The text ends at its first NUL: the platform sees the bytes before it.
    gUnitCalls.clear();
    EXPECT_EQ(toWideIntoFromUnterminated("ab\0cd", 5, 1252, wide, 8), 2U);
    ASSERT_EQ(gUnitCalls.size(), 1U);
    EXPECT_EQ(gUnitCalls[0].length, 2);

    const std::uint16_t units[3] = {'x', 0x00E9, 'y'};
    char narrow[8];
    gUnitCalls.clear();
    EXPECT_EQ(toNarrowInto(units, 3, 1252, narrow, 8), 3U);
    ASSERT_EQ(gUnitCalls.size(), 1U);
    EXPECT_EQ(gUnitCalls[0].source, units);
    EXPECT_EQ(gUnitCalls[0].out, narrow);
    EXPECT_EQ(std::string(narrow), "x\xE9y");
}

// The platform fills the whole buffer with no terminator, says it was too small, and
// refuses to say how much it needs.
int fillWideWithoutTerminator(std::uint32_t, const char*, wchar_t* out, int capacity,
                              platform::ConversionError* error) {
    for (int i = 0; i < capacity; ++i) out[i] = L'w';
    *error = capacity == 0 ? platform::ConversionError::other : platform::ConversionError::bufferTooSmall;
    return 0;
}

int fillNarrowWithoutTerminator(std::uint32_t, const wchar_t*, char* out, int capacity,
                                platform::ConversionError* error) {
    for (int i = 0; i < capacity; ++i) out[i] = 'n';
    *error = capacity == 0 ? platform::ConversionError::other : platform::ConversionError::bufferTooSmall;
    return 0;
}

int fillUnitsWithoutTerminator(std::uint32_t, const char*, int, std::uint16_t* out, int capacity,
                               platform::ConversionError* error) {
    for (int i = 0; i < capacity; ++i) out[i] = 'w';
    *error = capacity == 0 ? platform::ConversionError::other : platform::ConversionError::bufferTooSmall;
    return 0;
}

int fillBytesWithoutTerminator(std::uint32_t, const std::uint16_t*, int, char* out, int capacity,
                               platform::ConversionError* error) {
    for (int i = 0; i < capacity; ++i) out[i] = 'n';
    *error = capacity == 0 ? platform::ConversionError::other : platform::ConversionError::bufferTooSmall;
    return 0;
}

// A part of a result is never handed on as if it were all of it: a platform that cannot
// say how much room it needs has refused the conversion.
TEST_F(FakePlatform, ABufferTooSmallWithNoSizeToAskForGivesEmptyText) {
    platform::convertersForTesting() = {fillWideWithoutTerminator, fillNarrowWithoutTerminator,
                                        fillUnitsWithoutTerminator, fillBytesWithoutTerminator};
    EXPECT_EQ(toWide("abcdef", 1252), L"");
    EXPECT_EQ(toNarrow(L"abcdef", 1252), "");
    std::uint16_t wide[4] = {0x7777, 0x7777, 0x7777, 0x7777};
    EXPECT_EQ(toWideIntoFromUnterminated("abcdef", 6, 1252, wide, 4), 0U);
    EXPECT_EQ(wide[0], 0);
    const std::uint16_t units[] = {'a', 'b', 'c'};
    char narrow[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(toNarrowInto(units, 3, 1252, narrow, 4), 0U);
    EXPECT_EQ(narrow[0], '\0');
}

// The platform names a size and then finds it too small itself.
int wideSizeThatDoesNotDo(std::uint32_t, const char*, wchar_t*, int capacity, platform::ConversionError* error) {
    if (capacity == 0) return 2;
    *error = platform::ConversionError::bufferTooSmall;
    return 0;
}

int narrowSizeThatDoesNotDo(std::uint32_t, const wchar_t*, char*, int capacity, platform::ConversionError* error) {
    if (capacity == 0) return 2;
    *error = platform::ConversionError::bufferTooSmall;
    return 0;
}

int unitSizeThatDoesNotDo(std::uint32_t, const char*, int, std::uint16_t*, int capacity,
                          platform::ConversionError* error) {
    if (capacity == 0) return 2;
    *error = platform::ConversionError::bufferTooSmall;
    return 0;
}

int byteSizeThatDoesNotDo(std::uint32_t, const std::uint16_t*, int, char*, int capacity,
                          platform::ConversionError* error) {
    if (capacity == 0) return 2;
    *error = platform::ConversionError::bufferTooSmall;
    return 0;
}

#ifdef NDEBUG
TEST_F(FakePlatform, APlatformThatBreaksItsOwnSizeGivesEmptyText) {
    platform::convertersForTesting() = {wideSizeThatDoesNotDo, narrowSizeThatDoesNotDo, unitSizeThatDoesNotDo,
                                        byteSizeThatDoesNotDo};
    EXPECT_EQ(toWide("abc", 1252), L"");
    EXPECT_EQ(toNarrow(L"abc", 1252), "");
    std::uint16_t wide[2] = {0x7777, 0x7777};
    EXPECT_EQ(toWideIntoFromUnterminated("abc", 3, 1252, wide, 2), 0U);
    const std::uint16_t units[] = {'a', 'b', 'c'};
    char narrow[2] = {'x', 'x'};
    EXPECT_EQ(toNarrowInto(units, 3, 1252, narrow, 2), 0U);
}
#else
using FakePlatformDeathTest = FakePlatform;
TEST_F(FakePlatformDeathTest, APlatformThatBreaksItsOwnSizeFailsTheInternalAssertion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::convertersForTesting().multiByteToWide = wideSizeThatDoesNotDo;
            toWide("abc", 1252);
        },
        "");
    EXPECT_DEATH(
        {
            platform::convertersForTesting().wideToMultiByte = narrowSizeThatDoesNotDo;
            toNarrow(L"abc", 1252);
        },
        "");
    EXPECT_DEATH(
        {
            platform::convertersForTesting().multiByteToUnits = unitSizeThatDoesNotDo;
            std::uint16_t wide[2];
            toWideIntoFromUnterminated("abc", 3, 1252, wide, 2);
        },
        "");
    EXPECT_DEATH(
        {
            platform::convertersForTesting().unitsToMultiByte = byteSizeThatDoesNotDo;
            const std::uint16_t units[3] = {'a'};
            char narrow[2];
            toNarrowInto(units, 1, 1252, narrow, 2);
        },
        "");
}
#endif

// --- code pages of more than three bytes a unit, on the real platform -------------------

// The platform's own answer with room to spare, or empty where it refuses the code page.
std::string systemNarrowing(const std::wstring& text, std::uint32_t codePage) {
    std::vector<char> out(10 * text.size() + 16);
    platform::ConversionError error = platform::ConversionError::none;
    const int written = platform::systemConverters().wideToMultiByte(codePage, text.c_str(), out.data(),
                                                                     static_cast<int>(out.size()), &error);
    return written > 0 ? std::string(out.data(), static_cast<std::size_t>(written) - 1) : std::string();
}

std::wstring repeated(const std::wstring& piece, std::size_t times) {
    std::wstring text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Narrowing gives exactly the system's conversion, however many bytes a unit the code page
// takes; where the system does not know a code page, the text is empty as for any other.
TEST(CodePageConversion, NarrowsToCodePagesOfMoreThanThreeBytesAUnitExactly) {
    const std::wstring texts[] = {
        // U+00E9 and "+": seven bytes of UTF-7 for two units
        repeated(units({0x00E9, '+'}), 200),
        // U+0080, four bytes in GB18030
        repeated(units({0x0080}), 100),
        // "a" and U+3042 HIRAGANA LETTER A: each switch of character set an escape in ISO-2022-JP
        repeated(units({'a', 0x3042}), 100),
        units({0x3042}),
        units({0x00E9}),
    };
    for (const std::uint32_t codePage : {65000U, 54936U, 50220U, 50221U, 50222U}) {
        for (const std::wstring& text : texts) {
            SCOPED_TRACE(testing::Message() << "code page " << codePage << ", " << text.size() << " units");
            const std::string expected = systemNarrowing(text, codePage);
            EXPECT_EQ(toNarrow(text, codePage), expected);
            const std::vector<std::uint16_t> source(text.begin(), text.end());
            for (const std::size_t capacity :
                 {std::size_t{1}, std::size_t{5}, 3 * text.size() + 3, expected.size(), expected.size() + 1}) {
                std::vector<char> out(capacity + 1, 'x');
                EXPECT_EQ(toNarrowInto(source.data(), source.size(), codePage, out.data(), capacity), expected.size());
                EXPECT_EQ(out, expectedBuffer<char>(expected, capacity, 'x')) << "capacity " << capacity;
            }
        }
    }
}

// Asked with no buffer, the platform's converters answer the size their conversion
// writes, terminator included, or 0 where they refuse the code page.
TEST(PlatformConverters, AnswerTheSizeTheirConversionNeedsWhenGivenNoBuffer) {
    const std::string narrow = bytes({0x61, 0xE9, 0x82, 0xA0, 0xC3, 0xA9, 0x2B, 0x80});
    const std::wstring wide = units({0x61, 0x00E9, 0x3042, 0x20AC, 0xD83D, 0xDE00, 0x0080, 0x2B});
    for (const std::uint32_t codePage :
         {0U, 1252U, 932U, 936U, 949U, 65001U, 65000U, 54936U, 50220U, kNoSuchCodePage}) {
        SCOPED_TRACE(testing::Message() << "code page " << codePage);
        const platform::Converters& system = platform::systemConverters();
        platform::ConversionError error = platform::ConversionError::none;
        std::vector<wchar_t> wideOut(64);
        const int widened = system.multiByteToWide(codePage, narrow.c_str(), wideOut.data(), 64, &error);
        EXPECT_EQ(system.multiByteToWide(codePage, narrow.c_str(), nullptr, 0, &error), widened);
        std::vector<char> narrowOut(64);
        const int narrowed = system.wideToMultiByte(codePage, wide.c_str(), narrowOut.data(), 64, &error);
        EXPECT_EQ(system.wideToMultiByte(codePage, wide.c_str(), nullptr, 0, &error), narrowed);
        if (codePage == kNoSuchCodePage) {
            EXPECT_EQ(widened, 0);
            EXPECT_EQ(narrowed, 0);
            EXPECT_EQ(error, platform::ConversionError::other);
        }
    }
}

// The platform's own narrowing to 65001 reads a surrogate pair as the character it holds
// (toUtf8 encodes each unit by itself): a pair gives that character's four bytes, a half
// without its partner U+FFFD, and a NUL unit of a counted text its byte 0.
TEST(PlatformConverters, NarrowTo65001ReadsSurrogatePairs) {
    const struct {
        const char* what;
        std::vector<std::uint16_t> units;
        std::string narrow;
    } cases[] = {
        {"U+1F600 GRINNING FACE", {0xD83D, 0xDE00}, bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"U+10000, the first pair", {0xD800, 0xDC00}, bytes({0xF0, 0x90, 0x80, 0x80})},
        {"U+10FFFF, the last pair", {0xDBFF, 0xDFFF}, bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        {"a pair between letters", {'a', 0xD83D, 0xDE00, 'b'}, bytes({'a', 0xF0, 0x9F, 0x98, 0x80, 'b'})},
        {"a high half alone", {'a', 0xD83D, 'b'}, bytes({'a', 0xEF, 0xBF, 0xBD, 'b'})},
        {"a high half at the end", {'a', 0xDBFF}, bytes({'a', 0xEF, 0xBF, 0xBD})},
        {"a low half alone", {0xDC00, 'b'}, bytes({0xEF, 0xBF, 0xBD, 'b'})},
        {"a low half before a high one", {0xDE00, 0xD83D}, bytes({0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD})},
        {"two high halves, then a low", {0xD83D, 0xD83D, 0xDE00}, bytes({0xEF, 0xBF, 0xBD, 0xF0, 0x9F, 0x98, 0x80})},
        // U+D7FF, U+E000 and U+FFFF, the units on either side of the halves
        {"the units beside the halves",
         {0xD7FF, 0xE000, 0xFFFF},
         bytes({0xED, 0x9F, 0xBF, 0xEE, 0x80, 0x80, 0xEF, 0xBF, 0xBF})},
        // U+00E9 behind a NUL and a pair
        {"a NUL inside", {'a', 0, 0xD83D, 0xDE00, 0, 0xE9}, bytes({'a', 0, 0xF0, 0x9F, 0x98, 0x80, 0, 0xC3, 0xA9})},
    };
    const platform::Converters& system = platform::systemConverters();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ConversionError error = platform::ConversionError::none;
        const int length = static_cast<int>(c.units.size());
        std::vector<char> out(64, 'x');
        const int written = system.unitsToMultiByte(65001, c.units.data(), length, out.data(), 64, &error);
        EXPECT_EQ(std::string(out.data(), static_cast<std::size_t>(std::max(written, 0))), c.narrow);
        EXPECT_EQ(system.unitsToMultiByte(65001, c.units.data(), length, nullptr, 0, &error), written);
        // The NUL-terminated form of the same text, up to its first NUL.
        const std::wstring wide(c.units.begin(), c.units.end());
        const std::string upToNul = c.narrow.substr(0, c.narrow.find('\0'));
        EXPECT_EQ(systemNarrowing(wide, 65001), upToNul);
    }
}

TEST(CodePageConversion, NarrowsToUtf7WithEverySequenceWhereThePlatformKnowsIt) {
    const std::wstring text = repeated(units({0x00E9, '+'}), 200);
    const std::string narrow = toNarrow(text, 65000);
    if (systemNarrowing(text, 65000).empty()) GTEST_SKIP() << "the platform has no UTF-7";
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += "+AOk-+-";  // U+00E9 as base64, then "+" as "+-"
    EXPECT_EQ(narrow, expected);
    EXPECT_EQ(toWide(narrow, 65000), text);
}

}  // namespace
}  // namespace hostkit
