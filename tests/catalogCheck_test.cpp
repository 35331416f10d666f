/*
 * Feeds catalogue files to the checker and compares the problems it reports with those expected.
 * Images come either from toolCatalogs, read relative to the working directory, or from
 * buildCatalog with single words patched at known offsets. checkBytes passes an image to
 * checkCatalogImage under a name, which matters because the name decides the language and so the
 * code page. hasProblem then looks for a problem by its place and by pieces of its text, and many
 * tests also count the problems to show that nothing else was reported. Some tests run the same
 * bytes through Translator or MessageCatalog, so that the report and the real lookup cannot drift
 * apart.
 */
#include "catalogCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogBytes.h"
#include "localisation/messageCatalog.h"
#include "localisation/messageCatalogTesting.h"
#include "localisation/translator.h"

namespace {

using hostkit::CatalogCheck;
using hostkit::CatalogProblem;
using hostkit::checkCatalogFile;
using hostkit::checkCatalogImage;
using hostkit::skipContextPrefix;
using hostkit::Translator;
using namespace hostkit::test;

// Gives the text appended to a failed expectation. It shows the problems but not readError, so a
// file that could not be read lists as " (none)".
std::string listProblems(const CatalogCheck& check) {
    std::string list;
    for (const auto& problem : check.problems) list += "\n  " + problem.where + ": " + problem.what;
    return list.empty() ? " (none)" : list;
}

// Whether one problem's place starts with where and its text holds every piece of what.
bool hasProblem(const CatalogCheck& check, const std::string& where, const std::vector<std::string>& what) {
    // An empty what matches any text, since all_of over nothing is true, so a test can ask whether
    // a place has any problem at all. The place is matched as a prefix: "original 1" also fits
    // "original 1 (descriptor at 0x24)", but it would fit "original 10" too, so a short place is
    // exact only in small catalogues.
    return std::any_of(check.problems.begin(), check.problems.end(), [&](const hostkit::CatalogProblem& problem) {
        return problem.where.rfind(where, 0) == 0 &&
               std::all_of(what.begin(), what.end(),
                           [&](const std::string& piece) { return problem.what.find(piece) != std::string::npos; });
    });
}

// The default name gives language en and code page 1252, which fits the CP1252 charset of
// kEntries. An image with another charset gains a header problem unless it is given a matching
// name.
CatalogCheck checkBytes(const Bytes& bytes, const std::string& name = "en.mo") {
    // An exact-size copy, so that the sanitizers see any read past the end.
    const std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size() + (bytes.empty() ? 1 : 0)]);
    // For empty bytes nothing is copied. The single byte allocated then stays unset, and the size
    // passed on is still 0.
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return checkCatalogImage(copy.get(), bytes.size(), name);
}

// The order is strcmp order, with the header's empty original first, so "Close" is index 1 and
// "Open" index 2 in the places tested below. The little-endian image is 157 bytes: 28 of header,
// 48 of descriptors, then the strings, with "Close the file" at 130 and "Open a file" at 145.
// Changing a text moves these offsets and may upset the patched cases.
const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"", "Content-Type: text/plain; charset=CP1252\n"},
    {"Close", "Close the file"},
    {"Open", "Open a file"},
};

// Runs the checker over real tool output in both byte orders, with and without a hash table, so
// its rules are not tested merely against images that buildCatalog lays out.
TEST(CatalogCheck, CatalogsMadeByMsgfmt) {
    // The list of problems is the whole expected report for a file, and an empty one means a clean
    // catalogue. The CP1252 charset is right for en.mo but wrong for ja.mo, because the name ja
    // calls for 932.
    const struct {
        const char* path;
        bool bigEndian;
        bool hashed;
        std::vector<std::pair<std::string, std::vector<std::string>>> problems;
    } cases[] = {
        {"toolCatalogs/en.mo", false, true, {}},
        {"toolCatalogs/big/en.mo", true, true, {}},
        {"toolCatalogs/nohash/en.mo", false, false, {}},
        {"toolCatalogs/sjis/ja.mo", false, true, {}},  // Shift_JIS, which 932 widens
        {"toolCatalogs/ja.mo", false, true, {{"header entry", {"\"CP1252\"", "1252", "code page 932", "\"ja\""}}}},
        {"toolCatalogs/utf8/en.mo",
         false,
         true,
         {{"header entry", {"\"UTF-8\"", "65001", "code page 1252"}},
          {"original 1", {"\"Caf\\xC3\\xA9\"", "charset is UTF-8", "system code page"}}}},
        {"toolCatalogs/latin/en.mo", false, true, {}},  // "Café" in 1252: keys in 1252 reach it
        {"toolCatalogs/context/en.mo",
         false,
         true,
         {{"original", {"\"menu\\x04Close\"", "msgctxt"}}, {"original", {"\"m|Save\"", "context tag"}}}},
    };
    for (const auto& c : cases) {
        const CatalogCheck check = checkCatalogFile(c.path);
        // These two stop the test early: the lines below dereference the optional header, which a
        // failed read or a refused file leaves empty.
        ASSERT_EQ(check.readError, "") << c.path;
        ASSERT_TRUE(check.header.has_value()) << c.path;
        EXPECT_EQ(check.header->bigEndian, c.bigEndian) << c.path;
        EXPECT_EQ(check.header->revision, 0U) << c.path;
        EXPECT_EQ(check.header->hashSize != 0, c.hashed) << c.path;
        // The count is compared as well as the texts, so an extra problem fails the case even when
        // the expected ones are all present.
        EXPECT_EQ(check.problems.size(), c.problems.size()) << c.path << listProblems(check);
        for (const auto& expected : c.problems) {
            EXPECT_TRUE(hasProblem(check, expected.first, expected.second)) << c.path << listProblems(check);
        }
    }
    // The header's empty original counts as one of the eight strings.
    EXPECT_EQ(checkCatalogFile("toolCatalogs/en.mo").header->stringCount, 8U);
}

// An entry with a msgctxt, a context tag left in its msgid, or bytes beyond ASCII in a
// UTF-8 catalogue is not found by the key a program writes for it; the report names the
// key that does find it, and that key translates.
TEST(CatalogCheck, EntriesFoundOnlyByUnusualKeysNameTheKeyThatFindsThem) {
    // Goes beyond the wording of the report: the key it recommends is tried on a Translator that
    // has the same file selected, and so is the usual key that is said to fail.
    const std::string path = "toolCatalogs/context/en.mo";
    const CatalogCheck check = checkCatalogFile(path);
    Translator translator;
    ASSERT_TRUE(translator.selectCatalog(path));
    // The bytes of the first key are written as two literals because C is a hex digit and would
    // otherwise be read as part of the \x04 escape.
    const struct {
        const char* kind;
        const char* usualKey;  // the key a program writes, which does not reach it
        const char* finding;   // what does, as the report shows it
        const char* key;       // that key's bytes
        const wchar_t* translation;
    } cases[] = {
        {"context", "Close", "context and its separator byte 0x04",
         "menu\x04"
         "Close",
         L"Close the file"},
        {"context-tag", "m|Save", "\"x|m|Save\"", "x|m|Save", L"Save the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Picks the problem by its kind, as both of them are placed at an "original" and the place
        // alone would not tell them apart.
        const auto found = std::find_if(check.problems.begin(), check.problems.end(),
                                        [&](const CatalogProblem& problem) { return problem.kind == c.kind; });
        ASSERT_NE(found, check.problems.end()) << listProblems(check);
        EXPECT_EQ(found->what.find("no key reaches"), std::string::npos) << found->what;
        EXPECT_NE(found->what.find("a key \"" + std::string(c.usualKey) + "\" does not reach it"), std::string::npos)
            << found->what;
        EXPECT_NE(found->what.find(c.finding), std::string::npos) << found->what;
        // The prefix is skipped first, as for a key a program passes. "x|m|Save" loses "x|" and
        // leaves "m|Save", which is the msgid itself, while "m|Save" loses "m|" and looks for
        // "Save", which the catalogue does not hold.
        EXPECT_EQ(translator.translate(skipContextPrefix(c.key), 1252), c.translation);
        EXPECT_NE(translator.translate(skipContextPrefix(c.usualKey), 1252), c.translation);
    }

    // A msgid beyond ASCII in a UTF-8 catalogue: "Caf\xE9" (U+00E9 in 1252, as a key
    // arrives) misses it, its UTF-8 bytes "Caf\xC3\xA9" read as 1252 find it.
    const std::string utf8 = "toolCatalogs/utf8/en.mo";
    const CatalogCheck utf8Check = checkCatalogFile(utf8);
    const auto found = std::find_if(utf8Check.problems.begin(), utf8Check.problems.end(),
                                    [](const CatalogProblem& problem) { return problem.kind == "utf8-key"; });
    ASSERT_NE(found, utf8Check.problems.end()) << listProblems(utf8Check);
    EXPECT_EQ(found->what.find("no key reaches"), std::string::npos) << found->what;
    EXPECT_NE(found->what.find("only its UTF-8 bytes read as that code page"), std::string::npos) << found->what;
    // Replaces the selection made above, so it has to come after the loop that still translates
    // from the context catalogue.
    ASSERT_TRUE(translator.selectCatalog(utf8));
    EXPECT_EQ(translator.translate("Caf\xC3\xA9", 1252), L"Coffee shop");
    // A miss answers the key itself, widened by the given code page: byte 0xE9 becomes U+00E9.
    EXPECT_EQ(translator.translate("Caf\xE9", 1252), L"Caf\u00E9");
}

// The language, and so the code page, comes from the name by the translator's rule.
TEST(CatalogCheck, CharsetIsComparedWithTheCodePageOfTheLanguageTheNameGives) {
    // One image serves all the names, so a difference in the result can come from the name alone.
    const Bytes bytes = buildCatalog(kEntries);  // charset CP1252
    // The language is the last two letters once the extension is gone, which is why messages.ja.mo
    // counts as ja. The extension may be in either case, but the language may not: zh.Mo gives
    // 936, while JA.mo names no known language and stays with 1252.
    const struct {
        const char* name;
        const char* codePage;  // the problem names it; null when 1252 fits
    } cases[] = {
        {"en.mo", nullptr},         {"C:\\msgs\\de.MO", nullptr},
        {"german", nullptr},  // "an"
        {"ja.mo", "code page 932"}, {"/x/ko.mo", "code page 949"},
        {"zh.Mo", "code page 936"}, {"ja", "code page 932"},
        {"JA.mo", nullptr},         {"messages.ja.mo", "code page 932"},
        {"x.mo", nullptr},          {".mo", nullptr},  // no language: 1252
    };
    for (const auto& c : cases) {
        const CatalogCheck check = checkBytes(bytes, c.name);
        if (c.codePage == nullptr) {
            EXPECT_TRUE(check.clean()) << c.name << listProblems(check);
        } else {
            // A wrong charset is one problem, not one for each string of the catalogue.
            EXPECT_EQ(check.problems.size(), 1U) << c.name << listProblems(check);
            EXPECT_TRUE(hasProblem(check, "header entry", {"\"CP1252\"", c.codePage})) << c.name << listProblems(check);
        }
    }
}

TEST(CatalogCheck, CharsetSpellingsAndAsciiFitTheirCodePage) {
    // Plain ASCII fits as well as the two spellings of 1252, because its bytes mean the same
    // characters there.
    for (const char* charset : {"windows-1252", "cp1252", "ASCII", "US-ASCII"}) {
        const Bytes bytes = buildCatalog({{"", std::string("Content-Type: text/plain; charset=") + charset + "\n"}});
        EXPECT_TRUE(checkBytes(bytes).clean()) << charset << listProblems(checkBytes(bytes));
    }
    // CHARSET is the placeholder that gettext templates carry until someone fills it in, so it is
    // reported as naming no code page at all rather than the wrong one.
    const Bytes unknown = buildCatalog({{"", "Content-Type: text/plain; charset=CHARSET\n"}});
    EXPECT_TRUE(hasProblem(checkBytes(unknown), "header entry", {"\"CHARSET\"", "no code page"}));
    // ISO-8859-1 maps to its own number, 28591, and is not taken as another spelling of 1252.
    const Bytes latin1 = buildCatalog({{"", "Content-Type: text/plain; charset=ISO-8859-1\n"}});
    EXPECT_TRUE(hasProblem(checkBytes(latin1), "header entry", {"28591", "code page 1252"}));
    // With no charset named there is nothing to compare with the code page, and the header passes.
    const Bytes none = buildCatalog({{"", "Language: en\n"}, {"Open", "Open"}});
    EXPECT_TRUE(checkBytes(none).clean());
}

TEST(CatalogCheck, FilesTheLibraryRejectsBySizeOrMagic) {
    // No entries means no descriptors and no strings, which leaves exactly the 28-byte header.
    Bytes header = buildCatalog({});
    ASSERT_EQ(header.size(), 28U);
    const CatalogCheck exact = checkBytes(header);
    // A refused file has no header, so callers must test the optional before reading its fields.
    EXPECT_FALSE(exact.header.has_value());
    EXPECT_TRUE(hasProblem(exact, "offset 0", {"28 bytes", "more than 28"})) << listProblems(exact);
    EXPECT_TRUE(hasProblem(checkBytes(Bytes()), "offset 0", {"0 bytes"}));

    header.push_back(0);  // one byte more: accepted, with no strings
    // Both tables are empty and start at 28, inside the 29 bytes, so the added byte is enough to
    // make the file acceptable.
    const CatalogCheck accepted = checkBytes(header);
    ASSERT_TRUE(accepted.header.has_value());
    EXPECT_TRUE(accepted.clean()) << listProblems(accepted);

    // The file's first bytes are the letters m, s, g, i, that is 0x6d, 0x73, 0x67, 0x69. Read as a
    // little-endian word they give the 0x6967736d expected in the message.
    const std::string text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain\\n\"\n";
    const CatalogCheck source = checkBytes(Bytes(text.begin(), text.end()), "en.po");
    EXPECT_FALSE(source.header.has_value());
    // A wrong magic number ends the check: the remaining words are not read as offsets, which
    // would only add noise to the report.
    EXPECT_EQ(source.problems.size(), 1U);
    EXPECT_TRUE(
        hasProblem(source, "offset 0", {"magic number 0x6967736d", "not a catalogue", "compile it with msgfmt"}))
        << listProblems(source);
    EXPECT_EQ(source.problems.at(0).kind, "source-file");
}

// A catalogue's source is named as such by its name or by how it opens.
TEST(CatalogCheck, SourceFilesAreToldToBeCompiled) {
    // The first two texts are 19 bytes long, too short for a catalogue, yet are called source
    // files and not short ones, so this is recognised ahead of the size rule. The next two have a
    // catalogue's name and are known by their opening, past a comment line, a byte order mark or
    // blank lines. The last is 40 bytes, long enough to be judged by its magic number.
    const struct {
        std::string text;
        const char* name;
        const char* kind;
    } cases[] = {
        {"msgid \"\"\nmsgstr \"\"\n", "en.po", "source-file"},
        {"msgid \"\"\nmsgstr \"\"\n", "messages.POT", "source-file"},
        {"# French\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n", "fr.mo", "source-file"},
        {"\xEF\xBB\xBF\n\nmsgctxt \"menu\"\nmsgid \"Open\"\n", "en.mo", "source-file"},
        {"This is not a catalogue, nor its source.", "en.mo", "magic"},
    };
    for (const auto& c : cases) {
        const CatalogCheck check = checkBytes(Bytes(c.text.begin(), c.text.end()), c.name);
        ASSERT_EQ(check.problems.size(), 1U) << c.name << listProblems(check);
        EXPECT_EQ(check.problems[0].kind, c.kind) << c.name;
        EXPECT_EQ(check.problems[0].offset, 0U) << c.name;
        // The advice to run msgfmt must be present for a source file and absent otherwise, since
        // compiling would not help a file of another sort.
        EXPECT_EQ(check.problems[0].what.find("msgfmt") != std::string::npos, std::string(c.kind) == "source-file")
            << c.name << listProblems(check);
    }
}

// Keys arrive in the system code page: a UTF-8 msgid beyond ASCII is found by none.
TEST(CatalogCheck, NonAsciiOriginalsOfAUtf8CatalogueAreReported) {
    // Builds the same strings under a chosen charset, so the two checks below differ in nothing
    // but how the header labels the bytes.
    const auto catalogue = [](const char* charset) {
        return buildCatalog({{"", std::string("Content-Type: text/plain; charset=") + charset + "\n"},
                             {"Caf\xC3\xA9", "Coffee shop"},
                             {"Open", "Open"}});
    };
    const CatalogCheck utf8 = checkBytes(catalogue("utf-8"));
    EXPECT_TRUE(hasProblem(utf8, "original 1", {"\"Caf\\xC3\\xA9\"", "system code page"})) << listProblems(utf8);
    const auto found = std::find_if(utf8.problems.begin(), utf8.problems.end(),
                                    [](const hostkit::CatalogProblem& problem) { return problem.kind == "utf8-key"; });
    ASSERT_NE(found, utf8.problems.end());
    // The problem's offset is where the descriptor lies, 28 + 8 = 36 for original 1, and not where
    // the string lies.
    EXPECT_EQ(found->offset, originalDescriptor(1));
    // Kinds are counted here instead of the whole list, because a UTF-8 charset under the name
    // en.mo also brings a header problem. "Open" is plain ASCII and must not be counted.
    EXPECT_EQ(std::count_if(utf8.problems.begin(), utf8.problems.end(),
                            [](const hostkit::CatalogProblem& problem) { return problem.kind == "utf8-key"; }),
              1);
    // Labelled CP1252, the bytes 0xC3 0xA9 are simply two characters of that code page, which a
    // key can carry, so there is nothing to report.
    const CatalogCheck latin = checkBytes(catalogue("CP1252"));
    EXPECT_TRUE(latin.clean()) << listProblems(latin);
}

TEST(CatalogCheck, BigEndianHeaderWordsAreByteReversed) {
    const CatalogCheck check = checkBytes(buildCatalog(kEntries, true));
    ASSERT_TRUE(check.header.has_value());
    EXPECT_TRUE(check.header->bigEndian);
    // Read without reversing, the count 3 would be 0x03000000 and the tables would run far past
    // the end.
    EXPECT_EQ(check.header->stringCount, 3U);
    EXPECT_TRUE(check.clean()) << listProblems(check);
}

TEST(CatalogCheck, TablesAndStringsOutsideTheFileOrWithoutTheirNul) {
    const Bytes good = buildCatalog(kEntries);
    const auto size = static_cast<std::uint32_t>(good.size());
    // Makes a patch that sets one word. The inner lambda captures by value, as it runs long after
    // this call has returned and its parameters are gone.
    const auto setWord = [](std::size_t at, std::uint32_t value) {
        return [=](Bytes& bytes) { putWord(bytes, at, value); };
    };
    // With an image of 157 bytes, the second case puts the translations table at 149: its first
    // descriptor still fits but is made of string bytes, so the number of further problems is not
    // fixed. In the last case a length of 10 ends "Close the file" just before the f, where a NUL
    // is required.
    const struct {
        const char* name;
        std::function<void(Bytes&)> patch;
        const char* where;
        std::vector<std::string> what;
        std::size_t problems;  // how many in all; 0 when the rest depends on stray bytes
    } cases[] = {
        {"originals table beyond the end",
         setWord(kOriginalsAt, size + 4),
         "table of originals at",
         {"3 descriptors of 8 bytes run past"},
         1},
        {"translations table across the end",
         setWord(kTranslationsAt, size - 8),
         "table of translations at",
         {"run past the end"},
         0},
        {"string count beyond the file", setWord(kStringCountAt, 0x10000000U), "table of originals", {"run past"}, 0},
        {"original beyond the end",
         setWord(originalDescriptor(1) + 4, size + 10),
         "original 1 (descriptor at 0x24)",
         {"runs past the end of the file (0x"},
         1},
        {"original longer than the file", setWord(originalDescriptor(2), size), "original 2", {"runs past the end"}, 1},
        {"offset near 2^32 does not wrap around",
         setWord(translationDescriptor(3, 1) + 4, 0xFFFFFFF0U),
         "translation 1",
         {"string at 0xfffffff0", "runs past"},
         1},
        {"NUL of the last string missing",
         [](Bytes& bytes) { bytes.back() = 'x'; },
         "translation 2",
         {"no NUL after it"},
         1},
        {"length one byte short",
         [](Bytes& bytes) { putWord(bytes, translationDescriptor(3, 1), 10); },
         "translation 1",
         {"10 bytes has no NUL after it"},
         1},
    };
    for (const auto& c : cases) {
        // Each patch starts from a fresh copy, so damage from one case does not reach the next.
        Bytes bytes = good;
        c.patch(bytes);
        const CatalogCheck check = checkBytes(bytes);
        EXPECT_TRUE(hasProblem(check, c.where, c.what)) << c.name << listProblems(check);
        if (c.problems != 0) {
            EXPECT_EQ(check.problems.size(), c.problems) << c.name << listProblems(check);
        }
    }
}

// The checker and the search read a descriptor by the same rule: a translation the
// checker flags is one the search does not answer, and one it passes is answered whole.
TEST(CatalogCheck, FlagsExactlyTheTranslationsTheSearchDoesNotUse) {
    // The strings lie at the end of the image, translations last, so lengthening "Close the file"
    // first runs over "Open a file" and then past the end of the file.
    const Bytes good = buildCatalog(kEntries);
    const auto size = static_cast<std::uint32_t>(good.size());
    const std::size_t close = translationDescriptor(3, 1);
    // This is 130, taken before any patch. A length of 157 - 130 = 27 therefore ends exactly at
    // the end of the file and leaves no room for the NUL, and 28 goes one byte past it.
    const std::uint32_t closeOffset = getWord(good, close + 4);
    const struct {
        const char* name;
        std::function<void(Bytes&)> patch;
        bool closeUsable;
        bool openUsable;
    } cases[] = {
        {"as msgfmt wrote it", [](Bytes&) {}, true, true},
        {"one byte short of its NUL", [&](Bytes& bytes) { putWord(bytes, close, getWord(bytes, close) - 1); }, false,
         true},
        {"ending at the end of the file", [&](Bytes& bytes) { putWord(bytes, close, size - closeOffset); }, false,
         true},
        {"one byte past the end", [&](Bytes& bytes) { putWord(bytes, close, size - closeOffset + 1); }, false, true},
        {"offset near 2^32", [&](Bytes& bytes) { putWord(bytes, close + 4, 0xFFFFFFF0U); }, false, true},
        {"the last NUL of the file missing", [](Bytes& bytes) { bytes.back() = 'x'; }, true, false},
        {"empty: its own NUL alone",
         [&](Bytes& bytes) {
             // The offset has to move before the length is zeroed, because it is computed from the
             // old length: 130 + 14 = 144, the string's own NUL. The other way round it would stay
             // at 130, where the byte after an empty string is the C of "Close".
             putWord(bytes, close + 4, closeOffset + getWord(bytes, close));
             putWord(bytes, close, 0);
         },
         true, true},
    };
    for (const auto& c : cases) {
        Bytes bytes = good;
        c.patch(bytes);
        const CatalogCheck check = checkBytes(bytes);
        // No text is asked for, so any problem at this translation counts as flagged. With three
        // entries the prefix cannot match a later index.
        EXPECT_EQ(!hasProblem(check, "translation 1", {}), c.closeUsable) << c.name << listProblems(check);
        EXPECT_EQ(!hasProblem(check, "translation 2", {}), c.openUsable) << c.name << listProblems(check);
        hostkit::MessageCatalog catalog;
        // Loading must succeed even for the damaged images: a bad descriptor costs its own
        // translation and not the catalogue, so the other entry can still be looked up.
        ASSERT_TRUE(hostkit::MessageCatalogTesting::loadFromMemory(catalog, bytes.data(), bytes.size())) << c.name;
        // A translation the search cannot use answers as none: empty.
        const std::string closeText =
            c.closeUsable
                ? std::string(reinterpret_cast<const char*>(bytes.data()) + closeOffset, getWord(bytes, close))
                : std::string();
        // An empty translation that is usable and one that is unusable both answer empty, so for
        // the last case it is the checker's verdict above that tells them apart.
        EXPECT_EQ(catalog.find("Close"), closeText) << c.name;
        EXPECT_EQ(catalog.find("Open") == "Open a file", c.openUsable) << c.name;
    }
}

TEST(CatalogCheck, OriginalsOutOfStrcmpOrder) {
    // C sorts before O, so a binary search that compares with "Open" and goes left or right by
    // strcmp can miss "Close". The fault is reported at the later of the two originals.
    const CatalogCheck swapped = checkBytes(buildCatalog({{"", ""}, {"Open", "a"}, {"Close", "b"}}));
    EXPECT_EQ(swapped.problems.size(), 1U) << listProblems(swapped);
    EXPECT_TRUE(hasProblem(swapped, "original 2", {"\"Close\" sorts before original 1 \"Open\"", "binary search"}))
        << listProblems(swapped);

    // Equal neighbours are a fault too: the order has to be strictly rising, since a key can lead
    // to just one of the entries.
    const CatalogCheck repeated = checkBytes(buildCatalog({{"", ""}, {"Open", "a"}, {"Open", "b"}}));
    EXPECT_TRUE(hasProblem(repeated, "original 2", {"repeats original 1"})) << listProblems(repeated);

    // strcmp compares bytes as unsigned: 0xC9 sorts after every ASCII letter.
    const CatalogCheck high = checkBytes(buildCatalog({{"", ""}, {"Zebra", "a"}, {"\xC9t\xE9", "b"}}));
    EXPECT_TRUE(high.clean()) << listProblems(high);
    // Only the singular of a plural original takes part ("file\0files" sorts as "file").
    const CatalogCheck plural =
        checkBytes(buildCatalog({{"", ""}, {std::string("file\0files", 10), "a"}, {"file1", "b"}}));
    EXPECT_TRUE(plural.clean()) << listProblems(plural);
}

// The hash tables below are msgfmt's, patched.
TEST(CatalogCheck, HashSlotsOutOfRangeAndEntriesTheHashSearchMisses) {
    const Bytes good = readFileBytes("toolCatalogs/en.mo");
    // A file that cannot be opened comes back as no bytes, and this stops the test before getWord
    // would throw on them.
    ASSERT_GT(good.size(), 28U);
    const std::uint32_t count = getWord(good, kStringCountAt);
    const std::uint32_t slots = getWord(good, kHashSizeAt);
    const std::uint32_t table = getWord(good, kHashTableAt);
    // More slots than strings leaves some slots empty, and an empty slot is what ends an
    // unsuccessful probe.
    ASSERT_GT(slots, count);
    // A slot that holds an entry other than the header's (entry 1 is the empty original).
    std::uint32_t used = 0;
    while (used < slots && getWord(good, table + 4 * used) <= 1) ++used;
    ASSERT_LT(used, slots);
    const std::string slotName = "hash slot " + std::to_string(used);

    Bytes outOfRange = good;
    // Valid numbers run from 1 to count, which makes count + 1 the smallest one out of range.
    putWord(outOfRange, table + 4 * used, count + 1);
    const CatalogCheck range = checkBytes(outOfRange);
    EXPECT_TRUE(hasProblem(range, slotName, {"entry " + std::to_string(count + 1), "out of range"}))
        << listProblems(range);
    EXPECT_TRUE(hasProblem(range, "original", {"the hash search does not find it"})) << listProblems(range);
    // One fault in the slot shows twice, once as the bad number and once as the original that the
    // slot used to lead to.
    EXPECT_EQ(range.problems.size(), 2U) << listProblems(range);

    Bytes cleared = good;
    putWord(cleared, table + 4 * used, 0);
    const CatalogCheck missed = checkBytes(cleared);
    // An emptied slot is valid in itself, so just the lost original is reported. The count of one
    // also relies on no other original being probed for through this slot, which could change if
    // en.mo is made anew.
    EXPECT_EQ(missed.problems.size(), 1U) << listProblems(missed);
    // The number is read from the undamaged image, as the slot is now 0. Entry n is original n -
    // 1.
    EXPECT_TRUE(hasProblem(missed, "original " + std::to_string(getWord(good, table + 4 * used) - 1),
                           {"the hash search does not find it"}))
        << listProblems(missed);

    Bytes beyond = good;
    // Four bytes before the end there is room for a single slot, while the table has more than
    // count of them.
    putWord(beyond, kHashTableAt, static_cast<std::uint32_t>(good.size()) - 4);
    const CatalogCheck outside = checkBytes(beyond);
    EXPECT_TRUE(hasProblem(outside, "hash table at", {std::to_string(slots) + " slots", "run past"}))
        << listProblems(outside);
}

// Every slot of a large table names one entry: checking each entry by the whole search
// would take the number of entries times the number of slots. The check stays within
// a few passes over the file and names each fault once.
TEST(CatalogCheck, AHashTableWhoseSlotsAllNameOneEntryIsReportedOnce) {
    // With the header this makes 100,000 entries. Searching the full table for each of them would
    // take about 100,000 times 1,048,576 steps, so a checker that did so would show here as a test
    // that hardly ends.
    std::vector<std::pair<std::string, std::string>> entries = {{"", "Content-Type: text/plain; charset=CP1252\n"}};
    constexpr int kStrings = 100000;
    for (int i = 1; i < kStrings; ++i) {
        char key[16];
        // The number is padded with zeros so that counting order is also strcmp order. Without the
        // padding "k10" would sort before "k9" and order problems would swamp the report.
        std::snprintf(key, sizeof key, "k%06d", i);
        entries.emplace_back(key, "v");
    }
    Bytes bytes = buildCatalog(entries);
    constexpr std::uint32_t kSlots = 1U << 20;
    putWord(bytes, kHashSizeAt, kSlots);
    // The table is appended, so its offset is the size before the resize below. buildCatalog
    // leaves the hash size at 0, which means no table until these words are set.
    putWord(bytes, kHashTableAt, static_cast<std::uint32_t>(bytes.size()));
    const std::size_t table = bytes.size();
    bytes.resize(table + 4 * std::size_t{kSlots});
    for (std::uint32_t k = 0; k < kSlots; ++k) putWord(bytes, table + 4 * k, 2);  // entry 2: original 1

    const CatalogCheck check = checkBytes(bytes);
    const auto count = [&](const char* kind) {
        return std::count_if(check.problems.begin(), check.problems.end(),
                             [&](const hostkit::CatalogProblem& problem) { return problem.kind == kind; });
    };
    // Entry 2 fills the whole table, so the number of slots naming it is the full 1,048,576.
    EXPECT_TRUE(hasProblem(check, "original 1", {"named by " + std::to_string(kSlots) + " hash slots"}))
        << listProblems(check);
    EXPECT_EQ(count("hash-shared"), 1);
    EXPECT_EQ(count("hash-full"), 1);
    EXPECT_EQ(count("hash-chains"), 1);
    // Originals other than this one cannot be found through the table, 99,999 of them. The limit
    // holds the checker to a handful of examples instead of a line for each.
    EXPECT_LE(count("hash-miss"), 11);
    EXPECT_LT(check.problems.size(), 20U) << listProblems(check);
}

// A file cut short anywhere is reported, and the checker reads only the bytes it has.
TEST(CatalogCheck, EveryTruncationOfARealCatalogueIsReported) {
    const Bytes whole = readFileBytes("toolCatalogs/en.mo");
    ASSERT_GT(whole.size(), 28U);
    // The loop stops one byte short of the whole file, which is clean. Cuts up to 28 bytes fall to
    // the size rule, and longer ones must be caught by tables or strings that no longer fit.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const CatalogCheck check = checkBytes(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_FALSE(check.clean()) << "cut to " << size << " bytes";
    }
}

TEST(CatalogCheckFile, MissingFilesAndDirectoriesAreNamed) {
    EXPECT_EQ(checkCatalogFile("toolCatalogs/no-such-file.mo").readError, "no such file");
    EXPECT_EQ(checkCatalogFile("toolCatalogs").readError, "is a directory");
    // A read error alone makes the result not clean, although the file was never examined.
    EXPECT_FALSE(checkCatalogFile("toolCatalogs").clean());
}

TEST(CatalogCheckFile, UnreadableFileIsNamed) {
    const std::filesystem::path locked = "toolCatalogs/locked.mo";
    // Works on a copy, as other tests read en.mo and may run at the same time. Overwriting lets
    // the test start even if an earlier run left its copy behind.
    std::filesystem::copy_file("toolCatalogs/en.mo", locked, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // Taking the permissions away does not stop every user, so a plain open finds out whether the
    // file is really locked. It must be tried while the permissions are still off, as must the
    // check on the next line.
    const bool stillReadable = std::ifstream(locked).is_open();
    const CatalogCheck check = checkCatalogFile(locked.string());
    // Permissions and file are put right before any outcome is decided, because GTEST_SKIP returns
    // from the test and would leave the locked copy behind.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    std::filesystem::remove(locked);
    if (stillReadable) GTEST_SKIP() << "this user reads files without read permission (root, or Windows)";
    // Just the start of the message is compared, so whatever follows it may differ between
    // systems.
    EXPECT_EQ(check.readError.rfind("cannot be read", 0), 0U) << check.readError;
}

}  // namespace
