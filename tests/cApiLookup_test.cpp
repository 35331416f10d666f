// The C interface's found flag and its listing of the catalogue's keys, on a catalogue
// written by the test and selected after the entry object made its own selection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogTestSupport.h"
#include "hostkit/hostkit.h"
#include "localisation/translator.h"

namespace {

using hostkit::test::MoEntry;

class CApiLookup : public ::testing::Test {
protected:
    void SetUp() override {
        entry = hostkit_entry_get();
        // Originals in strcmp order, as msgfmt writes them.
        const std::vector<MoEntry> entries = {
            {"", "Content-Type: text/plain; charset=CP1252\n"},
            {"OK", "OK"},  // translated as itself: still found
            {"Open", "Open (en)"},
            {"Truncated", std::string("\0rest", 5)},  // empty up to its first NUL: no translation
            {std::string("file\0files", 10), std::string("one file\0%d files", 17)},
        };
        hostkit::test::writeFile(name + ".mo", hostkit::test::buildCatalog(entries).bytes);
        ASSERT_TRUE(hostkit::processTranslator().selectCatalog(name));
    }
    void TearDown() override {
        (void)hostkit::processTranslator().selectCatalog("");
        hostkit::test::removeFile(name + ".mo");
    }

    hostkit_entry* entry = nullptr;
    // ctest runs each case as a process of its own, side by side in one directory: a
    // file shared by the cases would be removed under another's feet. The name ends in
    // "up", a language without a code page of its own, so the catalogue's stays 1252.
    const std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-lookup";
};

TEST_F(CApiLookup, FoundOnlyForWhatTheCatalogueTranslates) {
    const struct {
        const char* key;
        std::u16string text;
        int found;
    } cases[] = {
        {"OK", u"OK", 1},
        {"m|OK", u"OK", 1},  // the context tag goes first
        {"Open", u"Open (en)", 1},
        {"file", u"one file", 1},
        {"Missing", u"Missing", 0},
        {"Truncated", u"Truncated", 0},
        {"", u"", 0},
        {nullptr, u"", 0},
    };
    for (const auto& c : cases) {
        std::uint16_t out[32] = {};
        int found = -1;
        const std::size_t length = hostkit_translate_found(entry, c.key, out, 32, &found);
        EXPECT_EQ(std::u16string(out, out + length), c.text) << (c.key ? c.key : "null");
        EXPECT_EQ(found, c.found) << (c.key ? c.key : "null");
        // The answer and the buffer are those of hostkit_translate; found may be null.
        EXPECT_EQ(hostkit_translate_found(entry, c.key, nullptr, 0, nullptr),
                  hostkit_translate(entry, c.key, nullptr, 0));
    }
}

TEST_F(CApiLookup, ListsEveryKeyOfTheCatalogue) {
    ASSERT_EQ(hostkit_catalog_size(entry), 5U);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < 5; ++i) {
        char out[16] = {};
        const std::size_t length = hostkit_catalog_key(entry, i, out, sizeof out);
        ASSERT_LT(length, sizeof out);
        keys.emplace_back(out, length);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"", "OK", "Open", "Truncated", "file"}));
    // The buffer conventions, and nothing past the end.
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(hostkit_catalog_key(entry, 2, small, 3), 4U);
    EXPECT_EQ(std::string(small), "Op");
    EXPECT_EQ(hostkit_catalog_key(entry, 5, small, 3), 0U);
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(hostkit_catalog_key(entry, SIZE_MAX, nullptr, 0), 0U);

    (void)hostkit::processTranslator().selectCatalog("");
    EXPECT_EQ(hostkit_catalog_size(entry), 0U);
    EXPECT_EQ(hostkit_catalog_key(entry, 0, small, 3), 0U);
}

}  // namespace
