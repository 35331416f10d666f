// What 932, 936, 949 and 1252 give, as measured under the Windows converters. The same
// expectations hold for every backend: on Windows they check the system's converters,
// elsewhere our own, which must answer the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "codePageSamples.h"
#include "text/gstringUtil.h"

namespace hostkit {
namespace {

// A sequence written as a number: one byte up to 0xFF, else a lead and a trail byte.
std::string sequenceBytes(std::uint16_t sequence) {
    std::string bytes;
    if (sequence > 0xFF) bytes.push_back(static_cast<char>(sequence >> 8));
    bytes.push_back(static_cast<char>(sequence & 0xFF));
    return bytes;
}

std::string hex(const std::string& bytes) {
    std::string text;
    for (const char byte : bytes) {
        static const char digits[] = "0123456789ABCDEF";
        text += digits[static_cast<unsigned char>(byte) >> 4];
        text += digits[static_cast<unsigned char>(byte) & 0xF];
    }
    return text;
}

std::string hex(const std::wstring& units) {
    std::string bytes;
    for (const wchar_t unit : units) {
        bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(unit) >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(static_cast<std::uint32_t>(unit) & 0xFF));
    }
    return hex(bytes);
}

// Compares long texts and names the first element that differs, not the whole text.
template <typename Text>
testing::AssertionResult sameText(const Text& actual, const Text& expected) {
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    if (i == actual.size() && i == expected.size()) return testing::AssertionSuccess();
    const auto near = [i](const Text& text) { return hex(text.substr(i, 4)); };
    return testing::AssertionFailure() << "first difference at element " << i << " of " << expected.size() << ": got "
                                       << near(actual) << " (length " << actual.size() << "), expected "
                                       << near(expected);
}

// Blocks of double-byte sequences that Windows maps onto consecutive units of the
// Private Use Area, lead byte first: every lead from firstLead to lastLead with every
// trail from firstTrail to lastTrail, except 0x7F.
struct PrivateUseBlock {
    std::uint32_t codePage;
    unsigned firstLead, lastLead, firstTrail, lastTrail;
    std::uint16_t firstUnit;
};

constexpr PrivateUseBlock kPrivateUseBlocks[] = {
    // 932: the user-defined area.
    {932, 0xF0, 0xF9, 0x40, 0xFC, 0xE000},
    // 936: the three user-defined areas, then codes unassigned among the symbols.
    {936, 0xAA, 0xAF, 0xA1, 0xFE, 0xE000},
    {936, 0xF8, 0xFE, 0xA1, 0xFE, 0xE234},
    {936, 0xA1, 0xA7, 0x40, 0xA0, 0xE4C6},
    {936, 0xA2, 0xA2, 0xAB, 0xB0, 0xE766},
    {936, 0xA2, 0xA2, 0xE3, 0xE4, 0xE76C},
    {936, 0xA2, 0xA2, 0xEF, 0xF0, 0xE76E},
    {936, 0xA2, 0xA2, 0xFD, 0xFE, 0xE770},
    {936, 0xA4, 0xA4, 0xF4, 0xFE, 0xE772},
    {936, 0xA5, 0xA5, 0xF7, 0xFE, 0xE77D},
    {936, 0xA6, 0xA6, 0xB9, 0xC0, 0xE785},
    {936, 0xA6, 0xA6, 0xD9, 0xDF, 0xE78D},
    {936, 0xA6, 0xA6, 0xEC, 0xED, 0xE794},
    {936, 0xA6, 0xA6, 0xF3, 0xF3, 0xE796},
    {936, 0xA6, 0xA6, 0xF6, 0xFE, 0xE797},
    {936, 0xA7, 0xA7, 0xC2, 0xD0, 0xE7A0},
    {936, 0xA7, 0xA7, 0xF2, 0xFE, 0xE7AF},
    {936, 0xA8, 0xA8, 0x96, 0xA0, 0xE7BC},
    {936, 0xA8, 0xA8, 0xBC, 0xBC, 0xE7C7},
    {936, 0xA8, 0xA8, 0xBF, 0xBF, 0xE7C8},
    {936, 0xA8, 0xA8, 0xC1, 0xC4, 0xE7C9},
    {936, 0xA8, 0xA8, 0xEA, 0xFE, 0xE7CD},
    {936, 0xA9, 0xA9, 0x58, 0x58, 0xE7E2},
    {936, 0xA9, 0xA9, 0x5B, 0x5B, 0xE7E3},
    {936, 0xA9, 0xA9, 0x5D, 0x5F, 0xE7E4},
    {936, 0xA9, 0xA9, 0x89, 0x95, 0xE7E7},
    {936, 0xA9, 0xA9, 0x97, 0xA3, 0xE7F4},
    {936, 0xA9, 0xA9, 0xF0, 0xFE, 0xE801},
    {936, 0xD7, 0xD7, 0xFA, 0xFE, 0xE810},
    {936, 0xFE, 0xFE, 0x50, 0xA0, 0xE815},
    // 949: the two user-defined rows.
    {949, 0xC9, 0xC9, 0xA1, 0xFE, 0xE000},
    {949, 0xFE, 0xFE, 0xA1, 0xFE, 0xE05E},
};

TEST(CodePageAgreement, PrivateUseBlocksMapBothWays) {
    std::size_t sequences = 0;
    for (const PrivateUseBlock& block : kPrivateUseBlocks) {
        SCOPED_TRACE(testing::Message() << "code page " << block.codePage << ", block from " << std::hex
                                        << block.firstLead << block.firstTrail);
        // The whole block as one text, each sequence behind an ASCII letter, so that
        // the converters go on correctly behind every one of them.
        std::string narrow;
        std::wstring wide;
        std::uint32_t unit = block.firstUnit;
        for (unsigned lead = block.firstLead; lead <= block.lastLead; ++lead) {
            for (unsigned trail = block.firstTrail; trail <= block.lastTrail; ++trail) {
                if (trail == 0x7F) continue;
                narrow += 'x';
                narrow += static_cast<char>(lead);
                narrow += static_cast<char>(trail);
                wide += L'x';
                wide += static_cast<wchar_t>(unit++);
                ++sequences;
            }
        }
        EXPECT_TRUE(sameText(toWide(narrow, block.codePage), wide));
        EXPECT_TRUE(sameText(toNarrow(wide, block.codePage), narrow));
    }
    EXPECT_EQ(sequences, 1880U + 2149U + 188U);
}

TEST(CodePageAgreement, SingleBytesOutsideTheCommonTables) {
    const testdata::CodePageSample cases[] = {
        {932, 0x80, 0x0080}, {932, 0xA0, 0xF8F0}, {932, 0xFD, 0xF8F1},
        {932, 0xFE, 0xF8F2}, {932, 0xFF, 0xF8F3}, {936, 0x80, 0x20AC},  // EURO SIGN
        {936, 0xFF, 0xF8F5}, {949, 0x80, 0x0080}, {949, 0xFF, 0xF8F7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", byte " << std::hex << c.sequence);
        const std::string narrow = "a" + sequenceBytes(c.sequence) + "b";
        const std::wstring wide = {L'a', static_cast<wchar_t>(c.unit), L'b'};
        EXPECT_TRUE(sameText(toWide(narrow, c.codePage), wide));
        EXPECT_TRUE(sameText(toNarrow(wide, c.codePage), narrow));
    }
}

// Places where converters are known to differ: the characters that shift between the
// JIS, GB and KS standards and the vendors' forms, the vendor extensions, and the
// neighbours of the Private Use blocks.
constexpr testdata::CodePageSample kNamedSamples[] = {
    {932, 0x5C, 0x005C},    // REVERSE SOLIDUS, not YEN SIGN
    {932, 0x7E, 0x007E},    // TILDE, not OVERLINE
    {932, 0xA1, 0xFF61},    // HALFWIDTH IDEOGRAPHIC FULL STOP
    {932, 0xDF, 0xFF9F},    // HALFWIDTH KATAKANA SEMI-VOICED SOUND MARK
    {932, 0x8140, 0x3000},  // IDEOGRAPHIC SPACE
    {932, 0x815C, 0x2015},  // HORIZONTAL BAR
    {932, 0x815F, 0xFF3C},  // FULLWIDTH REVERSE SOLIDUS
    {932, 0x8160, 0xFF5E},  // FULLWIDTH TILDE
    {932, 0x8161, 0x2225},  // PARALLEL TO
    {932, 0x817C, 0xFF0D},  // FULLWIDTH HYPHEN-MINUS
    {932, 0x8191, 0xFFE0},  // FULLWIDTH CENT SIGN
    {932, 0x8192, 0xFFE1},  // FULLWIDTH POUND SIGN
    {932, 0x81CA, 0xFFE2},  // FULLWIDTH NOT SIGN
    {932, 0x81FC, 0x25EF},  // LARGE CIRCLE
    {932, 0x8740, 0x2460},  // CIRCLED DIGIT ONE
    {932, 0x8782, 0x2116},  // NUMERO SIGN
    {932, 0x889F, 0x4E9C},  // the first kanji
    {932, 0xEAA4, 0x7199},  // the last kanji of the second level
    {932, 0xFA40, 0x2170},  // SMALL ROMAN NUMERAL ONE
    {932, 0xFA55, 0xFFE4},  // FULLWIDTH BROKEN BAR
    {932, 0xFC4B, 0x9ED1},  // the last vendor kanji
    {936, 0x8140, 0x4E02},  // the first extension hanzi
    {936, 0xA1A1, 0x3000},  // IDEOGRAPHIC SPACE, behind a Private Use block
    {936, 0xA1A4, 0x00B7},  // MIDDLE DOT
    {936, 0xA1AA, 0x2014},  // EM DASH
    {936, 0xA1AD, 0x2026},  // HORIZONTAL ELLIPSIS
    {936, 0xA2A1, 0x2170},  // SMALL ROMAN NUMERAL ONE
    {936, 0xA2E5, 0x3220},  // PARENTHESIZED IDEOGRAPH ONE
    {936, 0xA3A4, 0xFFE5},  // FULLWIDTH YEN SIGN
    {936, 0xA6E0, 0xFE35},  // PRESENTATION FORM FOR VERTICAL LEFT PARENTHESIS
    {936, 0xA7A1, 0x0410},  // CYRILLIC CAPITAL LETTER A
    {936, 0xA844, 0x2015},  // HORIZONTAL BAR
    {936, 0xA95C, 0x2010},  // HYPHEN
    {936, 0xA9A4, 0x2500},  // BOX DRAWINGS LIGHT HORIZONTAL, behind a Private Use block
    {936, 0xAAA0, 0x7371},  // before the first user-defined area
    {936, 0xD7F9, 0x5EA7},  // the last hanzi of the second level
    {936, 0xF7FE, 0x9F44},  // the last hanzi
    {936, 0xFE4F, 0xFA29},  // CJK COMPATIBILITY IDEOGRAPH-FA29
    {949, 0x8141, 0xAC02},  // the first extension hangul
    {949, 0xA1A4, 0x00B7},  // MIDDLE DOT
    {949, 0xA2E6, 0x20AC},  // EURO SIGN
    {949, 0xA2E7, 0x00AE},  // REGISTERED SIGN
    {949, 0xB0A1, 0xAC00},  // HANGUL SYLLABLE GA
    {949, 0xC8FE, 0xD79D},  // the last hangul of the standard set
    {949, 0xCAA1, 0x4F3D},  // the first hanja
    {949, 0xFDFE, 0x8A70},  // the last hanja
};

void expectRoundTrip(const testdata::CodePageSample& sample) {
    SCOPED_TRACE(testing::Message() << "code page " << sample.codePage << ", sequence " << std::hex << sample.sequence);
    const std::string narrow = sequenceBytes(sample.sequence);
    const std::wstring wide(1, static_cast<wchar_t>(sample.unit));
    EXPECT_TRUE(sameText(toWide(narrow, sample.codePage), wide));
    EXPECT_TRUE(sameText(toNarrow(wide, sample.codePage), narrow));
}

TEST(CodePageAgreement, NamedCharactersMapBothWays) {
    for (const auto& sample : kNamedSamples) expectRoundTrip(sample);
}

TEST(CodePageAgreement, SampleOfEveryCodePageMapsBothWays) {
    for (const auto& sample : testdata::kRoundTripSamples) expectRoundTrip(sample);
}

TEST(CodePageAgreement, SamplesOfACodePageConvertTogetherAsOneText) {
    for (const std::uint32_t codePage : {1252U, 932U, 936U, 949U}) {
        std::string narrow;
        std::wstring wide;
        for (const auto& sample : testdata::kRoundTripSamples) {
            if (sample.codePage != codePage) continue;
            narrow += sequenceBytes(sample.sequence);
            wide += static_cast<wchar_t>(sample.unit);
        }
        // Behind zero to seven letters, so that every sequence meets every alignment.
        for (std::size_t shift = 0; shift < 8; ++shift) {
            SCOPED_TRACE(testing::Message() << "code page " << codePage << ", behind " << shift << " letters");
            const std::string letters(shift, 'a');
            const std::wstring wideLetters(shift, L'a');
            EXPECT_TRUE(sameText(toWide(letters + narrow, codePage), wideLetters + wide));
            EXPECT_TRUE(sameText(toNarrow(wideLetters + wide, codePage), letters + narrow));
        }
    }
}

TEST(CodePageAgreement, CharactersTwiceIn932NarrowToOneOfTheirSequences) {
    for (const auto& sample : testdata::kWidenOnlySamples) {
        SCOPED_TRACE(testing::Message() << "sequence " << std::hex << sample.sequence);
        const std::wstring wide(1, static_cast<wchar_t>(sample.unit));
        EXPECT_TRUE(sameText(toWide(sequenceBytes(sample.sequence), sample.codePage), wide));
        EXPECT_TRUE(sameText(toNarrow(wide, sample.codePage), sequenceBytes(sample.narrowsTo)));
    }
}

}  // namespace
}  // namespace hostkit
