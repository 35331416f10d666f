#include "pieceConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "text/gstringUtil.h"
#include "textLiterals.h"

namespace {

using hostkit::CharacterLayout;
using hostkit::ConversionTotals;
using hostkit::convertPieces;
using hostkit::test::bytes;

struct Converted {
    std::string text;
    ConversionTotals totals;
};

// Converts input read in pieces of pieceSize, and at most readSize bytes per read, so
// that pieces end at every position the reads allow.
Converted convert(std::uint32_t from, std::uint32_t to, const std::string& input, std::size_t pieceSize,
                  std::size_t readSize = std::string::npos) {
    Converted converted;
    std::size_t at = 0;
    converted.totals = convertPieces(
        from, to,
        [&](char* buffer, std::size_t capacity) {
            const std::size_t count = std::min({capacity, readSize, input.size() - at});
            input.copy(buffer, count, at);
            at += count;
            return count;
        },
        [&](const char* text, std::size_t length) { converted.text.append(text, length); }, pieceSize);
    return converted;
}

// Texts of each layout with characters of every length, so that some piece ends
// inside a character wherever the pieces fall.
const struct {
    std::uint32_t codePage;
    std::string text;
} kSamples[] = {
    // "Résumé – naïve €", then U+00E9 and U+20AC over and over
    {1252, bytes({0x52, 0xE9, 0x73, 0x75, 0x6D, 0xE9, 0x20, 0x96, 0x20, 0x6E,
                  0x61, 0xEF, 0x76, 0x65, 0x20, 0x80, 0xE9, 0x80, 0xE9, 0x80})},
    // "日本語のテキスト a" in Shift_JIS: lead bytes, and trail bytes that look like leads (0x96 0x7B)
    {932, bytes({0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0x82, 0xCC, 0x83, 0x65, 0x83, 0x4C,
                 0x83, 0x58, 0x83, 0x67, 0x20, 0x61, 0x93, 0xFA, 0x81, 0x81, 0x81, 0x81})},
    // "中文文本 a" in GBK
    {936, bytes({0xD6, 0xD0, 0xCE, 0xC4, 0xCE, 0xC4, 0xB1, 0xBE, 0x20, 0x61, 0xD6, 0xD0, 0xB1, 0xBE})},
    // "한국어 텍스트 a" in UHC
    {949, bytes({0xC7, 0xD1, 0xB1, 0xB9, 0xBE, 0xEE, 0x20, 0xC5, 0xD8, 0xBD, 0xBA, 0xC6, 0xAE, 0x20, 0x61})},
    // "中文 a" in Big5
    {950, bytes({0xA4, 0xA4, 0xA4, 0xE5, 0x20, 0x61, 0xA4, 0xA4})},
    // "é€😀a" in UTF-8: two, three and four bytes
    {65001, bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F,
                   0x98, 0x80})},
};

TEST(PieceConversion, PiecesOfEverySizeGiveTheWholeTextsConversion) {
    for (const auto& sample : kSamples) {
        ASSERT_NE(hostkit::sourceLayout(sample.codePage), CharacterLayout::unsupported) << sample.codePage;
        const std::string whole = hostkit::toUtf8(hostkit::toWide(sample.text, sample.codePage));
        const Converted once = convert(sample.codePage, 65001, sample.text, 1 << 16);
        EXPECT_EQ(once.text, whole) << sample.codePage;
        EXPECT_EQ(once.totals.bytesRead, sample.text.size());
        for (std::size_t pieceSize = 8; pieceSize <= 12; ++pieceSize) {
            for (std::size_t readSize = 1; readSize <= pieceSize; ++readSize) {
                const Converted pieces = convert(sample.codePage, 65001, sample.text, pieceSize, readSize);
                EXPECT_EQ(pieces.text, whole)
                    << sample.codePage << " pieces of " << pieceSize << ", reads of " << readSize;
                EXPECT_EQ(pieces.totals.substituted, once.totals.substituted) << sample.codePage;
            }
        }
    }
}

// The reference the pieces must equal: each run between NULs converted at once.
std::string convertedWhole(std::uint32_t from, std::uint32_t to, const std::string& input) {
    std::string out;
    for (std::size_t at = 0; at <= input.size();) {
        const std::size_t nul = std::min(input.find('\0', at), input.size());
        out += hostkit::toNarrow(hostkit::toWide(input.substr(at, nul - at), from), to);
        if (nul < input.size()) out += '\0';
        at = nul + 1;
    }
    return out;
}

// Bytes where code pages read differently: lead and trail bytes at the ends of their
// ranges, bytes no table assigns, UTF-8 leads, continuations and non-characters, NUL.
const unsigned char kAdversarialBytes[] = {0x00, 0x3F, 0x40, 0x41, 0x7E, 0x7F, 0x80, 0x81, 0x8D, 0x9F,
                                           0xA0, 0xA1, 0xBD, 0xBF, 0xC0, 0xC2, 0xC7, 0xDF, 0xE0, 0xED,
                                           0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFC, 0xFD, 0xFE, 0xFF};

// Random strings, half their bytes from kAdversarialBytes, the rest any byte.
std::vector<std::string> adversarialStrings(std::uint32_t seed, std::size_t count, std::size_t length) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAdversarialBytes - 1);
    std::vector<std::string> strings;
    for (std::size_t i = 0; i < count; ++i) {
        std::string text;
        for (std::size_t j = 0; j < length; ++j) {
            text.push_back(
                static_cast<char>(anyByte(random) < 128 ? kAdversarialBytes[pick(random)] : anyByte(random)));
        }
        strings.push_back(text);
    }
    return strings;
}

// Source code pages of every layout the tool cuts (500: EBCDIC, where ASCII bytes are
// other letters).
const std::uint32_t kDifferentialCodePages[] = {932, 936, 949, 950, 65001, 1252, 500};

// Pieces of 16 bytes over every string shifted by 0 to 15 bytes: a piece boundary falls
// before every byte of every string, and wherever the reads stop.
TEST(PieceConversion, RandomBytesAtEveryBoundaryConvertAsTheWholeText) {
    constexpr std::size_t kPiece = 16;
    for (const std::uint32_t codePage : kDifferentialCodePages) {
        std::size_t differences = 0;
        std::size_t countDifferences = 0;
        for (const std::string& text : adversarialStrings(codePage, 200, 24)) {
            for (std::size_t shift = 0; shift < kPiece; ++shift) {
                const std::string input = std::string(shift, 'a') + text + "bc";
                const Converted pieces = convert(codePage, 65001, input, kPiece, shift % 2 == 0 ? kPiece : 5);
                if (pieces.text != convertedWhole(codePage, 65001, input) && ++differences <= 3) {
                    ADD_FAILURE() << codePage << ": shift " << shift << ", bytes " << ::testing::PrintToString(text);
                }
                const Converted once = convert(codePage, 65001, input, 1 << 16);
                if (pieces.totals.substituted != once.totals.substituted && ++countDifferences <= 3) {
                    ADD_FAILURE() << codePage << ": shift " << shift << ", " << pieces.totals.substituted
                                  << " substituted in pieces, " << once.totals.substituted << " at once, bytes "
                                  << ::testing::PrintToString(text);
                }
            }
        }
        EXPECT_EQ(differences, 0U) << codePage;
        EXPECT_EQ(countDifferences, 0U) << codePage;
    }
}

// Seven random bytes across the first cut of the tool's own 64 KiB pieces, after text
// of whole characters: the tails begin at each of the 24 offsets from 7 bytes before
// the tables' cut (the lookahead before the piece's end) to the piece's end, so that
// they straddle every place a cut could fall.
TEST(PieceConversion, RandomTailsAtTheToolsPieceBoundaryConvertAsTheWholeText) {
    const std::size_t cut = hostkit::kConversionPieceSize - hostkit::kConversionLookahead;
    for (const std::uint32_t codePage : kDifferentialCodePages) {
        std::size_t differences = 0;
        std::size_t i = 0;
        for (const std::string& tail : adversarialStrings(codePage + 1, 150, 7)) {
            const std::string input = std::string(cut - 7 + i++ % 24, 'x') + tail + std::string(40, 'y');
            if (convert(codePage, 65001, input, hostkit::kConversionPieceSize).text !=
                    convertedWhole(codePage, 65001, input) &&
                ++differences <= 3) {
                ADD_FAILURE() << codePage << ": tail " << ::testing::PrintToString(tail);
            }
        }
        EXPECT_EQ(differences, 0U) << codePage;
    }
}

TEST(PieceConversion, PiecesEndBeforeACharacterTheBytesCut) {
    const struct {
        std::uint32_t codePage;
        std::string text;
        std::size_t whole;
    } cases[] = {
        {932, bytes({0x61, 0x93}), 1},        // a lead byte at the end
        {932, bytes({0x93, 0xFA, 0x96}), 2},  // 0x96 leads here
        {932, bytes({0x96, 0x7B, 0x96}), 2},  // ... and 0x7B trails
        {932, bytes({0x83, 0x96, 0x61}), 3},  // 0x96 trails 0x83: nothing is cut
        {932, bytes({0x93, 0x00, 0x93}), 2},  // a NUL ends the lead before it
        {932, bytes({0xA0, 0xA0}), 2},        // single bytes in 932
        {936, bytes({0x81, 0x81, 0x81}), 2},
        {949, bytes({0xC7}), 0},
        {65001, bytes({0x61, 0xE2, 0x82}), 1},
        {65001, bytes({0xE2, 0x82, 0xAC}), 3},
        {65001, bytes({0xF0, 0x9F, 0x98}), 0},
        {65001, bytes({0x80, 0x80, 0x80, 0x80}), 4},  // continuation bytes with no lead
        {65001, bytes({0xFF}), 1},
        {1252, bytes({0x61, 0x81}), 2},
    };
    for (const auto& c : cases) {
        const auto layout = hostkit::sourceLayout(c.codePage);
        EXPECT_EQ(hostkit::wholeCharacters(c.codePage, layout, reinterpret_cast<const unsigned char*>(c.text.data()),
                                           c.text.size()),
                  c.whole)
            << c.codePage << " case of " << c.text.size() << " bytes ending "
            << int(static_cast<unsigned char>(c.text.back()));
    }
}

TEST(PieceConversion, SubstitutedCharactersAreCountedOnce) {
    const struct {
        std::uint32_t from;
        std::uint32_t to;
        std::string input;
        std::uint64_t substituted;
    } cases[] = {
        {65001, 932, "caf\xC3\xA9 \xE6\x97\xA5", 1},   // é is not in 932; 日 is
        {65001, 1252, "\xE6\x97\xA5\xE6\x9C\xAC", 2},  // 日本
        {65001, 1252,
         "a\xFF"
         "b",
         1},                                          // an invalid byte: U+FFFD, then "?"
        {65001, 65001, "\xEF\xBF\xBD", 0},            // U+FFFD itself
        {65001, 1252, "\xEF\xBF\xBD", 1},             // ... which 1252 lacks
        {65001, 65001, "\xF0\x9F\x98\x80", 1},        // U+1F600, written unit by unit
        {1252, 932, "Why?", 0},                       // a "?" of the text is no substitute
        {932, 65001, bytes({0x93, 0xFA, 0x93}), 1},   // a lead byte cut off at the end
        {1252, 65001, bytes({0x80, 0x81, 0xFF}), 0},  // every byte of 1252 reads
        {949, 936, bytes({0xC7, 0xD1}), 1},           // 한 is not in GBK
    };
    for (const auto& c : cases) {
        const Converted converted = convert(c.from, c.to, c.input, 8);
        EXPECT_EQ(converted.totals.substituted, c.substituted) << c.from << " to " << c.to << ": " << c.input;
    }
}

TEST(PieceConversion, NulBytesPassThrough) {
    const std::string input("a\0\xC3\xA9\0\0b", 7);
    const Converted converted = convert(65001, 1252, input, 8, 1);
    EXPECT_EQ(converted.text, std::string("a\0\xE9\0\0b", 6));
    EXPECT_EQ(converted.totals.substituted, 0U);
    EXPECT_EQ(converted.totals.bytesWritten, 6U);
}

// Every single-byte code page the platform converts with is a source, whatever ASCII's
// bytes are in it; stateful ones are refused for being stateful, known or not.
TEST(PieceConversion, SourceLayoutOfEveryKindOfCodePage) {
    const struct {
        std::uint32_t codePage;
        CharacterLayout layout;
    } cases[] = {
        {500, CharacterLayout::singleByte},   // EBCDIC international
        {875, CharacterLayout::singleByte},   // EBCDIC Greek
        {1026, CharacterLayout::singleByte},  // EBCDIC Turkish
        {1047, CharacterLayout::singleByte},  // EBCDIC Latin 1
        {1140, CharacterLayout::singleByte},  // EBCDIC with the euro sign
        {437, CharacterLayout::singleByte},    {850, CharacterLayout::singleByte},
        {866, CharacterLayout::singleByte},    {874, CharacterLayout::singleByte},
        {1250, CharacterLayout::singleByte},   {1251, CharacterLayout::singleByte},
        {1253, CharacterLayout::singleByte},   {1361, CharacterLayout::leadByte},  // Johab
        {10001, CharacterLayout::leadByte},                                        // Mac Japanese
        {20932, CharacterLayout::leadByte},                                        // EUC-JP as a double-byte code page
        {932, CharacterLayout::leadByte},      {950, CharacterLayout::leadByte},
        {54936, CharacterLayout::unsupported},  // GB18030: four bytes a character too
        {65000, CharacterLayout::stateful},     // UTF-7
        {50220, CharacterLayout::stateful},     // ISO-2022-JP
        {50225, CharacterLayout::stateful},     // ISO-2022-KR
        {52936, CharacterLayout::stateful},     // HZ-GB-2312
        {57002, CharacterLayout::stateful},     // ISCII Devanagari
    };
    for (const auto& c : cases) {
        if (c.layout != CharacterLayout::stateful && !hostkit::codePageIsKnown(c.codePage))
            continue;  // not on this platform
        EXPECT_EQ(hostkit::sourceLayout(c.codePage), c.layout) << c.codePage;
        EXPECT_EQ(hostkit::sourceRefusal(c.codePage).empty(),
                  c.layout == CharacterLayout::singleByte || c.layout == CharacterLayout::leadByte)
            << c.codePage;
    }
    // Both platforms know EBCDIC 500: "ABC" is C1 C2 C3 in it.
    ASSERT_TRUE(hostkit::codePageIsKnown(500));
    EXPECT_EQ(convert(1252, 500, "ABC", 8).text, bytes({0xC1, 0xC2, 0xC3}));
    EXPECT_EQ(convert(500, 1252, bytes({0xC1, 0xC2, 0xC3}), 8).text, "ABC");
    EXPECT_NE(hostkit::sourceRefusal(65000).find("stateful"), std::string::npos);
}

TEST(PieceConversion, CodePagesTheToolCannotCutAreRefused) {
    EXPECT_FALSE(hostkit::codePageIsKnown(12345));
    EXPECT_EQ(hostkit::sourceLayout(12345), CharacterLayout::unsupported);
    EXPECT_EQ(hostkit::sourceLayout(1252), CharacterLayout::singleByte);
    EXPECT_EQ(hostkit::sourceLayout(1251), CharacterLayout::singleByte);
    EXPECT_EQ(hostkit::sourceLayout(932), CharacterLayout::leadByte);
    EXPECT_EQ(hostkit::sourceLayout(65001), CharacterLayout::utf8);
}

}  // namespace
