// The host's path: the C interface as the managed host calls it, against what a caller
// would otherwise use. Translation against glibc's dgettext on the same real catalogue
// (a system one where there is one), conversion against iconv opened, used and closed
// per call and against a plain scalar UTF-8 loop into the same buffer, a log report
// against one fwrite+fflush of the whole line.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "benchCatalogChoice.h"
#include "benchRunDirectory.h"
#include "comparison.h"
#include "hostkit/hostkit.h"
#include "localisation/translator.h"

namespace hostkit::bench {
namespace {

// --- translate ---------------------------------------------------------------------

struct Lookups {
    std::string label;
    std::string domain;
    // Keys for which dgettext gives what the catalogue holds, shuffled with a fixed seed so that
    // runs with the same standard library walk them in the same order.
    std::vector<std::string> hits;
    // One miss per hit: the hit's key with a suffix, so a lookup has to tell it from a real key by
    // its tail.
    std::vector<std::string> misses;
    std::string problem;  // empty when both sides translate as they should
};

// The catalogue set up for both sides, keys checked one by one: dgettext must find each
// hit's translation and leave each miss alone, and so must hostkit_translate.
const Lookups& lookups() {
    // Built on the first call and kept. The benchmark library may call a benchmark function
    // several times to settle its iteration count, and the setup must not be repeated for that.
    static const Lookups prepared = [] {
        Lookups made;
        BenchCatalogue catalogue = chooseBenchCatalogue(HOSTKIT_BENCH_CATALOGS, "hostkitbench");
        made.domain = catalogue.domain;
        // In the plain C locale gettext ignores LANGUAGE and translates nothing, so a locale has
        // to be in force before the first dgettext.
        if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) made.problem = "no C.UTF-8 locale";
        setenv("LANGUAGE", catalogue.language.c_str(), 1);
        bindtextdomain(made.domain.c_str(), catalogue.base.c_str());
        // Makes dgettext hand out UTF-8 whatever the locale's own encoding, so its results can be
        // compared byte for byte with the catalogue's.
        bind_textdomain_codeset(made.domain.c_str(), "UTF-8");
        // The entry first (it selects en.mo of the current directory, which is not there),
        // then the catalogue of the benchmark.
        hostkit_entry_get();
        if (!processTranslator().selectCatalog(catalogue.path)) made.problem = "cannot load " + catalogue.path;
        for (std::size_t i = 0; i < catalogue.keys.size(); ++i) {
            // A key that gettext resolves differently is dropped here and not reported; only a
            // shortage of keys, checked below, counts as a problem.
            const std::string& key = catalogue.keys[i];
            if (catalogue.translations[i] == dgettext(made.domain.c_str(), key.c_str())) made.hits.push_back(key);
        }
        std::shuffle(made.hits.begin(), made.hits.end(), std::mt19937(2024));
        for (const std::string& key : made.hits) made.misses.push_back(key + " [not translated]");
        // 65536 units, ample for a key. The returned length is held against the key's bytes, which
        // agree when each byte becomes one unit, as in ASCII.
        std::vector<std::uint16_t> out(1 << 16);
        for (const std::string& key : made.misses) {
            // dgettext returns the msgid itself when it has no translation, so equality with the
            // key means a miss.
            if (dgettext(made.domain.c_str(), key.c_str()) != key) made.problem = "dgettext translates " + key;
            if (hostkit_translate(nullptr, key.c_str(), out.data(), out.size()) != key.size())
                made.problem = "a miss did not come back whole: " + key;
        }
        // Also keeps lookUpAll from indexing an empty vector: with no hits there are no misses
        // either, and the problem set here makes it return before its loop.
        if (made.hits.size() < 100) made.problem = "too few keys in " + catalogue.path;
        made.label =
            std::to_string(made.hits.size()) + " keys of " + std::filesystem::path(catalogue.path).filename().string();
        return made;
    }();
    return prepared;
}

// Times one lookup per iteration, going round the hits or the misses. The lookup is a template
// parameter, so both sides run in the same loop.
template <typename Lookup>
void lookUpAll(benchmark::State& state, bool hit, Lookup lookup) {
    // The first call sets up and checks the catalogue, so it has to stay ahead of the timed loop.
    const Lookups& prepared = lookups();
    if (!prepared.problem.empty()) {
        state.SkipWithError(prepared.problem.c_str());
        return;
    }
    const std::vector<std::string>& keys = hit ? prepared.hits : prepared.misses;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(keys[next].c_str()));
        // Wraps by comparison, which spares the timed loop a division: with 100 keys, next runs
        // from 0 to 99 and then starts again at 0.
        if (++next == keys.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The binding's stack buffer, as large as a translation mostly needs.
std::uint16_t gTranslated[512];

// The capacity is passed in units, not bytes: 1024 bytes / 2 = 512.
std::size_t cTranslate(const char* key) {
    return hostkit_translate(nullptr, key, gTranslated, sizeof gTranslated / sizeof gTranslated[0]);
}

// lookups() is already built when this runs inside the loop, so fetching the domain costs little
// more than the check of a static's guard.
const char* glibcTranslate(const char* key) { return dgettext(lookups().domain.c_str(), key); }

void cTranslateHit(benchmark::State& state) { lookUpAll(state, true, cTranslate); }
void cTranslateMiss(benchmark::State& state) { lookUpAll(state, false, cTranslate); }
void dgettextHit(benchmark::State& state) { lookUpAll(state, true, glibcTranslate); }
void dgettextMiss(benchmark::State& state) { lookUpAll(state, false, glibcTranslate); }
// These names are repeated in the compare calls at the end of the file; rename both together.
BENCHMARK(cTranslateHit)->Name("hostkit_translate/hit");
BENCHMARK(dgettextHit)->Name("dgettext/hit");
BENCHMARK(cTranslateMiss)->Name("hostkit_translate/miss");
BENCHMARK(dgettextMiss)->Name("dgettext/miss");

// --- conversions of 40 units -------------------------------------------------------

// 40 bytes of German in 1252: "Größe: 1234 Bytes – Datei übersprungen. "
constexpr char kLatinBytes[] =
    "Gr\xF6\xDF"
    "e: 1234 Bytes \x96 Datei \xFC"
    "bersprungen. ";
// The literal is split after \xDF and \xFC because a hex escape takes in all hex digits that
// follow: \xDFe would be read as a single number too large for a char. sizeof counts the
// terminating zero, hence the 1 taken off.
constexpr std::size_t kLatinLength = sizeof kLatinBytes - 1;
static_assert(kLatinLength == 40, "40 bytes");

// The same text in UTF-16.
const std::vector<std::uint16_t>& latinUnits() {
    static const std::vector<std::uint16_t> units = [] {
        // 41 units, one more than the text needs, to leave room for a terminator. pop_back drops
        // that unit again, so size() is 40, the count that both converters are given.
        std::vector<std::uint16_t> out(kLatinLength + 1);
        hostkit_to_wide(kLatinBytes, kLatinLength, 1252, out.data(), out.size());
        out.pop_back();
        return out;
    }();
    return units;
}

void cToWide(benchmark::State& state) {
    std::uint16_t out[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(hostkit_to_wide(kLatinBytes, kLatinLength, 1252, out, 64));
        // Makes the compiler assume that memory is read here, so it cannot drop the stores into
        // out as unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(cToWide)->Name("hostkit_to_wide/1252/40 bytes");

void cToNarrow(benchmark::State& state) {
    // Fetched before the loop, so that the conversion which builds these units is not timed.
    const std::vector<std::uint16_t>& units = latinUnits();
    char out[128];
    for (auto _ : state) {
        benchmark::DoNotOptimize(hostkit_to_narrow(units.data(), units.size(), 1252, out, sizeof out));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(cToNarrow)->Name("hostkit_to_narrow/1252/40 units");

// Opens, uses and closes a descriptor in each iteration, so the time includes finding and setting
// up the converter as well as converting the 40 characters.
void iconvOneShot(benchmark::State& state, const char* to, const char* from, const void* text, std::size_t bytes) {
    char out[256];
    for (auto _ : state) {
        iconv_t cd = iconv_open(to, from);
        // iconv advances both pointers and counts both lengths down, so all four are set afresh in
        // each iteration; otherwise the second one would find no input left. The cast is there
        // because iconv takes a char**, although it only reads the input.
        char* in = const_cast<char*>(static_cast<const char*>(text));
        std::size_t inLeft = bytes;
        char* outPointer = out;
        std::size_t outLeft = sizeof out;
        iconv(cd, &in, &inLeft, &outPointer, &outLeft);
        iconv_close(cd);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
// UTF-16LE and not UTF-16, with which iconv would put a byte order mark before the text.
void iconvToWide(benchmark::State& state) { iconvOneShot(state, "UTF-16LE", "CP1252", kLatinBytes, kLatinLength); }
void iconvToNarrow(benchmark::State& state) {
    // iconv counts bytes: 40 units of two bytes are 80.
    iconvOneShot(state, "CP1252", "UTF-16LE", latinUnits().data(), 2 * latinUnits().size());
}
BENCHMARK(iconvToWide)->Name("iconv one-shot/1252 to UTF-16/40 bytes");
BENCHMARK(iconvToNarrow)->Name("iconv one-shot/UTF-16 to 1252/40 units");

// --- 65001 of 512K units -----------------------------------------------------------

constexpr std::size_t kUnits = 512 * 1024;

// The text's own size serves as index, so the piece repeats until exactly kUnits units are there
// and the last copy may be cut. The 56 units of the ASCII phrase fit 9362 times, 524272 units, and
// the remaining 16 are "The quick brown ". The piece must not be empty, since its size is the
// divisor.
std::vector<std::uint16_t> repeatedTo(const std::u16string& piece) {
    std::vector<std::uint16_t> text;
    text.reserve(kUnits);
    while (text.size() < kUnits) text.push_back(piece[text.size() % piece.size()]);
    return text;
}

const std::vector<std::uint16_t>& asciiUnits() {
    static const auto text = repeatedTo(u"The quick brown fox jumps over the lazy dog 0123456789. ");
    return text;
}

// Latin with accents, Cyrillic and CJK: one, two and three bytes per unit.
const std::vector<std::uint16_t>& mixedUnits() {
    // None of these characters needs a surrogate pair, so the cut at the end cannot split one, and
    // scalarUtf8 may encode unit by unit.
    static const auto text = repeatedTo(
        u"Gr\u00FC\u00DFe aus K\u00F6ln, \u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440, "
        u"\u4F60\u597D\u4E16\u754C\u3002\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8 ");
    return text;
}

// The loop one writes without thinking twice, into the caller's buffer.
std::size_t scalarUtf8(const std::uint16_t* text, std::size_t length, char* out) {
    // Nothing checks the room left in out: the caller provides three bytes for each unit, the most
    // this loop writes.
    char* p = out;
    for (std::size_t i = 0; i < length; ++i) {
        // U+00FC takes the two-byte branch: 0xC0 | 3 = C3, then 0x80 | 0x3C = BC. U+4F60 takes the
        // last one and gives E4 BD A0. A surrogate would be encoded by itself as three bytes,
        // which is not valid UTF-8, so the text must have none.
        const std::uint32_t value = text[i];
        if (value < 0x80) {
            *p++ = static_cast<char>(value);
        } else if (value < 0x800) {
            *p++ = static_cast<char>(0xC0 | (value >> 6));
            *p++ = static_cast<char>(0x80 | (value & 0x3F));
        } else {
            *p++ = static_cast<char>(0xE0 | (value >> 12));
            *p++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (value & 0x3F));
        }
    }
    return static_cast<std::size_t>(p - out);
}

std::vector<char>& utf8Buffer() {
    // Three bytes per unit is the worst case, and one more leaves room for a terminator. Both
    // encoders write into this one buffer, so neither gains from a different piece of memory.
    static std::vector<char> buffer(3 * kUnits + 1);
    return buffer;
}

// Runs both encoders once and compares their output before timing the chosen one; a faster result
// counts only if the bytes are the same.
void narrowUtf8(benchmark::State& state, const std::vector<std::uint16_t>& text, bool ours) {
    std::vector<char>& out = utf8Buffer();
    std::vector<char> expected(out.size());
    const std::size_t length = scalarUtf8(text.data(), text.size(), expected.data());
    // The lengths are compared first, so memcmp runs only when both outputs have the same size.
    if (hostkit_to_narrow(text.data(), text.size(), 65001, out.data(), out.size()) != length ||
        std::memcmp(out.data(), expected.data(), length) != 0) {
        state.SkipWithError("the encoders disagree");
        return;
    }
    for (auto _ : state) {
        // The choice is made once per 512K units, too rarely to show in the time.
        benchmark::DoNotOptimize(ours ? hostkit_to_narrow(text.data(), text.size(), 65001, out.data(), out.size())
                                      : scalarUtf8(text.data(), text.size(), out.data()));
        benchmark::ClobberMemory();
    }
    // An item is one unit of input, so the rate reads as units per second, whatever number of
    // bytes each becomes.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
void cNarrowAscii(benchmark::State& state) { narrowUtf8(state, asciiUnits(), true); }
void scalarAscii(benchmark::State& state) { narrowUtf8(state, asciiUnits(), false); }
void cNarrowMixed(benchmark::State& state) { narrowUtf8(state, mixedUnits(), true); }
void scalarMixed(benchmark::State& state) { narrowUtf8(state, mixedUnits(), false); }
BENCHMARK(cNarrowAscii)->Name("hostkit_to_narrow/65001/ASCII/512K units");
BENCHMARK(scalarAscii)->Name("scalar loop into a buffer/ASCII/512K units");
BENCHMARK(cNarrowMixed)->Name("hostkit_to_narrow/65001/Latin+Cyrillic+CJK/512K units");
BENCHMARK(scalarMixed)->Name("scalar loop into a buffer/Latin+Cyrillic+CJK/512K units");

// --- log line ----------------------------------------------------------------------

// 20 bytes, a short report.
constexpr char kReport[] = "settings not found: ";
static_assert(sizeof kReport - 1 == 20, "20 bytes");

void cLogLine(benchmark::State& state) {
    // Comes before the first report, the one that creates the log; keep this order.
    runDirectory();
    hostkit_log_line(nullptr, "first");  // creates the log and writes its header, outside the timing
    for (auto _ : state) hostkit_log_line(nullptr, kReport);
}
BENCHMARK(cLogLine)->Name("hostkit_log_line/20 bytes");

void oneFlushedWrite(benchmark::State& state) {
    // Opened once, ahead of the loop, so that only writing is timed; "wb" empties the file again
    // if the function is called once more.
    std::FILE* file = std::fopen((runDirectory() / "anchor.txt").c_str(), "wb");
    if (file == nullptr) {
        state.SkipWithError("cannot open the anchor's file");
        return;
    }
    // The report's 20 bytes and the line end go out together, 22 bytes in one write.
    constexpr char kLine[] = "settings not found: \r\n";
    for (auto _ : state) {
        std::fwrite(kLine, 1, sizeof kLine - 1, file);
        // Hands the bytes to the system in each iteration, without waiting for the disk. Without
        // it stdio would gather many lines into one write.
        std::fflush(file);
    }
    std::fclose(file);
}
BENCHMARK(oneFlushedWrite)->Name("fwrite+fflush of the line");

// The constant exists for its initialiser, which makes the compare calls at start-up. Each names
// the hostkit benchmark first and the one it is set against second. As && joins them, a call that
// returned false would keep the later ones from being made.
const bool kRows =
    compare("hostkit_translate, hit, real keys shuffled, vs dgettext", "hostkit_translate/hit", "dgettext/hit", 0.8) &&
    compare("hostkit_translate, miss, vs dgettext", "hostkit_translate/miss", "dgettext/miss", 0.35) &&
    compare("hostkit_to_wide, 40 bytes of 1252, vs iconv one-shot", "hostkit_to_wide/1252/40 bytes",
            "iconv one-shot/1252 to UTF-16/40 bytes", 0.10) &&
    compare("hostkit_to_narrow, 40 units to 1252, vs iconv one-shot", "hostkit_to_narrow/1252/40 units",
            "iconv one-shot/UTF-16 to 1252/40 units", 0.10) &&
    compare("hostkit_to_narrow 65001, 512K units of ASCII, vs a scalar loop",
            "hostkit_to_narrow/65001/ASCII/512K units", "scalar loop into a buffer/ASCII/512K units", 0.5) &&
    compare("hostkit_to_narrow 65001, 512K units of Latin, Cyrillic and CJK, vs a scalar loop",
            "hostkit_to_narrow/65001/Latin+Cyrillic+CJK/512K units",
            "scalar loop into a buffer/Latin+Cyrillic+CJK/512K units", 1.0) &&
    compare("hostkit_log_line, 20 bytes, vs one fwrite+fflush of the line", "hostkit_log_line/20 bytes",
            "fwrite+fflush of the line", 1.1);

}  // namespace
}  // namespace hostkit::bench
