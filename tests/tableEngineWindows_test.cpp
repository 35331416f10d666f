// The table engine against the Windows converters themselves, for every committed table:
// every byte and pair, every BMP unit narrowed, and random sequences of the bytes whose
// reading depends on their neighbours (lead bytes, trails, NULs, ASCII). The engine is the
// POSIX backend's; here it is built for Windows only to be compared.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codePageTableData.h"
#include "platform/tableConversion.h"

namespace hostkit {
namespace {

using platform::CodePageTable;

// Passing the length explicitly makes a NUL in the text convert like any other byte instead of
// ending it. Windows' wchar_t is 16 bits wide, so its units copy unchanged into the vector the
// engine's result is compared with.
std::vector<std::uint16_t> systemWidened(std::uint32_t codePage, const std::string& text) {
    // MultiByteToWideChar rejects a length of 0 as an error.
    if (text.empty()) return {};
    std::vector<wchar_t> out(text.size());
    const int count = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                          static_cast<int>(out.size()));
    // A failed call returns 0 and gives an empty vector, which shows up as a mismatch wherever the
    // engine wrote something.
    return {out.begin(), out.begin() + (count > 0 ? count : 0)};
}

// Gives the engine the same room as the system call, one unit per byte, then cuts the vector to
// the count it reports.
std::vector<std::uint16_t> engineWidened(const CodePageTable& table, const std::string& text) {
    std::vector<std::uint16_t> out(text.size());
    const std::size_t count = platform::widenWithTable(table, reinterpret_cast<const unsigned char*>(text.data()),
                                                       text.size(), out.data(), out.size());
    out.resize(count);
    return out;
}

// Two bytes per unit leave room for a lead and its trail. With flags 0 and no default character
// given, Windows applies its best-fit mappings and its own replacement character, so the engine
// has to match those too.
std::string systemNarrowed(std::uint32_t codePage, const std::vector<std::uint16_t>& text) {
    std::string out(2 * text.size(), '\0');
    const int count =
        WideCharToMultiByte(codePage, 0, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()),
                            &out[0], static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return out;
}

std::string engineNarrowed(const CodePageTable& table, const std::vector<std::uint16_t>& text) {
    std::string out(2 * text.size(), '\0');
    out.resize(platform::narrowWithTable(table, text.data(), text.size(), &out[0], out.size()));
    return out;
}

TEST(TableEngine, EveryByteEveryPairAndEveryUnitAsTheWindowsConverters) {
    for (const CodePageTable* table : test::allCodePageTables()) {
        SCOPED_TRACE(testing::Message() << "code page " << table->codePage);
        std::string all;
        for (unsigned byte = 0; byte < 256; ++byte) {
            // A lead byte here would pair with the byte after it and shift the reading of the
            // rest; leads get their pairs below.
            if (test::tableLeads(*table, byte)) continue;
            all.push_back(static_cast<char>(byte));
        }
        for (unsigned lead = 0x80; lead < 256; ++lead) {
            if (!test::tableLeads(*table, lead)) continue;
            for (unsigned trail = 1; trail < 256; ++trail) {
                all.push_back(static_cast<char>(lead));
                all.push_back(static_cast<char>(trail));
            }
        }
        EXPECT_EQ(engineWidened(*table, all), systemWidened(table->codePage, all));
        std::vector<std::uint16_t> units;
        // In ascending order the surrogates stand unpaired, except 0xDBFF followed by 0xDC00,
        // which form a valid pair.
        for (unsigned unit = 0; unit < 0x10000; ++unit) units.push_back(static_cast<std::uint16_t>(unit));
        EXPECT_EQ(engineNarrowed(*table, units), systemNarrowed(table->codePage, units));
    }
}

TEST(TableEngine, RandomSequencesAsTheWindowsConverters) {
    // The fixed seed, with plain remainders instead of a library distribution, repeats the same
    // sequences on every run.
    std::mt19937 random(24);
    for (const CodePageTable* table : test::allCodePageTables()) {
        SCOPED_TRACE(testing::Message() << "code page " << table->codePage);
        // The bytes whose neighbours matter: NUL, ASCII, a few leads and trails.
        std::vector<char> pool = {
            '\0', 'a', '@', 0x7F, static_cast<char>(0x80), static_cast<char>(0xA1), static_cast<char>(0xFF),
            0x05, 0x40};
        // Adds 19 bytes, 0x80, 0x87 and so on up to 0xFE.
        for (unsigned byte = 0x80; byte < 256; byte += 7) pool.push_back(static_cast<char>(byte));
        // 0xD83D followed by 0xDE00 is a surrogate pair; in other orders they are lone surrogates.
        std::vector<std::uint16_t> unitPool = {0, 'a', 0x00E9, 0x0100, 0x20AC, 0x3042, 0x4E2D, 0xD83D, 0xDE00, 0xFFFD};
        for (int round = 0; round < 300; ++round) {
            std::string text;
            std::vector<std::uint16_t> units;
            // Lengths run from 1 to 12, so no text is empty, and one may end in a lead byte
            // without its trail.
            const int length = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < length; ++i) {
                text.push_back(pool[random() % pool.size()]);
                units.push_back(unitPool[random() % unitPool.size()]);
            }
            EXPECT_EQ(engineWidened(*table, text), systemWidened(table->codePage, text));
            EXPECT_EQ(engineNarrowed(*table, units), systemNarrowed(table->codePage, units));
        }
    }
}

}  // namespace
}  // namespace hostkit
