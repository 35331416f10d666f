// A translation racing the first hostkit_entry_get of the process: translating obtains
// the entry object first, so the catalogue is selected before anything is looked up and
// both threads see the selection (no data race: tsan). An executable of its own, with one
// test, so that the entry really is made here for the first time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "hostkit/hostkit.h"

namespace {

TEST(EntryRace, ATranslationBeforeTheEntryFindsTheSelectedCatalogue) {
    std::u16string fromTranslation;
    std::thread translating([&] {
        std::vector<std::uint16_t> out(64, 0x7777);
        const std::size_t length = hostkit_translate(nullptr, "Date:", out.data(), out.size());
        fromTranslation.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length < 64 ? length : 0));
    });
    std::thread obtaining([] { EXPECT_NE(hostkit_entry_get(), nullptr); });
    translating.join();
    obtaining.join();
    EXPECT_EQ(fromTranslation, u"Date (en):");
}

}  // namespace
