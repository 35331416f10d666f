// Translation and catalogue load against glibc's gettext on the same generated
// catalogue, and against one plain read of the file. The catalogues are made by msgfmt
// at build time (see CMakeLists.txt).
#include <benchmark/benchmark.h>
#include <libintl.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchMessages.h"
#include "comparison.h"
#include "localisation/messageCatalog.h"
#include "localisation/messageCatalogTesting.h"
#include "localisation/translator.h"

namespace hostkit::bench {
namespace {

constexpr char kDomain[] = "hostkitbench";
// The catalogue must hold at least the messages 0 to 9999: the checks below look up each one and
// refuse to time anything if one is wrong.
constexpr std::uint32_t kMessages = 10000;
// The strings and tables at file level that build on this one stay below it: within a file, such
// objects are initialised in the order of their definitions.
const std::string kCatalogs = HOSTKIT_BENCH_CATALOGS;
// gettext puts its path together as directory, language, LC_MESSAGES, domain and .mo. This has to
// come out as the same file, or the two sides would be timed on different catalogues.
const std::string kTranslateCatalog = kCatalogs + "/en/LC_MESSAGES/hostkitbench.mo";

// Takes its own copy to shuffle. The seed is fixed, so runs with the same standard library visit
// the keys in the same order.
std::vector<std::string> shuffled(std::vector<std::string> keys) {
    std::shuffle(keys.begin(), keys.end(), std::mt19937(2024));
    return keys;
}

const std::vector<std::string>& hits() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (std::uint32_t i = 0; i < kMessages; ++i) all.push_back(messageKey(i));
        return shuffled(all);
    }();
    return keys;
}

// Kept in a static like the hits, so the lookup loops get keys that are already built.
const std::vector<std::string>& misses() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        for (std::uint32_t i = 0; i < kMessages; ++i) all.push_back(missingKey(i));
        return shuffled(all);
    }();
    return keys;
}

// Widens each char by itself, which is right for ASCII only; one byte of a longer UTF-8 sequence
// would become a character of its own.
std::wstring widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The process-wide translator on the catalogue, checked key by key; an empty text when
// all is well.
const std::string& translatorProblem() {
    // The lambda runs once and its verdict is kept. It also loads the catalogue into the
    // process-wide translator, which the timed translate calls rely on, so this function has to be
    // called before them.
    static const std::string problem = []() -> std::string {
        if (!processTranslator().selectCatalog(kTranslateCatalog)) return "cannot load " + kTranslateCatalog;
        for (const std::string& key : hits()) {
            if (translate(key.c_str()) != widened(messageTranslation(key))) return "wrong translation of " + key;
        }
        // A miss has to give back the key itself, widened and complete; a shortened one would make
        // the miss look cheaper than it is.
        for (const std::string& key : misses()) {
            if (translate(key.c_str()) != widened(key)) return "a miss did not come back whole: " + key;
        }
        return std::string();
    }();
    return problem;
}

// gettext on the same file, as an application would set it up, and checked to really
// translate; an empty text when all is well.
const std::string& gettextProblem() {
    static const std::string problem = []() -> std::string {
        // Has to succeed first: in the plain C locale gettext ignores LANGUAGE and returns each
        // key untranslated.
        if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) return "no C.UTF-8 locale";
        // Selects the directory "en" below kCatalogs, whatever language the machine is set to.
        setenv("LANGUAGE", "en", 1);
        if (bindtextdomain(kDomain, kCatalogs.c_str()) == nullptr) return "bindtextdomain failed";
        if (bind_textdomain_codeset(kDomain, "UTF-8") == nullptr) return "bind_textdomain_codeset failed";
        for (const std::string& key : hits()) {
            if (messageTranslation(key) != dgettext(kDomain, key.c_str())) return "dgettext does not translate " + key;
        }
        for (const std::string& key : misses()) {
            // dgettext returns the msgid when it finds nothing, so any other text means that the
            // key was in the catalogue after all.
            if (key != dgettext(kDomain, key.c_str())) return "dgettext translates a miss: " + key;
        }
        return std::string();
    }();
    return problem;
}

// Callers pass the verdict of their own side's check, so a failed setup shows as an error and not
// as a fast time. The keys must not be empty, as the first is read before next is compared with
// the size.
template <typename Lookup>
void lookUpAll(benchmark::State& state, const std::vector<std::string>& keys, const std::string& problem,
               Lookup lookup) {
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(keys[next].c_str()));
        if (++next == keys.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The arguments are evaluated before lookUpAll starts, so building the keys and checking the
// translator stay outside the timing. Each lambda has a type of its own, so the loop is compiled
// for it and needs no function pointer.
void translateHit(benchmark::State& state) {
    lookUpAll(state, hits(), translatorProblem(), [](const char* key) { return translate(key); });
}
void dgettextHit(benchmark::State& state) {
    lookUpAll(state, hits(), gettextProblem(), [](const char* key) { return dgettext(kDomain, key); });
}
void translateMiss(benchmark::State& state) {
    lookUpAll(state, misses(), translatorProblem(), [](const char* key) { return translate(key); });
}
void dgettextMiss(benchmark::State& state) {
    lookUpAll(state, misses(), gettextProblem(), [](const char* key) { return dgettext(kDomain, key); });
}
// Two strings behind a hashing table of the given size: well-formed (each string in the
// first free slot of its probe sequence), or hostile (every slot names the first string).
std::string twoStringCatalog(std::uint32_t hashSize, bool hostile) {
    // In ascending order of the keys, as the format requires, so that a binary search works too.
    const std::string strings[2][2] = {{"alpha", "Alpha"}, {"beta", "Beta"}};
    // The header takes 28 bytes, then come two tables, originals and translations, of two 8-byte
    // entries each: 28 + 32 = 60, where the hashing table starts.
    const std::uint32_t tableAt = 28 + 16 * 2;
    // Zero-filled, which marks each slot as empty. With 5 slots the image is 80 bytes long at this
    // point, so "alpha" lands at 80, "Alpha" at 86, "beta" at 92 and "Beta" at 97.
    std::string image(tableAt + 4 * std::size_t{hashSize}, '\0');
    // Stores the low byte first by shifting, so the image comes out little-endian on any host.
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(value >> (8 * i));
    };
    // The header: magic number, then from byte 8 the number of strings, the offsets of the two
    // string tables, and the size and offset of the hashing table. Bytes 4 to 7, the revision,
    // stay zero.
    put(0, 0x950412deU);
    put(8, 2);
    put(12, 28);
    put(16, 28 + 16);
    put(20, hashSize);
    put(24, tableAt);
    for (std::uint32_t i = 0; i < 2; ++i) {
        for (std::uint32_t side = 0; side < 2; ++side) {
            put(28 + 16 * side + 8 * i, static_cast<std::uint32_t>(strings[i][side].size()));
            // The offset is the image's size before the string is appended, so this line has to
            // come before the two that append. The length stored above leaves out the terminating
            // zero.
            put(28 + 16 * side + 8 * i + 4, static_cast<std::uint32_t>(image.size()));
            image += strings[i][side];
            image += '\0';
        }
        const std::uint32_t hash = gettextHash(strings[i][0]);
        // Double hashing: start at hash % size, then advance by 1 + hash % (size - 2), which
        // reaches all slots when the size is prime, as 5 is. The size must be above 2, or the step
        // divides by zero. Looking at a slot's first byte is enough, since the numbers stored are
        // 1 and 2.
        std::uint32_t slot = hash % hashSize;
        while (!hostile && image[tableAt + 4 * slot] != '\0') slot = (slot + 1 + hash % (hashSize - 2)) % hashSize;
        // Slots number the strings from 1, because 0 stands for an empty slot.
        if (!hostile) put(tableAt + 4 * slot, i + 1);
    }
    if (hostile) {
        // Each slot names "alpha", so a probe for another key meets neither its string nor an
        // empty slot to stop at.
        for (std::uint32_t slot = 0; slot < hashSize; ++slot) put(tableAt + 4 * std::size_t{slot}, 1);
    }
    return image;
}

// Finding "alpha" first proves that the image was accepted; otherwise a catalogue with nothing in
// it would give a very quick miss.
void findMissIn(benchmark::State& state, std::uint32_t hashSize, bool hostile) {
    MessageCatalog catalog;
    const std::string image = twoStringCatalog(hashSize, hostile);
    if (!MessageCatalogTesting::loadFromMemory(catalog, image.data(), image.size()) ||
        catalog.find("alpha") != "Alpha") {
        state.SkipWithError("the two-string catalogue does not load");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(catalog.find("gamma"));
}
void findMissWellFormed(benchmark::State& state) { findMissIn(state, 5, false); }
void findMissHostile(benchmark::State& state) { findMissIn(state, 1U << 20, true); }
BENCHMARK(findMissWellFormed)->Name("find/miss/well-formed table of 5 slots");
BENCHMARK(findMissHostile)->Name("find/miss/2^20 slots all naming one string");

const bool kHostileRow =
    compare("find, miss, 2^20 hash slots all naming one of 2 strings, vs a well-formed table",
            "find/miss/2^20 slots all naming one string", "find/miss/well-formed table of 5 slots", 3.0);

// --- misses on 200,000 strings: msgfmt's table, and one with no empty slot ------------

const std::string kFindCatalog = kCatalogs + "/find-200000.mo";
constexpr std::uint32_t kFindMessages = 200000;

// msgfmt's file, or the same strings behind a table as large as their number with slot
// i naming string i: every slot taken, each string's own.
const std::string& findImage(bool crafted) {
    // Element 0 is the file as read, element 1 the changed copy. If the file cannot be opened both
    // stay empty, and the caller's checks have to report it.
    static const std::array<std::string, 2> images = [] {
        std::string made;
        if (std::FILE* file = std::fopen(kFindCatalog.c_str(), "rb")) {
            char buffer[1 << 16];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) made.append(buffer, n);
            std::fclose(file);
        }
        std::string craftedImage = made;
        const auto word = [&](std::size_t at) {
            std::uint32_t value = 0;
            // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended and
            // spoiling the bytes above it.
            for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(craftedImage[at + i]);
            return value;
        };
        const auto put = [&](std::size_t at, std::uint32_t value) {
            for (int i = 0; i < 4; ++i) craftedImage[at + i] = static_cast<char>(value >> (8 * i));
        };
        // N counts the header entry too; the table must at least hold N slots.
        if (craftedImage.size() > 28 && word(8) > kFindMessages && word(20) >= word(8)) {
            const std::uint32_t strings = word(8);
            const std::uint32_t table = word(24);
            // The new table lies over the old one and is no larger, so no string moves and no
            // offset changes. With 200001 strings, slots 0 to 200000 get the numbers 1 to 200001.
            put(20, strings);
            for (std::uint32_t slot = 0; slot < strings; ++slot) put(table + 4 * std::size_t{slot}, slot + 1);
        }
        return std::array<std::string, 2>{made, craftedImage};
    }();
    return images[crafted ? 1 : 0];
}

void findMissAmong200000(benchmark::State& state, bool crafted) {
    MessageCatalog catalog;
    const std::string& image = findImage(crafted);
    // Beyond loading, a known key must translate, and the table must be as large as the number of
    // strings for the crafted image and for that one only. So neither row can be timed on the
    // other's table.
    if (!MessageCatalogTesting::loadFromMemory(catalog, image.data(), image.size()) ||
        catalog.find(messageKey(7)) != messageTranslation(messageKey(7)) ||
        (catalog.hashTableSize() == catalog.strings()) != crafted) {
        state.SkipWithError(("cannot load " + kFindCatalog + (crafted ? " with a table of its own" : "")).c_str());
        return;
    }
    // Built before the loop, so that making the keys is not timed with the search.
    std::vector<std::string> keys;
    for (std::uint32_t i = 0; i < 2000; ++i) keys.push_back(missingKey(i));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.find(keys[next]));
        next = next + 1 == keys.size() ? 0 : next + 1;
    }
}
void findMissMsgfmt(benchmark::State& state) { findMissAmong200000(state, false); }
void findMissNoEmptySlot(benchmark::State& state) { findMissAmong200000(state, true); }
BENCHMARK(findMissMsgfmt)->Name("find/miss/200000 strings, msgfmt's table");
BENCHMARK(findMissNoEmptySlot)->Name("find/miss/200000 strings, no slot empty");

const bool kNoEmptySlotRow =
    compare("find, miss, 200,000 strings, a table with no slot empty, vs msgfmt's table",
            "find/miss/200000 strings, no slot empty", "find/miss/200000 strings, msgfmt's table", 2.0);

BENCHMARK(translateHit)->Name("translate/hit/10000 messages");
BENCHMARK(dgettextHit)->Name("dgettext/hit/10000 messages");
BENCHMARK(translateMiss)->Name("translate/miss/10000 messages");
BENCHMARK(dgettextMiss)->Name("dgettext/miss/10000 messages");

// Evaluated at start-up for its calls; the names must match those given to BENCHMARK just above,
// the translator's first.
const bool kTranslateRows = compare("translate, hit, 10,000 messages in shuffled order, vs dgettext",
                                    "translate/hit/10000 messages", "dgettext/hit/10000 messages", 1.0) &&
                            compare("translate, miss, 10,000 keys in shuffled order, vs dgettext",
                                    "translate/miss/10000 messages", "dgettext/miss/10000 messages", 0.5);

// --- load ----------------------------------------------------------------------------

struct Catalogue {
    std::string label;
    std::string path;
};

// The labels become part of the benchmark names below, so each must be different.
const Catalogue kLoadCatalogues[] = {
    {"10000 messages", kTranslateCatalog},
    {"1000 padded messages", kCatalogs + "/load-1000.mo"},
    {"10000 padded messages", kCatalogs + "/load-10000.mo"},
    {"100000 messages", kCatalogs + "/load-100000.mo"},
};

// Counts a megabyte as 1,000,000 bytes: 1234567 gives "1.23 MB".
std::string sizeText(std::uintmax_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// A selection on a translator of its own, as the entry object makes it: the previous
// catalogue is released, the new one read whole.
void selectCatalog(benchmark::State& state, const Catalogue& catalogue) {
    // Lives across the iterations, so from the second one on each selection replaces a catalogue
    // already loaded; one made inside the loop would have nothing to release.
    Translator translator;
    for (auto _ : state) {
        if (!translator.selectCatalog(catalogue.path)) {
            // SkipWithError does not end the loop by itself, hence the break.
            state.SkipWithError(("cannot load " + catalogue.path).c_str());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(catalogue.path)));
}

// The least a load can do: open, read into a buffer of its own, close.
void readWithFread(benchmark::State& state, const Catalogue& catalogue) {
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(catalogue.path));
    for (auto _ : state) {
        std::FILE* file = std::fopen(catalogue.path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError(("cannot open " + catalogue.path).c_str());
            break;
        }
        // new char[size] leaves the bytes unset, where a vector would first fill them with zeros
        // and add a pass over memory to the anchor. It is allocated in each iteration, so the cost
        // of getting memory is part of the time.
        const std::unique_ptr<char[]> buffer(new char[size]);
        benchmark::DoNotOptimize(std::fread(buffer.get(), 1, size, file));
        std::fclose(file);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// Registers a pair of benchmarks and a comparison for each catalogue at start-up. The names are
// put together at run time, so RegisterBenchmark is used in place of the BENCHMARK macro.
const bool kLoadRows = [] {
    for (const Catalogue& catalogue : kLoadCatalogues) {
        // file_size throws for a missing file, and an exception at this stage, before main, would
        // end the program. A missing file shows as 0.00 MB instead.
        const std::string size =
            sizeText(std::filesystem::exists(catalogue.path) ? std::filesystem::file_size(catalogue.path) : 0);
        const std::string ours = "selectCatalog/" + catalogue.label;
        const std::string anchor = "fopen+fread/" + catalogue.label;
        benchmark::RegisterBenchmark(ours.c_str(), selectCatalog, catalogue)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(anchor.c_str(), readWithFread, catalogue)->Unit(benchmark::kMicrosecond);
        compare("catalogue load, " + catalogue.label + " (" + size + "), vs one fopen+fread", ours, anchor, 1.5);
    }
    return true;
}();

}  // namespace
}  // namespace hostkit::bench
