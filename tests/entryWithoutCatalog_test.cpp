// The entry object in a working directory without en.mo: it is made all the same, and
// keys come back as themselves.
#include "host/entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hostkit/hostkit.h"
#include "localisation/translator.h"

namespace {

TEST(EntryWithoutCatalog, IsMadeAndTranslatesNothing) {
    hostkit_entry* entry = hostkit_entry_get();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(hostkit_entry_get(), entry);
    EXPECT_EQ(hostkit::processTranslator().currentPath(), "en");
    EXPECT_EQ(hostkit::processTranslator().currentLanguage(), "en");
    EXPECT_EQ(hostkit::processTranslator().currentCatalog(), nullptr);
    std::uint16_t out[16] = {};
    ASSERT_EQ(hostkit_translate(entry, "a|Date:", out, 16), 5U);
    EXPECT_EQ(std::u16string(out, out + 5), u"Date:");
}

}  // namespace
