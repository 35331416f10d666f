// The library's conversions against the committed tables, for every code page that has
// one: every single byte, every lead+trail pair, every BMP unit narrowed, and the
// sequences whose reading is the converters' own (lone and invalid lead bytes, NULs).
// Run through the string forms and through the forms into the caller's 16-bit units.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codePageTableData.h"
#if !defined(_WIN32)
#include "platform/cp1252Widening.h"
#endif
#include "platform/codePageTable.h"
#include "text/gstringUtil.h"
#include "textLiterals.h"

namespace hostkit {
namespace {

using platform::CodePageTable;
using test::bytes;
using test::units;

std::vector<std::uint16_t> widenedUnits(const std::string& text, std::uint32_t codePage) {
    std::vector<std::uint16_t> out(text.size() + 1);
    const std::size_t length = toWideIntoFromUnterminated(text.data(), text.size(), codePage, out.data(), out.size());
    out.resize(length);
    return out;
}

std::vector<std::uint16_t> asUnits(const std::wstring& text) { return {text.begin(), text.end()}; }

std::string narrowedBytes(const std::vector<std::uint16_t>& text, std::uint32_t codePage) {
    std::string out(2 * text.size() + 1, '\0');
    out.resize(toNarrowInto(text.data(), text.size(), codePage, &out[0], out.size()));
    return out;
}

// Both forms give expected for text.
void expectWidened(const std::string& text, std::uint32_t codePage, const std::vector<std::uint16_t>& expected) {
    EXPECT_EQ(asUnits(toWide(text, codePage)), expected);
    EXPECT_EQ(widenedUnits(text, codePage), expected);
}

TEST(CodePageTables, EveryByteAndEveryPairWidenAsTheTableSays) {
    const auto tables = test::allCodePageTables();
    ASSERT_GE(tables.size(), 60U);
    for (const CodePageTable* table : tables) {
        SCOPED_TRACE(testing::Message() << "code page " << table->codePage);
        // Every byte that does not lead, in one text; a lead byte at its end stands alone.
        std::string singles;
        std::vector<std::uint16_t> expected;
        for (unsigned byte = 1; byte < 256; ++byte) {
            if (test::tableLeads(*table, byte)) continue;
            singles.push_back(static_cast<char>(byte));
            expected.push_back(test::tableByteUnit(*table, byte));
        }
        expectWidened(singles, table->codePage, expected);
        if (!table->doubleByte()) continue;
        std::string pairs;
        expected.clear();
        for (unsigned lead = 0x80; lead < 256; ++lead) {
            if (!test::tableLeads(*table, lead)) continue;
            for (unsigned trail = 1; trail < 256; ++trail) {
                pairs.push_back(static_cast<char>(lead));
                pairs.push_back(static_cast<char>(trail));
                expected.push_back(test::tablePairUnit(*table, lead, trail));
            }
        }
        expectWidened(pairs, table->codePage, expected);
    }
}

TEST(CodePageTables, EveryBmpUnitNarrowsAsTheTableSays) {
    for (const CodePageTable* table : test::allCodePageTables()) {
        SCOPED_TRACE(testing::Message() << "code page " << table->codePage);
        std::vector<std::uint16_t> all;
        std::string expected;
        for (unsigned unit = 1; unit < 0x10000; ++unit) {
            all.push_back(static_cast<std::uint16_t>(unit));
            expected += test::tableNarrowed(*table, unit);
        }
        EXPECT_EQ(narrowedBytes(all, table->codePage), expected);
        EXPECT_EQ(toNarrow(std::wstring(all.begin(), all.end()), table->codePage), expected);
    }
}

// The narrowing's way past the table for ASCII is taken for exactly the single-byte tables
// that narrow units 0 to 127 to themselves (the EBCDIC ones do not).
TEST(CodePageTables, AsciiNarrowsAsItselfExactlyWhereTheTableSaysSo) {
    int passing = 0;
    for (const CodePageTable* table : test::allCodePageTables()) {
        SCOPED_TRACE(testing::Message() << "code page " << table->codePage);
        bool same = !table->doubleByte();
        for (unsigned unit = 0; unit < 0x80 && same; ++unit) {
            same = test::tableNarrowed(*table, unit) == std::string(1, static_cast<char>(unit));
        }
        EXPECT_EQ(platform::narrowsAsciiAsItself(*table), same);
        passing += same;
    }
    EXPECT_GT(passing, 40);
}

// A lead byte takes whatever byte follows it but a NUL; before a NUL or at the end it gives
// the lone-lead unit, and the NUL ends the text as anywhere else.
TEST(CodePageTables, LeadBytesBeforeNulAtTheEndAndBeforeAnyOtherByte) {
    for (const CodePageTable* table : test::allCodePageTables()) {
        if (!table->doubleByte()) continue;
        SCOPED_TRACE(testing::Message() << "code page " << table->codePage);
        for (unsigned lead = 0x80; lead < 256; ++lead) {
            if (!test::tableLeads(*table, lead)) continue;
            const char l = static_cast<char>(lead);
            expectWidened(std::string{'a', l}, table->codePage, {'a', table->loneLeadUnit});
            expectWidened(std::string{'a', l, '\0', 'b'}, table->codePage, {'a', table->loneLeadUnit});
            // The byte after a lead byte is taken, also where it is a lead byte itself.
            expectWidened(std::string{l, l, 'b'}, table->codePage, {test::tablePairUnit(*table, lead, lead), 'b'});
        }
    }
}

// Sequences as the Windows converters under wine answered them.
TEST(CodePageTables, SequencesAsTheWindowsConvertersGiveThem) {
    const struct {
        std::uint32_t codePage;
        std::string text;
        std::vector<std::uint16_t> expected;
    } cases[] = {
        {932, bytes({0x81}), {0x30FB}},                    // lone lead: U+30FB KATAKANA MIDDLE DOT
        {932, bytes({0x81, 0x05, 0x62}), {0x30FB, 0x62}},  // invalid trail taken with its lead
        {932, bytes({0x81, 0xFF, 0x40}), {0x30FB, 0x40}},
        {932, bytes({0x81, 0x81, 0x40}), {0xFF1D, 0x40}},  // U+FF1D FULLWIDTH EQUALS SIGN
        {932, bytes({0xFF, 0x61}), {0xF8F3, 0x61}},        // a byte of the private use area
        {936, bytes({0xA1, 0x05, 0x62}), {0x3F, 0x62}},
        {936, bytes({0x80, 0x61}), {0x20AC, 0x61}},  // U+20AC EURO SIGN
        {949, bytes({0xA1}), {0x3F}},
        {949, bytes({0x61, 0xA2, 0xE8, 0x20, 0x62}), {0x61, 0x3F, 0x20, 0x62}},  // nothing after A2 E8 lost
        {950, bytes({0xA1, 0x81, 0x40}), {0x3F, 0x40}},
        {1252, bytes({0x81, 0x8D}), {0x81, 0x8D}},  // C1 controls of the same value
        {1250, bytes({0x81}), {0x81}},
        {1258, bytes({0x41, 0xEC}), {0x41, 0x0301}},  // a letter and its mark stay apart
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        expectWidened(c.text, c.codePage, c.expected);
    }
}

// Best fit and the default character, and surrogates each by itself.
TEST(CodePageTables, NarrowingBestFitsAsTheWindowsConvertersDo) {
    const struct {
        std::uint32_t codePage;
        std::vector<std::uint16_t> text;
        std::string expected;
    } cases[] = {
        {1252, {0x0100, 0x0141}, "AL"},  // U+0100 A WITH MACRON, U+0141 L WITH STROKE
        {1252, {0xD83D, 0xDE00}, "??"},  // a surrogate pair: each half the default
        {37, {0x0100}, bytes({0x6F})},   // EBCDIC's "?"
        {932, {0x30FB}, bytes({0x81, 0x45})}, {932, {0xD83D, 0xDE00, 'a'}, "??a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        EXPECT_EQ(narrowedBytes(c.text, c.codePage), c.expected);
        EXPECT_EQ(toNarrow(std::wstring(c.text.begin(), c.text.end()), c.codePage), c.expected);
    }
}

#if !defined(_WIN32)
// Both roads of the POSIX 1252 widening, into both kinds of unit, at every length up to a
// few blocks and from every offset: bytes of 0x80 to 0x9F among others, in runs and alone,
// the last block overlapping the one before it.
template <typename Unit>
void expectBothRoadsWiden(const std::vector<unsigned char>& bytes, const CodePageTable& table) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t length = 0; offset + length <= bytes.size(); ++length) {
            std::vector<Unit> expected(length);
            for (std::size_t i = 0; i < length; ++i) {
                expected[i] = static_cast<Unit>(test::tableByteUnit(table, bytes[offset + i]));
            }
            std::vector<Unit> portable(length + 1, Unit(0x5A5A));
            platform::cp1252::widenPortable(bytes.data() + offset, length, portable.data());
            EXPECT_EQ(portable.back(), Unit(0x5A5A)) << "written past the end, length " << length;
            portable.pop_back();
            EXPECT_EQ(portable, expected) << "portable, offset " << offset << ", length " << length;
#if defined(HOSTKIT_CP1252_SHUFFLE)
            if (!platform::hasByteShuffles()) continue;
            std::vector<Unit> shuffled(length + 1, Unit(0x5A5A));
            platform::cp1252::widenShuffled(bytes.data() + offset, length, shuffled.data());
            EXPECT_EQ(shuffled.back(), Unit(0x5A5A)) << "written past the end, length " << length;
            shuffled.pop_back();
            EXPECT_EQ(shuffled, expected) << "shuffled, offset " << offset << ", length " << length;
#endif
        }
    }
}

TEST(Cp1252Widening, BothRoadsGiveTheMeasuredUnitsAtEveryLengthAndOffset) {
    const CodePageTable* table = platform::codePageTable(1252);
    ASSERT_NE(table, nullptr);
    std::vector<unsigned char> bytes;
    for (unsigned byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<unsigned char>(byte));
    std::mt19937 random(1252);
    for (int i = 0; i < 80; ++i) {
        const unsigned draw = random() % 4;
        bytes.push_back(static_cast<unsigned char>(draw == 0 ? 'a' + random() % 26 : 0x80 + random() % (draw * 32)));
    }
    expectBothRoadsWiden<std::uint16_t>(bytes, *table);
    expectBothRoadsWiden<wchar_t>(bytes, *table);
}
#endif

}  // namespace
}  // namespace hostkit
