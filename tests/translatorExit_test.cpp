// The process-wide translator at exit: its exit-time release runs before an exit
// function registered from a priority-101 load-time constructor (as the error log's
// is), and a translate after the release answers as with no catalogue, on a live object.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "localisation/translator.h"

namespace {

bool selected = false;

void checkAfterRelease() {
    if (!selected) return;  // test discovery, or a filter that left the test out
    const hostkit::Translator& translator = hostkit::processTranslator();
    const bool released = translator.currentCatalog() == nullptr && translator.currentPath().empty() &&
                          translator.currentLanguage().empty();
    const bool untranslated = hostkit::translate("a|Open") == L"Open" && hostkit::translate("Date:") == L"Date:";
    if (!released || !untranslated) {
        std::fputs(released ? "translate at exit still translates\n" : "the translator was not released before exit\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(3);
    }
    std::fputs("released before the early exit function; translate answered the keys\n", stderr);
}

__attribute__((constructor(101))) void registerBeforeEveryOtherExitFunction() { std::atexit(checkAfterRelease); }

TEST(TranslatorExit, IsReleasedBeforeTheEarliestExitFunction) {
    ASSERT_TRUE(hostkit::processTranslator().selectCatalog("../catalogs/en"));
    ASSERT_EQ(hostkit::translate("a|Open"), L"Open (en)");
    selected = true;  // checkAfterRelease now expects the release to have run before it
}

}  // namespace
