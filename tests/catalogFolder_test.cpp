// The folder the host names for the entry object's catalogue. The tests run in a
// directory without en.mo, beside the entry tests' directory that has one; ctest runs
// every test case in a process of its own, so each starts before the entry object exists.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "hostkit/hostkit.h"
#include "localisation/translator.h"
#include "platform/platform.h"

namespace {

std::u16string translated(const char* key) {
    std::uint16_t out[64] = {};
    const std::size_t length = hostkit_translate(hostkit_entry_get(), key, out, 64);
    return std::u16string(out, out + (length < 64 ? length : 0));
}

std::string separator() { return std::string(1, hostkit::platform::directorySeparator()); }

const hostkit::Translator& translator() { return hostkit::processTranslator(); }

TEST(CatalogFolder, NamedBeforeTheFirstUseIsWhereTheCatalogueIsRead) {
    ASSERT_EQ(hostkit_set_catalog_folder("../entry"), 1);
    EXPECT_EQ(translator().currentCatalog(), nullptr);  // nothing read yet
    EXPECT_EQ(translated("Date:"), u"Date (en):");
    EXPECT_EQ(translator().currentPath(), "../entry" + separator() + "en");
    EXPECT_EQ(translator().currentLanguage(), "en");
}

TEST(CatalogFolder, EndingInASeparatorGetsNoSecondOne) {
    ASSERT_EQ(hostkit_set_catalog_folder("../entry/"), 1);
    EXPECT_EQ(translated("Date:"), u"Date (en):");
    EXPECT_EQ(translator().currentPath(), "../entry/en");
}

TEST(CatalogFolder, TheLastFolderNamedCounts) {
    ASSERT_EQ(hostkit_set_catalog_folder("no such folder"), 1);
    ASSERT_EQ(hostkit_set_catalog_folder("../entry"), 1);
    EXPECT_EQ(translated("Date:"), u"Date (en):");
}

TEST(CatalogFolder, NullNamesTheCurrentDirectoryAgain) {
    ASSERT_EQ(hostkit_set_catalog_folder("../entry"), 1);
    ASSERT_EQ(hostkit_set_catalog_folder(nullptr), 1);
    EXPECT_EQ(translated("Date:"), u"Date:");
    EXPECT_EQ(translator().currentPath(), "en");
}

TEST(CatalogFolder, ConversionsAndTheWidePathLeaveTheFolderOpen) {
    std::uint16_t wide[8] = {};
    EXPECT_EQ(hostkit_to_wide("A", 1, 1252, wide, 8), 1U);
    char narrow[8] = {};
    EXPECT_EQ(hostkit_to_narrow(wide, 1, 1252, narrow, 8), 1U);
    EXPECT_GT(hostkit_log_path_w(nullptr, wide, 0), 0U);
    EXPECT_EQ(hostkit_set_catalog_folder("../entry"), 1);
    EXPECT_EQ(translated("Date:"), u"Date (en):");
}

TEST(CatalogFolder, NamingOnceTheEntryObjectExistsIsRefusedAndChangesNothing) {
    ASSERT_NE(hostkit_entry_get(), nullptr);
    for (const char* folder : {"../entry", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(hostkit_set_catalog_folder(folder), 0);
    }
    EXPECT_EQ(translator().currentPath(), "en");
    EXPECT_EQ(translated("Date:"), u"Date:");
}

// A name that races the creation either is kept for it (answer 1) or is refused (0);
// the selection made agrees with the answer.
TEST(CatalogFolder, ANameRacingTheCreationIsEitherUsedOrRefused) {
    std::atomic<bool> go{false};
    int answer = -1;
    std::thread naming([&] {
        while (!go.load()) std::this_thread::yield();
        answer = hostkit_set_catalog_folder("../entry");
    });
    go.store(true);
    (void)hostkit_entry_get();
    naming.join();
    ASSERT_NE(answer, -1);
    EXPECT_EQ(translator().currentPath(), answer == 1 ? "../entry" + separator() + "en" : std::string("en"));
    EXPECT_EQ(hostkit_set_catalog_folder("../entry"), 0);
}

}  // namespace
