#include "localisation/messageCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogTestSupport.h"
#include "localisation/messageCatalogTesting.h"

namespace hostkit {
namespace {

using test::buildCatalog;
using test::bytes;
using test::catalogPath;
using test::MoEntry;
using test::MoImage;

std::string view(std::string_view text) { return std::string(text); }

// A header with N = 0 and every offset 28, in either byte order, plus extra bytes.
std::string header(bool bigEndian, std::uint32_t revision = 0, std::size_t extra = 1) {
    MoImage image = buildCatalog({}, bigEndian);
    image.put(4, revision);
    image.bytes.append(extra, '\0');
    return image.bytes;
}

bool loads(const std::string& image) {
    MessageCatalog catalog;
    return MessageCatalogTesting::loadFromMemory(catalog, image.data(), image.size());
}

// --- load: size, magic, header words ------------------------------------------------

TEST(MessageCatalogLoad, NeedsMoreThanTheTwentyEightHeaderBytes) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const std::string full = header(big, 0, 0);
        ASSERT_EQ(full.size(), 28U);
        EXPECT_FALSE(loads(full));
        EXPECT_TRUE(loads(full + '\0'));
        for (std::size_t size = 0; size < 28; ++size) EXPECT_FALSE(loads(full.substr(0, size))) << size;
    }
}

TEST(MessageCatalogLoad, AcceptsExactlyTheTwoMagicNumbers) {
    const struct {
        std::string magic;
        bool accepted;
        bool bigEndian;
    } cases[] = {
        {bytes({0xDE, 0x12, 0x04, 0x95}), true, false},
        {bytes({0x95, 0x04, 0x12, 0xDE}), true, true},
        {bytes({0x00, 0x00, 0x00, 0x00}), false, false},
        {bytes({0xDE, 0x12, 0x04, 0x94}), false, false},
        {bytes({0xDF, 0x12, 0x04, 0x95}), false, false},
        {bytes({0x95, 0x04, 0x12, 0xDF}), false, false},
        {bytes({0x94, 0x04, 0x12, 0xDE}), false, false},
        {bytes({0x12, 0xDE, 0x95, 0x04}), false, false},  // half-swapped
        {"\x7F"
         "ELF",
         false, false},
    };
    for (const auto& c : cases) {
        std::string image = header(false);
        image.replace(0, 4, c.magic);
        MessageCatalog catalog;
        EXPECT_EQ(MessageCatalogTesting::loadFromMemory(catalog, image.data(), image.size()), c.accepted)
            << testing::PrintToString(c.magic);
        EXPECT_EQ(catalog.loaded(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(catalog.bigEndian(), c.bigEndian);
        }
    }
}

TEST(MessageCatalogLoad, ReversesTheHeaderWordsOfABigEndianFile) {
    std::string image = bytes({0x95, 0x04, 0x12, 0xDE, 0, 0, 0, 0,    // magic, revision
                               0,    0,    0,    5,                   // N = 5
                               0,    0,    0,    28,   0, 0, 0, 68,   // O, T
                               0,    0,    0x01, 0x02, 0, 0, 0, 108,  // S = 258, H
                               0});
    MessageCatalog big;
    ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(big, image.data(), image.size()));
    EXPECT_TRUE(big.bigEndian());
    EXPECT_EQ(big.strings(), 5U);
    EXPECT_EQ(big.hashTableSize(), 258U);
    EXPECT_EQ(big.imageSize(), 29U);

    image.replace(0, 4, bytes({0xDE, 0x12, 0x04, 0x95}));
    MessageCatalog little;
    ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(little, image.data(), image.size()));
    EXPECT_FALSE(little.bigEndian());
    EXPECT_EQ(little.strings(), 0x05000000U);
    EXPECT_EQ(little.hashTableSize(), 0x02010000U);
}

TEST(MessageCatalogLoad, AcceptsEveryRevisionAndOffsetsBeyondTheEnd) {
    for (bool big : {false, true}) {
        for (std::uint32_t revision : {0U, 1U, 0x10000U, 0xFFFFFFFFU}) {
            EXPECT_TRUE(loads(header(big, revision))) << revision;
        }
        MoImage image = buildCatalog({{"a", "b"}}, big);
        for (std::uint32_t offset : {12U, 16U, 24U}) image.put(offset, 0xFFFFFFF0U);
        image.put(8, 0xFFFFFFFFU);
        image.put(20, 0xFFFFFFFFU);
        MessageCatalog catalog;
        ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(catalog, image.bytes.data(), image.bytes.size()));
        EXPECT_EQ(catalog.find("a"), "");
    }
}

TEST(MessageCatalogLoad, AnEmptyCatalogueAnswersNothing) {
    MessageCatalog catalog;
    EXPECT_FALSE(catalog.loaded());
    EXPECT_EQ(catalog.find("Date:"), "");
    EXPECT_EQ(MessageCatalogTesting::findByHash(catalog, "Date:"), "");
    EXPECT_EQ(MessageCatalogTesting::findByBinarySearch(catalog, "Date:"), "");
    EXPECT_FALSE(MessageCatalogTesting::loadFromMemory(catalog, nullptr, 0));
}

TEST(MessageCatalogLoad, AFailedLoadDropsAnEarlierImage) {
    MessageCatalog catalog;
    const std::string good = test::readFile(catalogPath("en.mo"));
    ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(catalog, good.data(), good.size()));
    EXPECT_EQ(catalog.find("Open"), "Open (en)");
    EXPECT_FALSE(MessageCatalogTesting::loadFromMemory(catalog, "short", 5));
    EXPECT_FALSE(catalog.loaded());
    EXPECT_EQ(catalog.find("Open"), "");
}

// --- files ----------------------------------------------------------------------------

TEST(CatalogFileName, AddsTheExtensionWhereItIsMissing) {
    const struct {
        const char* argument;
        const char* name;
    } cases[] = {
        {"de", "de.mo"},
        {"DE.Mo", "DE.Mo"},
        {"a.mo", "a.mo"},
        {"abc", "abc.mo"},
        {"de.mo.bak", "de.mo.bak.mo"},
        {".mo", ".mo.mo"},  // three characters or fewer: always
        {"", ".mo"},
        {"x", "x.mo"},
        {".MO", ".MO.mo"},
        {"x.MO", "x.MO"},
        {"x.mO", "x.mO"},
        {"x.Mo", "x.Mo"},
        {"x.mx", "x.mx.mo"},
        {"x,mo", "x,mo.mo"},
        {"xmo", "xmo.mo"},
        {"de.mo ", "de.mo .mo"},
        {"C:\\msgs\\ja.MO", "C:\\msgs\\ja.MO"},
        {"msgs/de", "msgs/de.mo"},
    };
    for (const auto& c : cases) EXPECT_EQ(catalogFileName(c.argument), c.name) << c.argument;
}

// Each row creates one file in the working directory, loads the argument and removes
// the file again: the file the rule names is opened, and no other.
TEST(MessageCatalogFile, OpensTheNameTheRuleGives) {
    const std::string valid = header(false);
    const struct {
        const char* argument;
        const char* file;
        bool loads;
    } cases[] = {
        {"de", "de.mo", true},
        {"de", "de", false},
        {"DE.Mo", "DE.Mo", true},
        {"DE.Mo", "DE.Mo.mo", false},
        {"a.mo", "a.mo", true},
        {"a.mo", "a.mo.mo", false},
        {"abc", "abc.mo", true},
        {"abc", "abc", false},
        {"de.mo.bak", "de.mo.bak.mo", true},
        {"de.mo.bak", "de.mo.bak", false},
        {".mo", ".mo.mo", true},
        {".mo", ".mo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + " with the file " + c.file);
        test::writeFile(c.file, valid);
        MessageCatalog catalog;
        EXPECT_EQ(catalog.load(c.argument), c.loads);
        EXPECT_EQ(catalog.loaded(), c.loads);
        test::removeFile(c.file);
    }
}

TEST(MessageCatalogFile, ReadsExactlyTheFile) {
    const std::string image = header(true, 3, 1);  // 29 bytes
    test::writeFile("readWhole.mo", image);
    std::uint32_t count = 12345;
    const std::unique_ptr<char[]> buffer = readWholeFile("readWhole.mo", count);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(count, 29U);
    EXPECT_EQ(std::string(buffer.get(), count), image);

    MessageCatalog catalog;
    EXPECT_TRUE(catalog.load("readWhole"));
    EXPECT_EQ(catalog.imageSize(), 29U);
    EXPECT_TRUE(catalog.bigEndian());

    test::writeFile("readWhole.mo", image.substr(0, 28));
    EXPECT_FALSE(catalog.load("readWhole"));
    test::writeFile("readWhole.mo", "");
    count = 7;
    EXPECT_NE(readWholeFile("readWhole.mo", count), nullptr);
    EXPECT_EQ(count, 0U);
    EXPECT_FALSE(catalog.load("readWhole"));
    test::removeFile("readWhole.mo");
}

TEST(MessageCatalogFile, AMissingFileOrADirectoryGivesNothing) {
    std::uint32_t count = 7;
    EXPECT_EQ(readWholeFile("noSuchCatalog.mo", count), nullptr);
    EXPECT_EQ(count, 0U);
    MessageCatalog catalog;
    EXPECT_FALSE(catalog.load("noSuchCatalog"));
    EXPECT_FALSE(catalog.loaded());
    std::filesystem::create_directory("aDirectory.mo");
    EXPECT_FALSE(catalog.load("aDirectory.mo"));
    EXPECT_FALSE(catalog.loaded());
}

TEST(MessageCatalogFile, ADeviceIsNoCatalogue) {
    // The null device of either system (the other's name is simply missing): opening it
    // succeeds, but it is no regular file, so nothing is read from it.
    for (const char* name : {"/dev/null", "NUL", "NUL.mo"}) {
        SCOPED_TRACE(name);
        std::uint32_t count = 7;
        EXPECT_EQ(readWholeFile(name, count), nullptr);
        EXPECT_EQ(count, 0U);
    }
}

TEST(MessageCatalogFile, ALengthBeyondThirtyTwoBitsIsAFailedRead) {
    // A sparse file of 2^32 + 29 bytes that starts with a valid header: nothing is
    // allocated or read.
    const char* name = "huge.mo";
    test::writeFile(name, header(false));
    std::error_code error;
    std::filesystem::resize_file(name, 0x10000001DULL, error);
    if (error) {
        test::removeFile(name);
        GTEST_SKIP() << "no sparse file here: " << error.message();
    }
    std::uint32_t count = 7;
    EXPECT_EQ(readWholeFile(name, count), nullptr);
    EXPECT_EQ(count, 0U);
    MessageCatalog catalog;
    EXPECT_FALSE(catalog.load(name));
    test::removeFile(name);
}

// The bytes this process has read from files so far, as Linux counts them ("rchar" of
// /proc/self/io, which wine's processes reach through its drive Z:); nothing elsewhere.
std::optional<std::uint64_t> bytesReadSoFar() {
    for (const char* name : {"/proc/self/io", "Z:/proc/self/io"}) {
        std::ifstream io(name);
        std::string field;
        std::uint64_t value = 0;
        while (io >> field >> value) {
            if (field == "rchar:") return value;
        }
    }
    return std::nullopt;
}

// Files that are no catalogue, as large as the format allows and beyond, made sparse: the
// header is read and checked first, so neither their length is allocated nor more than
// the header read. (Reading them whole took seconds and gigabytes.)
TEST(MessageCatalogFile, AFileThatIsNoCatalogueIsNotReadBeyondItsHeader) {
    constexpr std::uint64_t kLargest = 0xFFFFFFFFULL;  // the longest file the 32-bit offsets describe
    const struct {
        const char* what;
        std::string start;
        std::uint64_t length;
    } cases[] = {
        {"zeros, the largest length", "", kLargest},
        {"a catalogue's source, the largest length", "msgid \"\"\nmsgstr \"\"\n", kLargest},
        {"the magic number's bytes in another order", bytes({0x12, 0xDE, 0x95, 0x04}), kLargest},
        {"zeros, a length beyond 32 bits", "", kLargest + 30},
        {"a catalogue header, a length beyond 32 bits", header(false), kLargest + 30},
        {"a catalogue header cut short", header(false).substr(0, 27), 27},
    };
    const char* name = "sparse.mo";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFile(name, c.start);
        std::error_code error;
        std::filesystem::resize_file(name, c.length, error);
        if (error) {
            test::removeFile(name);
            GTEST_SKIP() << "no sparse file here: " << error.message();
        }
        const std::optional<std::uint64_t> before = bytesReadSoFar();
        std::uint32_t count = 7;
        EXPECT_EQ(readCatalogFile(name, count), nullptr);
        EXPECT_EQ(count, 0U);
        MessageCatalog catalog;
        EXPECT_FALSE(catalog.load(name));
        EXPECT_FALSE(catalog.loaded());
        const std::optional<std::uint64_t> after = bytesReadSoFar();
        if (before && after) {
            EXPECT_LT(*after - *before, 1U << 20) << "bytes read";
        }
        test::removeFile(name);
    }
}

// A catalogue is read as before: every byte, whatever its header says.
TEST(MessageCatalogFile, ACatalogueIsReadWholeAfterItsHeader) {
    const std::string withTail = header(false, 0, 5000) + "tail";
    const std::string cases[] = {header(true, 3, 1), header(false, 0, 0), withTail,
                                 test::readFile(catalogPath("en.mo"))};
    for (const std::string& image : cases) {
        SCOPED_TRACE(image.size());
        ASSERT_GT(image.size(), 27U);
        test::writeFile("readCatalogue.mo", image);
        std::uint32_t count = 7;
        const std::unique_ptr<char[]> buffer = readCatalogFile("readCatalogue.mo", count);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(count, image.size());
        EXPECT_EQ(std::string(buffer.get(), count), image);
        MessageCatalog catalog;
        EXPECT_EQ(catalog.load("readCatalogue.mo"), image.size() > 28);
    }
    test::removeFile("readCatalogue.mo");
}

TEST(MessageCatalogFile, LoadsWhatMsgfmtMadeInEveryVariant) {
    for (const std::string& variant : test::catalogVariants()) {
        SCOPED_TRACE("en" + variant);
        MessageCatalog catalog;
        ASSERT_TRUE(catalog.load(catalogPath("en" + variant)));
        EXPECT_EQ(catalog.bigEndian(), variant.find("be") != std::string::npos);
        EXPECT_EQ(catalog.strings(), test::enMessages().size() + 1);  // and the header entry
        if (variant.find("nohash") != std::string::npos) {
            EXPECT_EQ(catalog.hashTableSize(), 0U);
        } else {
            EXPECT_GT(catalog.hashTableSize(), 2U);
        }
    }
}

// --- the search on msgfmt's files -----------------------------------------------------

class MsgfmtCatalog : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(catalog.load(catalogPath("en" + GetParam()))); }
    MessageCatalog catalog;
};

TEST_P(MsgfmtCatalog, FindsEveryTranslationWithAllItsBytes) {
    for (const test::Message& m : test::enMessages()) {
        EXPECT_EQ(view(catalog.find(m.key)), m.translation) << m.key;
        EXPECT_EQ(catalog.find(m.key).size(), m.translation.size()) << m.key;
    }
}

TEST_P(MsgfmtCatalog, FindsNothingForOtherKeys) {
    for (const std::string& key : test::enMisses()) EXPECT_EQ(catalog.find(key), "") << key;
}

TEST_P(MsgfmtCatalog, HashAndBinarySearchGiveTheSameAnswers) {
    const bool hashed = catalog.hashTableSize() > 2;
    for (const test::Message& m : test::enMessages()) {
        EXPECT_EQ(view(MessageCatalogTesting::findByBinarySearch(catalog, m.key)), m.translation) << m.key;
        EXPECT_EQ(view(MessageCatalogTesting::findByHash(catalog, m.key)), hashed ? m.translation : "") << m.key;
    }
    for (const std::string& key : test::enMisses()) {
        EXPECT_EQ(MessageCatalogTesting::findByBinarySearch(catalog, key), "") << key;
        EXPECT_EQ(MessageCatalogTesting::findByHash(catalog, key), "") << key;
    }
}

TEST_P(MsgfmtCatalog, TakesTheKeyUpToItsFirstNul) {
    EXPECT_EQ(catalog.find(std::string_view("Open\0 file", 10)), "Open (en)");
    EXPECT_EQ(catalog.find(std::string_view("file\0files", 10)), std::string_view("one file\0%d files", 17));
    EXPECT_EQ(catalog.find(std::string_view("\0Open", 5)), catalog.find(""));
}

TEST_P(MsgfmtCatalog, TheEmptyKeyFindsTheHeaderEntryAsInGettext) {
    const std::string header(catalog.find(""));
    EXPECT_NE(header.find("Content-Type: text/plain; charset=CP1252"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Variants, MsgfmtCatalog, testing::ValuesIn(test::catalogVariants()),
                         [](const testing::TestParamInfo<std::string>& variant) {
                             std::string name = variant.param.empty() ? "little" : variant.param.substr(1);
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

TEST(MessageCatalogSearch, GettextHashIsMsgfmtsHash) {
    // Hand-computed: h = (h << 4) + byte, high nibble folded in.
    EXPECT_EQ(gettextHash(""), 0U);
    EXPECT_EQ(gettextHash("a"), 0x61U);
    EXPECT_EQ(gettextHash("ab"), 0x672U);
    EXPECT_EQ(gettextHash("abcdefgh"), 0x089ABAA8U);  // "g" and "h" each fold the high nibble
    // The last step of this key overflows 32 bits; msgfmt keeps 32 bits (a 64-bit sum
    // would give 0x11B), and en.mo's hashing table finds it only by that hash.
    EXPECT_EQ(gettextHash("wdkmicmnfvkk"), 0x1BU);
    // Adding the last byte carries into bit 28, so the four bits folded back are not the
    // four that the shift alone moves into the top.
    EXPECT_EQ(gettextHash("aiiiickj"), 0x9AU);
    EXPECT_EQ(gettextHash("xxxxybjzn~"), 0x215EU);
    EXPECT_EQ(gettextHash(std::string_view("ab\0c", 4)), gettextHash("ab"));
}

// --- the search on images built by hand -----------------------------------------------

std::vector<MoEntry> sortedEntries() {
    return {{"alpha", "Alpha"}, {"beta", "Beta"}, {"delta", "Delta"}, {"epsilon", "Epsilon"}, {"gamma", "Gamma"}};
}

// Every key of sortedEntries with its expected answer in image, found or not.
void expectAnswers(const MoImage& image, const std::vector<std::pair<std::string, std::string>>& expected) {
    MessageCatalog catalog;
    ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(catalog, image.bytes.data(), image.bytes.size()));
    for (const auto& [key, translation] : expected) EXPECT_EQ(view(catalog.find(key)), translation) << key;
}

std::vector<std::pair<std::string, std::string>> allFound() {
    std::vector<std::pair<std::string, std::string>> answers;
    for (const MoEntry& e : sortedEntries()) answers.emplace_back(e.original, e.translation);
    answers.emplace_back("zeta", "");
    answers.emplace_back("", "");
    return answers;
}

std::vector<std::pair<std::string, std::string>> noneFound() {
    std::vector<std::pair<std::string, std::string>> answers;
    for (const MoEntry& e : sortedEntries()) answers.emplace_back(e.original, "");
    return answers;
}

TEST(MessageCatalogSearch, HandBuiltImagesAreFoundInBothByteOrders) {
    for (bool big : {false, true}) {
        for (std::uint32_t hashSize : {0U, 7U, 11U}) {
            SCOPED_TRACE(testing::Message() << (big ? "big" : "little") << " S=" << hashSize);
            expectAnswers(buildCatalog(sortedEntries(), big, hashSize), allFound());
        }
    }
}

TEST(MessageCatalogSearch, HashSizesUpToTwoMeanBinarySearch) {
    // A hashing table of S words is present but zero: S > 2 uses it and finds nothing,
    // S <= 2 ignores it and the sorted originals answer.
    for (std::uint32_t size = 0; size <= 3; ++size) {
        SCOPED_TRACE(size);
        MoImage image = buildCatalog(sortedEntries(), false, 0);
        image.bytes.append(16, '\0');
        image.put(24, static_cast<std::uint32_t>(image.bytes.size() - 16));
        image.put(20, size);
        expectAnswers(image, size <= 2 ? allFound() : noneFound());
    }
    // S = 3 filled as msgfmt fills it, for the two entries msgfmt would give 3 slots.
    expectAnswers(buildCatalog({{"alpha", "Alpha"}, {"beta", "Beta"}}, false, 3),
                  {{"alpha", "Alpha"}, {"beta", "Beta"}, {"delta", ""}, {"", ""}});
}

TEST(MessageCatalogSearch, AHashingTableOutsideTheImageFallsBackToBinarySearch) {
    for (std::uint32_t offset : {0xFFFFFFF0U, 0x7FFFFFFFU}) {
        MoImage image = buildCatalog(sortedEntries(), false, 7);
        image.put(24, offset);
        expectAnswers(image, allFound());
    }
    // One slot short of the end.
    MoImage image = buildCatalog(sortedEntries(), false, 7);
    image.put(24, static_cast<std::uint32_t>(image.bytes.size()) - 24);
    expectAnswers(image, allFound());
    // S so large that 4 * S wraps 32 bits.
    image = buildCatalog(sortedEntries(), false, 7);
    image.put(20, 0x40000001U);
    expectAnswers(image, allFound());
}

TEST(MessageCatalogSearch, TablesPastTheEndOrWrappingFindNothing) {
    const struct {
        const char* what;
        std::uint32_t headerOffset;
        std::uint32_t value;
    } cases[] = {
        {"originals at the end", 12, 0},  // patched to the image size below
        {"originals past the end", 12, 0x7FFFFFF0U},
        {"originals wrapping 32 bits", 12, 0xFFFFFFF8U},
        {"translations past the end", 16, 0x7FFFFFF0U},
        {"translations wrapping 32 bits", 16, 0xFFFFFFF8U},
    };
    for (std::uint32_t hashSize : {0U, 7U}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " S=" << hashSize);
            MoImage image = buildCatalog(sortedEntries(), false, hashSize);
            image.put(c.headerOffset, c.value == 0 ? static_cast<std::uint32_t>(image.bytes.size()) : c.value);
            expectAnswers(image, noneFound());
        }
    }
}

TEST(MessageCatalogSearch, ACountBeyondTheTableFindsOnlyWhatLiesInside) {
    // N = 2^32 - 1: descriptors past the image are never read. With the hashing table
    // every entry is still found; the binary search starts at an index far outside.
    MoImage hashed = buildCatalog(sortedEntries(), false, 7);
    hashed.put(8, 0xFFFFFFFFU);
    expectAnswers(hashed, allFound());
    MoImage sorted = buildCatalog(sortedEntries(), false, 0);
    sorted.put(8, 0xFFFFFFFFU);
    expectAnswers(sorted, noneFound());
}

TEST(MessageCatalogSearch, ABadStringMakesOnlyItsOwnKeyFallBack) {
    // "delta" is entry 2 and the middle of the binary search's first step, so without a
    // hashing table a bad original there ends every search; with one, only its key.
    const struct {
        const char* what;
        bool inOriginal;
        std::uint32_t wordOffset;  // 0 the length, 4 the offset
        std::uint32_t value;       // 0: the image size
    } cases[] = {
        {"offset at the end", true, 4, 0},
        {"offset past the end", true, 4, 0x7FFFFFFFU},
        {"offset + length wrapping 32 bits", true, 4, 0xFFFFFFF0U},
        {"length past the end", true, 0, 0x00FFFFFFU},
        {"length of 2^32 - 1", true, 0, 0xFFFFFFFFU},
        {"translation offset past the end", false, 4, 0x7FFFFFFFU},
        {"translation offset + length wrapping", false, 4, 0xFFFFFFF0U},
        {"translation length past the end", false, 0, 0xFFFFFFFFU},
        {"translation offset at the end", false, 4, 0},
    };
    for (std::uint32_t hashSize : {0U, 7U}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " S=" << hashSize);
            MoImage image = buildCatalog(sortedEntries(), false, hashSize);
            const std::uint32_t descriptor = c.inOriginal ? image.original(2) : image.translation(2);
            image.put(descriptor + c.wordOffset,
                      c.value == 0 ? static_cast<std::uint32_t>(image.bytes.size()) : c.value);
            if (c.wordOffset == 4 && c.value == 0xFFFFFFF0U) image.put(descriptor, 0x20);  // 32-bit sum: 0x10
            auto expected = allFound();
            for (auto& [key, translation] : expected) {
                if (key == "delta" || (hashSize == 0 && c.inOriginal)) translation.clear();
            }
            expectAnswers(image, expected);
        }
    }
}

TEST(MessageCatalogSearch, AStringWithoutItsNulIsNotUsed) {
    for (std::uint32_t hashSize : {0U, 7U}) {
        SCOPED_TRACE(hashSize);
        // The original "delta" loses its terminator (its bytes run on into "epsilon").
        MoImage original = buildCatalog(sortedEntries(), false, hashSize);
        original.bytes[original.get(original.original(2) + 4) + 5] = '!';
        auto expected = allFound();
        for (auto& [key, translation] : expected) {
            if (key == "delta" || hashSize == 0) translation.clear();
        }
        expectAnswers(original, expected);

        // The translation of "delta" loses it.
        MoImage translation = buildCatalog(sortedEntries(), false, hashSize);
        translation.bytes[translation.get(translation.translation(2) + 4) + 5] = '!';
        expected = allFound();
        for (auto& [key, text] : expected) {
            if (key == "delta") text.clear();
        }
        expectAnswers(translation, expected);

        // The last string of the image, "Gamma", ends at the image's end with no NUL.
        MoImage last = buildCatalog(sortedEntries(), false, hashSize);
        last.bytes.pop_back();
        expected = allFound();
        for (auto& [key, text] : expected) {
            if (key == "gamma") text.clear();
        }
        expectAnswers(last, expected);
    }
}

TEST(MessageCatalogSearch, SlotsOutOfRangeArePassedOver) {
    // Put "delta" one step further along its probe sequence and fill its first slot
    // with values that name no usable original: it is still found.
    const std::uint32_t hashSize = 11;
    const std::vector<std::uint32_t> probe = test::probeSequence("delta", hashSize);
    for (std::uint32_t bad : {6U, 7U, 0x80000000U, 0xFFFFFFFFU}) {
        SCOPED_TRACE(bad);
        MoImage image = buildCatalog(sortedEntries(), false, hashSize);
        for (std::uint32_t s = 0; s < hashSize; ++s) image.put(image.slot(s), 0);
        image.put(image.slot(probe[0]), bad);
        image.put(image.slot(probe[1]), 3);  // 1-based: entry 2, "delta"
        MessageCatalog catalog;
        ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(catalog, image.bytes.data(), image.bytes.size()));
        EXPECT_EQ(catalog.find("delta"), "Delta");
        EXPECT_EQ(catalog.find("alpha"), "");  // not in the table any more
    }
    // A slot naming an entry whose descriptor lies past the image (N too large).
    MoImage image = buildCatalog(sortedEntries(), false, hashSize);
    image.put(8, 0xFFFFFFFFU);
    for (std::uint32_t s = 0; s < hashSize; ++s) image.put(image.slot(s), 0);
    image.put(image.slot(probe[0]), 0x10000000U);
    image.put(image.slot(probe[1]), 3);
    expectAnswers(image, {{"delta", "Delta"}, {"alpha", ""}});
}

TEST(MessageCatalogSearch, AFullHashingTableEndsTheSearch) {
    // Every slot taken: a key that is not there is looked for in S slots and no more.
    for (std::uint32_t hashSize : {3U, 4U, 7U, 8U, 12U, 4096U}) {
        SCOPED_TRACE(hashSize);
        MoImage image = buildCatalog(sortedEntries(), false, hashSize);
        for (std::uint32_t s = 0; s < hashSize; ++s) {
            if (image.get(image.slot(s)) == 0) image.put(image.slot(s), 1 + s % 5);
        }
        MessageCatalog catalog;
        ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(catalog, image.bytes.data(), image.bytes.size()));
        EXPECT_EQ(catalog.find("zeta"), "");
        EXPECT_EQ(catalog.find("alphabet"), "");
        for (const MoEntry& e : sortedEntries()) {
            const std::string answer(catalog.find(e.original));
            EXPECT_TRUE(answer.empty() || answer == e.translation) << e.original;
        }
    }
}

TEST(MessageCatalogSearch, AKeyAtTheLastProbeAStringCountAllowsIsFound) {
    // The other four strings fill the first four slots of "delta"'s probe sequence and
    // "delta" takes the fifth: N probes for N strings still reach it.
    const std::uint32_t hashSize = 11;
    const std::vector<std::uint32_t> probe = test::probeSequence("delta", hashSize);
    MoImage image = buildCatalog(sortedEntries(), false, hashSize);
    for (std::uint32_t s = 0; s < hashSize; ++s) image.put(image.slot(s), 0);
    const std::uint32_t others[] = {1, 2, 4, 5};  // 1-based: every entry but "delta"
    for (std::size_t i = 0; i < 4; ++i) image.put(image.slot(probe[i]), others[i]);
    image.put(image.slot(probe[4]), 3);
    expectAnswers(image, {{"delta", "Delta"}, {"zeta", ""}});
}

TEST(MessageCatalogSearch, EverySlotNamingOneEntryAnswersAsBefore) {
    // A hostile table: every one of many slots names the first entry. Its key is found
    // at once; every other key, present or not, is a miss, as a search of all S slots
    // answers, after at most N probes.
    for (std::uint32_t hashSize : {7U, 4099U, 65521U}) {
        SCOPED_TRACE(hashSize);
        MoImage image = buildCatalog(sortedEntries(), false, hashSize);
        for (std::uint32_t s = 0; s < hashSize; ++s) image.put(image.slot(s), 1);
        expectAnswers(image, {{"alpha", "Alpha"}, {"beta", ""}, {"gamma", ""}, {"zeta", ""}, {"alphabet", ""}});
    }
}

// Many sorted entries "key00000", ... with their translations "KEY00000", ...
std::vector<MoEntry> numberedEntries(std::uint32_t count) {
    std::vector<MoEntry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "key%05u", static_cast<unsigned>(i));
        std::string translation(key);
        for (char& c : translation) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        entries.push_back({key, translation});
    }
    return entries;
}

// The smallest prime at least 4/3 the number of strings, the size msgfmt gives a table.
std::uint32_t msgfmtTableSize(std::uint32_t strings) {
    for (std::uint32_t size = std::max<std::uint32_t>(3, strings * 4 / 3);; ++size) {
        bool prime = true;
        for (std::uint32_t d = 2; d * d <= size && prime; ++d) prime = size % d != 0;
        if (prime) return size;
    }
}

// A table as large as the strings, slot i naming string i: no slot is empty and every
// string has its own, so every key the catalogue lacks would be compared with all of
// them. The search gives up on the table after a chain longer than any msgfmt writes,
// and the binary search answers, for that key and every later one.
TEST(MessageCatalogSearch, ATableWithoutAnEmptySlotGivesWayToTheBinarySearch) {
    constexpr std::uint32_t kStrings = 20000;
    const std::vector<MoEntry> entries = numberedEntries(kStrings);
    MoImage image = buildCatalog(entries, false, kStrings);
    for (std::uint32_t s = 0; s < kStrings; ++s) image.put(image.slot(s), s + 1);
    MessageCatalog catalog;
    ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(catalog, image.bytes.data(), image.bytes.size()));
    EXPECT_EQ(MessageCatalogTesting::findByHash(catalog, "missing"), "");  // the table alone gives up
    EXPECT_FALSE(MessageCatalogTesting::hashTableDistrusted(catalog));
    EXPECT_EQ(catalog.find("missing"), "");
    EXPECT_TRUE(MessageCatalogTesting::hashTableDistrusted(catalog));
    for (std::uint32_t i = 0; i < kStrings; i += 97) {
        EXPECT_EQ(catalog.find(entries[i].original), entries[i].translation) << entries[i].original;
    }
    EXPECT_EQ(catalog.find("key99999"), "");
}

// Once such a table is given up, a key the catalogue lacks is nearly always answered
// without the binary search, and every key it holds is still found: plural originals by
// their singular, a key up to its first NUL, the header's empty key, in both byte orders.
TEST(MessageCatalogSearch, AGivenUpTableTurnsMissesAwayAndStillFindsEveryKey) {
    constexpr std::uint32_t kStrings = 20000;
    std::vector<MoEntry> entries = numberedEntries(kStrings);
    entries.insert(entries.begin(), MoEntry{"", "Content-Type: text/plain; charset=UTF-8\n"});
    entries[6] = {std::string("key00005\0key00005s", 18), std::string("KEY00005\0KEY00005S", 18)};
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const auto count = static_cast<std::uint32_t>(entries.size());
        MoImage image = buildCatalog(entries, bigEndian, count);
        for (std::uint32_t s = 0; s < count; ++s) image.put(image.slot(s), s + 1);
        MessageCatalog catalog;
        ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(catalog, image.bytes.data(), image.bytes.size()));
        EXPECT_FALSE(MessageCatalogTesting::filterTurnsAway(catalog, "missing"));
        EXPECT_EQ(catalog.find("missing"), "");
        ASSERT_TRUE(MessageCatalogTesting::hashTableDistrusted(catalog));

        for (const MoEntry& e : entries) {
            const std::string singular = e.original.substr(0, e.original.find('\0'));
            ASSERT_EQ(catalog.find(singular), e.translation) << singular;
        }
        EXPECT_EQ(catalog.find(std::string_view("key00007\0other", 14)), "KEY00007");
        int turnedAway = 0;
        for (std::uint32_t i = 0; i < 2000; ++i) {
            const std::string missing = "key" + std::to_string(kStrings + i);
            EXPECT_EQ(catalog.find(missing), "") << missing;
            EXPECT_EQ(catalog.find(entries[1 + i].original.c_str() + std::string("x")), "") << i;
            if (MessageCatalogTesting::filterTurnsAway(catalog, missing)) ++turnedAway;
        }
        // One in seventy passes the filter by chance; far fewer than one in twenty here.
        EXPECT_GT(turnedAway, 1900);
        EXPECT_EQ(catalog.find("key00005s"), "");
    }
}

// A table msgfmt's way, as full as msgfmt makes one: no key, present or not, runs into
// the limit, so the table keeps serving.
TEST(MessageCatalogSearch, ATableMsgfmtWouldWriteIsNeverGivenUp) {
    constexpr std::uint32_t kStrings = 20000;
    const std::vector<MoEntry> entries = numberedEntries(kStrings);
    const MoImage image = buildCatalog(entries, false, msgfmtTableSize(kStrings));
    MessageCatalog catalog;
    ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(catalog, image.bytes.data(), image.bytes.size()));
    for (const MoEntry& e : entries) {
        ASSERT_EQ(catalog.find(e.original), e.translation);
        ASSERT_EQ(catalog.find(e.translation), "");  // a miss of the same length
    }
    EXPECT_FALSE(MessageCatalogTesting::hashTableDistrusted(catalog));
}

TEST(MessageCatalogSearch, AnUnsortedTableWithoutHashingTableNeverAnswersWrongly) {
    // Reversed: the binary search meets "delta" at its first step and misses the rest.
    const std::vector<MoEntry> reversed = {
        {"gamma", "Gamma"}, {"epsilon", "Epsilon"}, {"delta", "Delta"}, {"beta", "Beta"}, {"alpha", "Alpha"}};
    expectAnswers(buildCatalog(reversed),
                  {{"delta", "Delta"}, {"alpha", ""}, {"beta", ""}, {"epsilon", ""}, {"gamma", ""}, {"zeta", ""}});
    // With a hashing table the order does not matter.
    expectAnswers(buildCatalog(reversed, true, 7), allFound());
}

TEST(MessageCatalogSearch, PluralOriginalsMatchByTheirSingular) {
    const std::vector<MoEntry> entries = {
        {std::string("apple\0apples", 12), std::string("Apfel\0\xC4pfel", 11)},
        {"applet", "Applet"},
        {std::string("car\0cars", 8), std::string("Auto\0Autos", 10)},
    };
    for (std::uint32_t hashSize : {0U, 5U}) {
        SCOPED_TRACE(hashSize);
        MessageCatalog catalog;
        const MoImage image = buildCatalog(entries, false, hashSize);
        ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(catalog, image.bytes.data(), image.bytes.size()));
        EXPECT_EQ(catalog.find("apple"), std::string_view("Apfel\0\xC4pfel", 11));
        EXPECT_EQ(catalog.find("applet"), "Applet");
        EXPECT_EQ(catalog.find("car"), std::string_view("Auto\0Autos", 10));
        EXPECT_EQ(catalog.find("apples"), "");
        EXPECT_EQ(catalog.find("cars"), "");
        EXPECT_EQ(catalog.find(std::string_view("car\0cars", 8)), std::string_view("Auto\0Autos", 10));
        EXPECT_EQ(catalog.find("ca"), "");
    }
}

TEST(MessageCatalogSearch, EveryTruncationOfARealCatalogueAnswersRightOrNothing) {
    // The image is copied into a buffer of exactly its size: under AddressSanitizer a
    // read past the end of any truncation fails the test.
    for (const std::string& variant : {std::string(""), std::string("-be"), std::string("-be-nohash")}) {
        SCOPED_TRACE("en" + variant);
        const std::string full = test::readFile(catalogPath("en" + variant + ".mo"));
        ASSERT_GT(full.size(), 1000U);
        for (std::size_t size = 29; size <= full.size(); size += size < 200 ? 1 : 7) {
            MessageCatalog catalog;
            ASSERT_TRUE(MessageCatalogTesting::loadFromMemory(catalog, full.data(), size));
            for (const test::Message& m : test::enMessages()) {
                const std::string_view answer = catalog.find(m.key);
                if (!answer.empty()) {
                    EXPECT_EQ(view(answer), m.translation) << m.key << " at size " << size;
                }
            }
        }
    }
}

}  // namespace
}  // namespace hostkit
