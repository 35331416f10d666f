// The entry object, in a working directory that holds en.mo (a copy of the built
// catalogue). The first request in the process selects it.
#include "host/entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "hostkit/hostkit.h"
#include "localisation/translator.h"

namespace {

// Fetches one translation through the C interface. The returned length leaves out the terminator,
// so a length below 64 means the whole text fitted. A key used here must therefore translate to
// fewer than 64 units.
std::u16string translated(hostkit_entry* entry, const char* key) {
    std::vector<std::uint16_t> out(64, 0x7777);
    const std::size_t length = hostkit_translate(entry, key, out.data(), out.size());
    EXPECT_LT(length, out.size());
    return std::u16string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length));
}

// Must run first in its process, as ctest runs every test by itself.
TEST(Entry, TheFirstRequestSelectsEnglishOnceForEveryThread) {
    // Getting the translator selects nothing by itself. An earlier hostkit_entry_get in the same
    // process would already have set a catalogue and fail the null check.
    const hostkit::Translator& translator = hostkit::processTranslator();
    EXPECT_EQ(translator.currentCatalog(), nullptr);

    // Each thread writes only its own slot, and the slots are read after the joins, so the vector
    // needs no lock.
    std::vector<hostkit_entry*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = hostkit_entry_get(); });
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (hostkit_entry* entry : seen) EXPECT_EQ(entry, seen[0]);
    EXPECT_EQ(hostkit_entry_get(), seen[0]);

    EXPECT_EQ(translator.currentPath(), "en");
    EXPECT_EQ(translator.currentLanguage(), "en");
    ASSERT_NE(translator.currentCatalog(), nullptr);
    EXPECT_EQ(translated(seen[0], "Date:"), u"Date (en):");
    // The part up to the bar is missing from the result, while the space after it is kept.
    EXPECT_EQ(translated(seen[0], "x| Time:"), u" Time (en):");
}

TEST(Entry, LaterRequestsSelectNothing) {
    hostkit_entry* entry = hostkit_entry_get();
    ASSERT_TRUE(hostkit::processTranslator().selectCatalog("../catalogs/ja"));
    EXPECT_EQ(hostkit_entry_get(), entry);
    EXPECT_EQ(hostkit::processTranslator().currentLanguage(), "ja");
    EXPECT_FALSE(hostkit::processTranslator().selectCatalog(""));
    EXPECT_EQ(hostkit_entry_get(), entry);
    // The failed selection leaves no catalogue, not the Japanese one chosen before, so the key
    // comes back below.
    EXPECT_EQ(hostkit::processTranslator().currentCatalog(), nullptr);
    EXPECT_EQ(translated(entry, "Date:"), u"Date:");
    // The entry never selects again, so English has to be put back by hand for a later test in the
    // same process.
    hostkit::processTranslator().selectCatalog("en");
}

TEST(CApiTranslate, FollowsTheBufferConventions) {
    hostkit_entry* entry = hostkit_entry_get();
    // "Open file (en)": 14 units.
    EXPECT_EQ(hostkit_translate(entry, "Open file", nullptr, 0), 14U);
    // The answer is 14 whatever the capacity. Capacity 14 keeps 13 units and the terminator,
    // losing the closing bracket; 15 is the smallest that holds everything.
    const struct {
        std::size_t capacity;
        std::u16string expected;  // the buffer's text up to its terminator
    } cases[] = {{1, u""}, {2, u"O"}, {14, u"Open file (en"}, {15, u"Open file (en)"}, {40, u"Open file (en)"}};
    for (const auto& c : cases) {
        // The non-zero fill proves that the terminator checked below was really written.
        std::vector<std::uint16_t> out(c.capacity, 0x7777);
        EXPECT_EQ(hostkit_translate(entry, "Open file", out.data(), c.capacity), 14U) << c.capacity;
        EXPECT_EQ(std::u16string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.expected.size())),
                  c.expected);
        EXPECT_EQ(out[c.expected.size()], 0) << c.capacity;
    }
    std::uint16_t out[4] = {0x7777, 0x7777, 0x7777, 0x7777};
    EXPECT_EQ(hostkit_translate(entry, nullptr, out, 4), 0U);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(hostkit_translate(entry, "", out, 4), 0U);
    // Nothing follows the bar, so the text is empty.
    EXPECT_EQ(hostkit_translate(entry, "ab|", out, 4), 0U);
    // U+00E9 in the translation, widened in 1252 for "en".
    EXPECT_EQ(translated(entry, "caf\xE9"), u"Caf\u00E9 (en)");
    EXPECT_EQ(translated(entry, "file"), u"one file");
    // A key the selected catalogue lacks comes back unchanged.
    EXPECT_EQ(translated(entry, "Not there"), u"Not there");
}

}  // namespace
