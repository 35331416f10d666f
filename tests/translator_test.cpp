#include "localisation/translator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "catalogTestSupport.h"
#include "platform/exitWait.h"
#include "platform/platformTestSeams.h"
#include "text/gstringUtil.h"

namespace hostkit {

// A reader stopped between the two steps of its entry: it has read the epoch but is not
// counted yet. Then it counts itself, reads the selection as a translation does, and
// leaves.
class TranslatorTesting {
public:
    class StoppedReader {
    public:
        explicit StoppedReader(const Translator& translator)
            : translator_(translator), counter_(translator.readerCounter()) {}
        const MessageCatalog* enterAndRead() {
            Translator::enter(counter_);
            const Translator::Selection* held = translator_.selection.load();
            return held != nullptr ? &held->catalog : nullptr;
        }
        void leave() { counter_.fetch_sub(1); }

    private:
        const Translator& translator_;
        std::atomic<std::uint32_t>& counter_;
    };
};

namespace {

using test::buildCatalog;
using test::catalogPath;
using test::enMessages;
using test::enMisses;
using test::Message;
using test::removeFile;
using test::units;
using test::writeFile;

// --- skipContextPrefix and codePageForLanguage ----------------------------------------

TEST(SkipContextPrefix, StripsOneLetterAndAtMostTwoLettersOrDigits) {
    const struct {
        const char* text;
        std::size_t skipped;
    } cases[] = {
        {"a|Open", 2},    {"ab|Open", 3}, {"a1c|Open", 4}, {"Z9|x", 3},    {"ab|", 3},      {"a||", 2},
        {"abcd|Open", 0}, {"1a|Open", 0}, {"|Open", 0},    {"a-|Open", 0}, {"ab-|Open", 0}, {"", 0},
        {"a", 0},         {"ab", 0},      {"abc", 0},      {"Open", 0},    {"\xE9|x", 0},   {"a\xE9|x", 0},
        {" a|x", 0},      {"_a|x", 0},    {"a_|x", 0},     {"a1|x", 3},    {"ab1|x", 4},    {"a b|x", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(skipContextPrefix(c.text), c.text + c.skipped) << c.text;
}

TEST(CodePageForLanguage, FollowsTheTableExactly) {
    const struct {
        const char* language;
        std::uint32_t codePage;
    } cases[] = {
        {"ja", 932}, {"ko", 949},  {"zh", 936},   {"JA", 1252}, {"Ja", 1252},    {"en", 1252},
        {"", 1252},  {"de", 1252}, {"jap", 1252}, {"j", 1252},  {"zh-TW", 1252},
    };
    for (const auto& c : cases) EXPECT_EQ(codePageForLanguage(c.language), c.codePage) << c.language;
}

// The extension is matched without regard to case and only at the very end. "de.mo.bak" therefore
// has no extension to drop and gives its last two characters, "ak". No check is made that the
// result is a real language: "german" gives "an".
TEST(LanguageOfArgument, TakesTheTwoCharactersBeforeTheExtensionOrAtTheEnd) {
    const struct {
        const char* argument;
        const char* language;
    } cases[] = {
        {"", ""},
        {"x", ""},
        {"en", "en"},
        {".mo", ""},   // fewer than two characters before the extension
        {"x.mo", ""},  // mended likewise
        {"X.MO", ""},
        {"de.mo", "de"},
        {"abc", "bc"},
        {"german", "an"},
        {"C:\\msgs\\de.mo", "de"},
        {"C:\\msgs\\de", "de"},
        {"C:\\msgs\\ja.MO", "ja"},
        {"de.mo.bak", "ak"},
        {"ja.mO", "ja"},
        {"ab.mx", "mx"},
    };
    for (const auto& c : cases) EXPECT_EQ(languageOfArgument(c.argument), c.language) << c.argument;
}

// --- Translator -----------------------------------------------------------------------

TEST(Translator, WithoutSelectionKeysComeBackWidenedInTheAnsiCodePage) {
    const Translator translator;
    EXPECT_EQ(translator.translate("Date:", 932), L"Date:");
    EXPECT_EQ(translator.translate("", 1252), L"");
    // 932 is passed below, yet the expected text is widened in kAnsiCodePage: the code page
    // argument applies to translations, not to a key that comes back.
    const std::string high = "caf\xE9";  // U+00E9 in 1252
    EXPECT_EQ(translator.translate(high, 932), toWide(high, kAnsiCodePage));
}

TEST(Translator, SelectsAndTranslates) {
    Translator translator;
    ASSERT_TRUE(translator.selectCatalog(catalogPath("en")));
    EXPECT_EQ(translator.currentPath(), catalogPath("en"));
    EXPECT_EQ(translator.currentLanguage(), "en");
    EXPECT_EQ(translator.translate("Date:", 1252), L"Date (en):");
    EXPECT_EQ(translator.translate("Open file", 1252), L"Open file (en)");
    EXPECT_EQ(translator.translate("file", 1252), L"one file");  // a plural's first form
    // The translation starts with a capital C, so this result cannot be mistaken for the key
    // coming back.
    EXPECT_EQ(translator.translate("caf\xE9", 1252), units({'C', 'a', 'f', 0xE9, ' ', '(', 'e', 'n', ')'}));
    EXPECT_EQ(translator.translate("No such key", 1252), L"No such key");
    EXPECT_EQ(translator.translate("", 1252), L"");
}

TEST(Translator, SelectionRules) {
    const struct {
        std::string argument;
        const char* language;
        bool selected;
    } cases[] = {
        {"", "", false},                   // touches no file
        {"en", "en", false},               // no en.mo in this directory
        {"q", "", false},                  // tries q.mo, which no test writes
        {"C:\\msgs\\ja.MO", "ja", false},  // opened unchanged: not there
        {catalogPath("ja.mo"), "ja", true},
        {catalogPath("ko"), "ko", true},
        {catalogPath("en-be"), "be", true},
        {catalogPath("nothing"), "ng", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        Translator translator;
        EXPECT_EQ(translator.selectCatalog(c.argument), c.selected);
        EXPECT_EQ(translator.currentPath(), c.argument);
        EXPECT_EQ(translator.currentLanguage(), c.language);
        EXPECT_EQ(translator.currentCatalog() != nullptr, c.selected);
    }
}

TEST(Translator, TriesTheFileTheNameGives) {
    // The name "x" is relative and gets the extension added, so the copy has to lie in the current
    // directory. One character is too short to give a language, but the catalogue still loads and
    // translates.
    test::writeFile("x.mo", test::readFile(catalogPath("en.mo")));
    Translator translator;
    EXPECT_TRUE(translator.selectCatalog("x"));
    EXPECT_EQ(translator.currentLanguage(), "");
    EXPECT_EQ(translator.translate("Open", 1252), L"Open (en)");
    test::removeFile("x.mo");
}

TEST(Translator, AShortArgumentEndingInTheExtensionThrowsNothing) {
    // There are not two characters before the extension to take as the language, so
    // the language is empty and the selection goes on with ".mo.mo" or "y.mo".
    const std::string catalogue = test::readFile(catalogPath("en.mo"));
    test::writeFile(".mo.mo", catalogue);
    test::writeFile("y.mo", catalogue);
    const struct {
        const char* argument;
        const char* file;
    } cases[] = {{".mo", ".mo.mo"}, {"y.mo", "y.mo"}, {"Y.MO", "Y.MO"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        Translator translator;
        // Starting from a loaded catalogue makes leftovers visible: a language still at "ja", or a
        // catalogue kept after a selection that found no file, would fail the checks below.
        ASSERT_TRUE(translator.selectCatalog(catalogPath("ja")));
        bool selected = false;
        EXPECT_NO_THROW(selected = translator.selectCatalog(c.argument));
        // "Y.MO" is not written under that spelling, so whether it opens depends on the file
        // system ignoring case. Asking fileExists gives the right expectation on either kind.
        EXPECT_EQ(selected, test::fileExists(c.file));
        EXPECT_EQ(translator.currentPath(), c.argument);
        EXPECT_EQ(translator.currentLanguage(), "");
        EXPECT_EQ(translator.currentCatalog() != nullptr, selected);
    }
    test::removeFile(".mo.mo");
    test::removeFile("y.mo");
}

TEST(Translator, AFailedSelectionAfterASuccessfulOneLeavesNoCatalogue) {
    Translator translator;
    ASSERT_TRUE(translator.selectCatalog(catalogPath("en")));
    EXPECT_EQ(translator.translate("Open", 1252), L"Open (en)");
    // The earlier catalogue is dropped even though nothing replaces it, so lookups return keys
    // rather than text from the old selection. The language is already that of the failed
    // argument, the last two letters of "missing".
    EXPECT_FALSE(translator.selectCatalog(catalogPath("missing")));
    EXPECT_EQ(translator.currentCatalog(), nullptr);
    EXPECT_EQ(translator.currentLanguage(), "ng");
    EXPECT_EQ(translator.translate("Open", 1252), L"Open");
    ASSERT_TRUE(translator.selectCatalog(catalogPath("en")));
    // An empty argument also counts as a selection: it fails and drops the English catalogue
    // loaded just before.
    EXPECT_FALSE(translator.selectCatalog(""));
    EXPECT_EQ(translator.currentLanguage(), "");
    EXPECT_EQ(translator.translate("Open", 1252), L"Open");
}

TEST(Translator, ReleaseEmptiesEverything) {
    Translator translator;
    ASSERT_TRUE(translator.selectCatalog(catalogPath("en")));
    // Unlike a failed selection, which keeps the argument it was given, a release clears the path
    // and the language too.
    translator.release();
    EXPECT_EQ(translator.currentCatalog(), nullptr);
    EXPECT_EQ(translator.currentPath(), "");
    EXPECT_EQ(translator.currentLanguage(), "");
    EXPECT_EQ(translator.translate("Open", 1252), L"Open");
}

// A translation that is empty up to its first NUL (a descriptor pointing at a NUL, say)
// is no translation: the key comes back, in the buffer form too.
TEST(Translator, ATranslationEmptyBeforeItsFirstNulGivesTheKey) {
    const std::string path = "crafted-en.mo";
    writeFile(path, buildCatalog({{"Empty", std::string("\0tail", 5)}, {"Plain", "Fine"}}).bytes);
    Translator translator;
    ASSERT_TRUE(translator.selectCatalog(path));
    EXPECT_EQ(translator.translate("Empty", 1252), L"Empty");
    EXPECT_EQ(translator.translate("Plain", 1252), L"Fine");
    std::uint16_t out[8];
    EXPECT_EQ(translator.translate(TerminatedText("Empty"), out, 8), 5U);
    EXPECT_EQ(std::u16string(out, out + 5), u"Empty");
    removeFile(path);
}

// A converter that holds a translation inside its widening until the test lets it go.
struct HeldWidening {
    static std::atomic<bool> entered;
    static std::atomic<bool> released;
    static int widen(std::uint32_t codePage, const char* source, wchar_t* out, int capacity,
                     platform::ConversionError* error) {
        entered = true;
        while (!released) std::this_thread::yield();
        return platform::systemConverters().multiByteToWide(codePage, source, out, capacity, error);
    }
};
std::atomic<bool> HeldWidening::entered{false};
std::atomic<bool> HeldWidening::released{false};

// A selection waits for a translation of the old catalogue however long it takes, here
// well beyond the bound of the exit-time waits, and then frees the old record: it does
// not give up, leaving the old catalogue allocated for good.
TEST(Translator, ASelectionWaitsForASlowTranslationBeyondTheExitBound) {
    Translator translator;
    ASSERT_TRUE(translator.selectCatalog(catalogPath("en")));
    platform::convertersForTesting().multiByteToWide = HeldWidening::widen;
    std::wstring slow;
    std::thread reader([&] { slow = translator.translate("Open", 1252); });
    while (!HeldWidening::entered) std::this_thread::yield();
    platform::convertersForTesting() = platform::systemConverters();  // only the held one waits
    std::atomic<bool> selected{false};
    std::thread selector([&] {
        (void)translator.selectCatalog(catalogPath("ja"));
        selected = true;
    });
    // Twice the bound, in steps: the selection must still be waiting for the reader.
    for (int i = 0; i < 10 && !selected; ++i) std::this_thread::sleep_for(platform::kExitWait / 5);
    EXPECT_FALSE(selected.load()) << "the selection gave up on the reader";
    HeldWidening::released = true;
    reader.join();
    selector.join();
    EXPECT_EQ(slow, L"Open (en)");
    EXPECT_EQ(translator.currentLanguage(), "ja");
    EXPECT_NE(translator.currentCatalog(), nullptr);
}

// The case one epoch flip per replacement misses: a reader reads the epoch before a
// replacement, counts itself only after that replacement has seen its counter empty,
// and so holds the new record. The next replacement must still wait for it.
TEST(Translator, AReaderThatCountedItselfLateIsWaitedForByTheNextReplacement) {
    Translator translator;
    ASSERT_TRUE(translator.selectCatalog(catalogPath("en")));
    TranslatorTesting::StoppedReader reader(translator);
    ASSERT_TRUE(translator.selectCatalog(catalogPath("ja")));  // not held up: nobody counted
    const MessageCatalog* held = reader.enterAndRead();
    ASSERT_EQ(held, translator.currentCatalog());  // the record of the "ja" selection
    std::atomic<bool> replaced{false};
    std::thread selector([&] {
        (void)translator.selectCatalog(catalogPath("ko"));
        replaced = true;
    });
    // A bounded look: a replacement that does not wait is done within a load.
    for (int i = 0; i < 20 && !replaced; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(replaced.load()) << "the record the reader holds was freed under it";
    EXPECT_FALSE(held->find("Date:").empty());  // still there to read
    reader.leave();
    selector.join();
    EXPECT_EQ(translator.currentLanguage(), "ko");
}

// --- the free translate on the process-wide translator ---------------------------------

class ProcessTranslator : public testing::Test {
protected:
    // The translator outlives each test, so a selection left behind would change what the next one
    // sees. Releasing before as well as after also covers tests that do not use this fixture.
    void SetUp() override { processTranslator().release(); }
    void TearDown() override { processTranslator().release(); }
};

// The context prefix is stripped even with no catalogue to search, while the leading space of "
// Time:" is part of the key and stays.
TEST_F(ProcessTranslator, BeforeAnySelectionKeysComeBack) {
    EXPECT_EQ(translate("Date:"), L"Date:");
    EXPECT_EQ(translate(" Time:"), L" Time:");
    EXPECT_EQ(translate("a|Open"), L"Open");
}

TEST_F(ProcessTranslator, NullEmptyAndABarePrefixGiveEmptyText) {
    // The selected round matters because the .mo format keeps its header under the empty key.
    // "ab|" is empty once its prefix is gone, and must not bring that header back.
    for (bool selected : {false, true}) {
        if (selected) {
            ASSERT_TRUE(processTranslator().selectCatalog(catalogPath("en")));
        }
        EXPECT_EQ(translate(nullptr), L"");
        EXPECT_EQ(translate(""), L"");
        EXPECT_EQ(translate("ab|"), L"");
        EXPECT_EQ(translate("a|"), L"");
    }
}

TEST_F(ProcessTranslator, StripsTheContextPrefixFirst) {
    ASSERT_TRUE(processTranslator().selectCatalog(catalogPath("en")));
    const struct {
        const char* key;
        const wchar_t* expected;
    } cases[] = {
        {"a|Open", L"Open (en)"},      {"ab|Open", L"Open (en)"},   {"a1c|Open", L"Open (en)"},
        {"Open", L"Open (en)"},        {"abcd|Open", L"abcd|Open"}, {"1a|Open", L"1a|Open"},
        {"|Open", L"|Open"},           {"a-|Open", L"a-|Open"},     {"x|Date:", L"Date (en):"},
        {"ab| Time:", L" Time (en):"}, {"a|b|Open", L"b|Open"},     {"menu|Close", L"menu|Close"},
    };
    for (const auto& c : cases) EXPECT_EQ(translate(c.key), c.expected) << c.key;
}

TEST_F(ProcessTranslator, TranslatedTextTakesTheLanguagesCodePageAndKeysTheAnsiOne) {
    const std::string unknownKey = "\x82\xA0";  // U+3042 in 932; two other characters in 1252
    ASSERT_NE(toWide(unknownKey, 932), toWide(unknownKey, kAnsiCodePage));
    const struct {
        const char* catalogue;
        const char* language;
        std::wstring date;  // "Date:" in that catalogue
    } cases[] = {
        {"ja", "ja", units({0x65E5, 0x4ED8, ':'})},  // Shift_JIS 93 FA 95 74
        {"ja-be-nohash", "sh", units({0x65E5, 0x4ED8, ':'})},
        {"ko", "ko", units({0xB0A0, 0xC9DC, ':'})},  // EUC-KR B3 AF C2 A5
        {"zh", "zh", units({0x65E5, 0x671F, ':'})},  // GBK C8 D5 C6 DA
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalogue);
        ASSERT_TRUE(processTranslator().selectCatalog(catalogPath(c.catalogue)));
        ASSERT_EQ(processTranslator().currentLanguage(), c.language);
        if (std::string(c.language) == "sh") {
            // The language the name gives decides, not the catalogue's charset: 1252.
            EXPECT_EQ(translate("Date:"), toWide(std::string("\x93\xFA\x95\x74:"), 1252));
        } else {
            EXPECT_EQ(translate("Date:"), c.date);
        }
        EXPECT_EQ(translate(unknownKey.c_str()), toWide(unknownKey, kAnsiCodePage));
        EXPECT_EQ(translate("caf\xE9"), toWide("caf\xE9", kAnsiCodePage));
        EXPECT_EQ(translate("Open"), L"Open");
    }
}

TEST_F(ProcessTranslator, TheEnglishCatalogueInEveryVariantGivesTheSameText) {
    for (const std::string& variant : test::catalogVariants()) {
        SCOPED_TRACE(variant);
        ASSERT_TRUE(processTranslator().selectCatalog(catalogPath("en" + variant)));
        for (const test::Message& m : test::enMessages()) {
            // In .mo files this character joins a message context to its key; such entries are
            // left out here.
            if (m.key.find('\x04') != std::string::npos) continue;
            EXPECT_EQ(translate(m.key.c_str()), toWide(m.translation, 1252)) << m.key;
        }
        for (const std::string& key : test::enMisses()) {
            // A miss comes back without its context prefix, so the expected text starts after it.
            // Code page 0 is the system's ANSI one.
            EXPECT_EQ(translate(key.c_str()), toWide(std::string(skipContextPrefix(key.c_str())), 0)) << key;
        }
    }
}

// One thread alternates the selections of a Japanese and an English catalogue, both of
// which translate the key, while others translate: each translation is one selection's
// catalogue widened in that selection's code page, never the key (a selection loads the
// new catalogue before it replaces the old one) and never one's text in the other's code
// page.
TEST_F(ProcessTranslator, TranslationsRacingSelectionsPairEachCatalogueWithItsOwnCodePage) {
    const std::string japanese = "\x93\xFA\x95\x74";  // U+65E5 U+4ED8 in 932; four other characters in 1252
    const std::string english = "caf\xE9 \x82\xA0";   // U+00E9, U+201A, U+00A0 in 1252; not so in 932
    writeFile("race-ja.mo", buildCatalog({{"Word", japanese}}).bytes);
    writeFile("race-en.mo", buildCatalog({{"Word", english}}).bytes);
    const std::wstring allowed[] = {toWide(japanese, 932), toWide(english, 1252)};
    ASSERT_NE(toWide(japanese, 1252), allowed[0]);
    ASSERT_NE(toWide(english, 932), allowed[1]);

    constexpr int kSelections = 4000;
    constexpr int kTranslators = 4;
    ASSERT_TRUE(processTranslator().selectCatalog("race-en.mo"));  // before the first translation
    std::atomic<bool> selecting{true};
    std::atomic<long> translations{0};
    std::atomic<long> garbled{0};
    std::vector<std::thread> translators;
    for (int t = 0; t < kTranslators; ++t) {
        translators.emplace_back([&] {
            std::uint16_t out[32];
            for (long round = 0; selecting.load() || round == 0; ++round) {
                const std::wstring text = round % 2 == 0 ? translate("Word") : [&] {
                    const std::size_t length = translate("Word", out, std::size(out));
                    return std::wstring(out, out + std::min(length, std::size(out) - 1));
                }();
                if (std::find(std::begin(allowed), std::end(allowed), text) == std::end(allowed)) ++garbled;
                ++translations;
                // Between translations, not inside one, is where a translator gives way: a
                // selection waits for the translations under way, and on few cores one that
                // lost its processor mid-translation would cost each selection a time slice.
                std::this_thread::yield();
            }
        });
    }
    bool loaded = true;
    for (int i = 0; i < kSelections; ++i) {
        loaded = processTranslator().selectCatalog(i % 2 == 0 ? "race-ja.mo" : "race-en.mo") && loaded;
    }
    selecting.store(false);
    for (std::thread& translator : translators) translator.join();
    removeFile("race-ja.mo");
    removeFile("race-en.mo");
    EXPECT_TRUE(loaded);
    EXPECT_EQ(garbled.load(), 0) << "of " << translations.load() << " translations";
}

// The buffer form gives what the string form gives, cut to the buffer the same way, for
// every entry of en.po, its misses and the keys with a context tag.
TEST_F(ProcessTranslator, TheBufferFormGivesTheStringFormsTextTruncatedToTheBuffer) {
    ASSERT_TRUE(processTranslator().selectCatalog(catalogPath("en")));
    std::vector<std::string> keys = enMisses();
    for (const Message& message : enMessages()) {
        keys.push_back(message.key);
        keys.push_back("m|" + message.key);
    }
    for (const std::string& key : keys) {
        const std::wstring whole = translate(key.c_str());
        for (std::size_t capacity :
             {std::size_t{0}, std::size_t{1}, std::size_t{3}, whole.size(), whole.size() + 1, std::size_t{4096}}) {
            std::vector<std::uint16_t> out(capacity + 1, 0x7777);
            EXPECT_EQ(translate(key.c_str(), capacity == 0 ? nullptr : out.data(), capacity), whole.size()) << key;
            if (capacity == 0) continue;
            const std::size_t kept = std::min(whole.size(), capacity - 1);
            for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(out[i], static_cast<std::uint16_t>(whole[i])) << key;
            EXPECT_EQ(out[kept], 0) << key;
            EXPECT_EQ(out[capacity], 0x7777) << key;  // nothing beyond the buffer
        }
    }
    std::uint16_t out[2] = {0x7777, 0x7777};
    EXPECT_EQ(translate(nullptr, out, 2), 0U);
    EXPECT_EQ(out[0], 0);
}

}  // namespace
}  // namespace hostkit
