// Code-page conversions through the C interface (into and out of 16-bit units, as the host
// and the binding call them) against what a C++ user would pick instead: an ICU converter
// opened once and reused, and an iconv descriptor opened once and reset for each text.
// Each code page's text is made of its own characters, a third of them beyond ASCII, at
// 40 bytes and at 1 MiB, both ways.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comparison.h"
#include "hostkit/hostkit.h"

namespace hostkit::bench {
namespace {

// The number is what the C interface takes; the two names open the same conversion in ICU and in
// iconv. bytesOf picks from characters by 16-bit unit, so each must be a single unit: a surrogate
// pair would be cut in half.
struct CodePage {
    std::uint32_t number;
    const char* icuName;
    const char* iconvName;
    std::u16string characters;  // beyond ASCII, every one in the code page
};

// A position in this table is the index passed to every benchmark below. kRegistered reads the
// table during static initialisation, so it has to stay above it in this file.
const CodePage kCodePages[] = {
    {1252, "windows-1252", "CP1252", u"\u00E4\u00F6\u00FC\u00DF\u00E9\u00E8\u20AC\u2013\u201C\u00E7"},
    {1251, "windows-1251", "CP1251", u"\u043F\u0440\u0438\u0432\u0435\u0442\u043C\u0438\u0440\u0416"},
    {932, "ibm-943_P15A-2003", "CP932", u"\u3042\u3044\u3046\u30A2\u30AB\u65E5\u672C\u8A9E\u6F22\u5B57"},
    {936, "windows-936-2000", "CP936", u"\u4F60\u597D\u4E16\u754C\u4E2D\u6587\u5B57\u7B26\u8F6C\u6362"},
    {949, "windows-949-2000", "CP949", u"\uD55C\uAD6D\uC5B4\uBB38\uC790\uBCC0\uD658\uAC00\uB098\uB2E4"},
    {950, "windows-950-2000", "CP950", u"\u7E41\u9AD4\u4E2D\u6587\u5B57\u5143\u8F49\u63DB\u81FA\u7063"},
    {65001, "UTF-8", "UTF-8", u"\u00E4\u0416\u4E2D\uD55C\u3042\u20AC\u00DF\u0440\u65E5\u6587"},
};

constexpr std::size_t kSmall = 40;
// textsOf tells only these two sizes apart; a third size would share the cache slot of kSmall.
constexpr std::size_t kLarge = std::size_t{1} << 20;

// The code page's bytes of at most size bytes: two ASCII letters, then one of its own
// characters, and again, as long as whole characters fit.
std::string bytesOf(const CodePage& codePage, std::size_t size) {
    // Built one unit at a time, so the text never ends inside a character. For 932 a round of
    // three units takes 1 + 1 + 2 bytes, so 40 bytes hold exactly 30 units. For 65001 the
    // characters take 2 or 3 bytes: eight rounds make 36, two letters make 38, and the next
    // character would need 41, so the text stops at 38.
    std::string bytes;
    for (std::size_t i = 0;; ++i) {
        // Units 0 to 5 are 'a', 'b', characters[0], 'd', 'e', characters[1]: the letter follows i,
        // so the third of each round is passed over.
        const std::uint16_t unit = i % 3 == 2 ? codePage.characters[(i / 3) % codePage.characters.size()]
                                              : static_cast<std::uint16_t>('a' + i % 26);
        char piece[8];
        const std::size_t length = hostkit_to_narrow(&unit, 1, codePage.number, piece, sizeof piece);
        if (bytes.size() + length > size) return bytes;
        bytes.append(piece, length);
    }
}

// One text in both forms: units is what bytes converts to, so the two directions work on the same
// characters.
struct Texts {
    std::string bytes;
    std::vector<std::uint16_t> units;
};

// Each text is made on first use and kept, before the caller's timed loop starts. Every code page
// has two slots, small then large: 932, at index 2, has slots 4 and 5. The vector keeps its size,
// so the references handed out stay valid.
const Texts& textsOf(std::size_t codePageIndex, std::size_t size) {
    static std::vector<Texts> cache(2 * std::size(kCodePages));
    Texts& texts = cache[2 * codePageIndex + (size == kLarge)];
    if (texts.bytes.empty()) {
        const CodePage& codePage = kCodePages[codePageIndex];
        texts.bytes = bytesOf(codePage, size);
        // A byte gives at most one unit in these code pages, so this is room enough; the second
        // resize cuts it to the count the conversion returns.
        texts.units.resize(texts.bytes.size() + 1);
        texts.units.resize(hostkit_to_wide(texts.bytes.data(), texts.bytes.size(), codePage.number, texts.units.data(),
                                           texts.units.size()));
    }
    return texts;
}

// The output buffer is allocated once, outside the loop, so its cost stays out of the timing, as
// in the ICU and iconv versions.
void oursToWide(benchmark::State& state, std::size_t index, std::size_t size) {
    const Texts& texts = textsOf(index, size);
    std::vector<std::uint16_t> out(texts.bytes.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            hostkit_to_wide(texts.bytes.data(), texts.bytes.size(), kCodePages[index].number, out.data(), out.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts.bytes.size()));
}

void oursToNarrow(benchmark::State& state, std::size_t index, std::size_t size) {
    const Texts& texts = textsOf(index, size);
    // Three bytes a unit is the most UTF-8 needs: a surrogate pair takes four bytes, but for two
    // units.
    std::string out(3 * texts.units.size() + 1, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            hostkit_to_narrow(texts.units.data(), texts.units.size(), kCodePages[index].number, &out[0], out.size()));
        benchmark::ClobberMemory();
    }
    // Throughput counts the narrow bytes in this direction as well, so the rates of both
    // directions have the same base.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts.bytes.size()));
}

// ICU's converter, opened once: ucnv_toUChars and ucnv_fromUChars reset it for each text.
void icuToWide(benchmark::State& state, std::size_t index, std::size_t size) {
    const Texts& texts = textsOf(index, size);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(kCodePages[index].icuName, &status);
    if (U_FAILURE(status)) {
        state.SkipWithError(u_errorName(status));
        return;
    }
    // The extra unit leaves room for the terminating NUL ICU adds.
    std::vector<UChar> out(texts.bytes.size() + 1);
    for (auto _ : state) {
        // ICU functions return at once when handed a failed status, so without this one error
        // would turn the remaining iterations into empty calls.
        status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_toUChars(converter, out.data(), static_cast<std::int32_t>(out.size()),
                                               texts.bytes.data(), static_cast<std::int32_t>(texts.bytes.size()),
                                               &status));
        benchmark::ClobberMemory();
    }
    ucnv_close(converter);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts.bytes.size()));
}

void icuToNarrow(benchmark::State& state, std::size_t index, std::size_t size) {
    const Texts& texts = textsOf(index, size);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(kCodePages[index].icuName, &status);
    if (U_FAILURE(status)) {
        state.SkipWithError(u_errorName(status));
        return;
    }
    std::string out(3 * texts.units.size() + 1, '\0');
    for (auto _ : state) {
        status = U_ZERO_ERROR;
        // The capacity is passed as a 32-bit count, which 3 * 2^20 + 1 bytes, the most a 1 MiB
        // text can ask for, fits easily.
        benchmark::DoNotOptimize(ucnv_fromUChars(converter, &out[0], static_cast<std::int32_t>(out.size()),
                                                 reinterpret_cast<const UChar*>(texts.units.data()),
                                                 static_cast<std::int32_t>(texts.units.size()), &status));
        benchmark::ClobberMemory();
    }
    ucnv_close(converter);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * texts.bytes.size()));
}

// An iconv descriptor, opened once and put back in its initial state for each text.
void iconvConvert(benchmark::State& state, const char* to, const char* from, const char* source, std::size_t length,
                  char* out, std::size_t capacity, std::size_t bytes) {
    // iconv_open takes the target encoding first, then the source.
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv cannot open the conversion");
        return;
    }
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv moves both pointers on and counts both lengths down, so all four are set afresh
        // for each text; otherwise the second iteration would find no input left.
        char* in = const_cast<char*>(source);
        std::size_t inLeft = length;
        char* outPointer = out;
        std::size_t outLeft = capacity;
        benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &outPointer, &outLeft));
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    // bytes is the narrow size, kept apart from length, which counts UTF-16 input when converting
    // to narrow: for 932 at 40 bytes, length is 60 and bytes is 40.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void iconvToWide(benchmark::State& state, std::size_t index, std::size_t size) {
    const Texts& texts = textsOf(index, size);
    // iconv's capacity is in bytes, so two for each possible unit.
    std::vector<char> out(2 * texts.bytes.size() + 2);
    iconvConvert(state, "UTF-16LE", kCodePages[index].iconvName, texts.bytes.data(), texts.bytes.size(), out.data(),
                 out.size(), texts.bytes.size());
}

void iconvToNarrow(benchmark::State& state, std::size_t index, std::size_t size) {
    const Texts& texts = textsOf(index, size);
    std::vector<char> out(3 * texts.units.size() + 1);
    // Naming the byte order keeps a byte order mark out of the conversion; the units are read as
    // they lie in memory, which on a little-endian machine is this form.
    iconvConvert(state, kCodePages[index].iconvName, "UTF-16LE", reinterpret_cast<const char*>(texts.units.data()),
                 2 * texts.units.size(), out.data(), out.size(), texts.bytes.size());
}

std::string sizeName(std::size_t size) { return size == kSmall ? "40 bytes" : "1 MiB"; }

// Every cell: ours, ICU's and iconv's, and the rows comparing ours with each.
const bool kRegistered = [] {
    for (std::size_t index = 0; index < std::size(kCodePages); ++index) {
        for (const std::size_t size : {kSmall, kLarge}) {
            const std::string cell = std::to_string(kCodePages[index].number) + "/" + sizeName(size);
            const struct {
                const char* direction;
                void (*ours)(benchmark::State&, std::size_t, std::size_t);
                void (*icu)(benchmark::State&, std::size_t, std::size_t);
                void (*iconvToo)(benchmark::State&, std::size_t, std::size_t);
            } directions[] = {{"to wide", oursToWide, icuToWide, iconvToWide},
                              {"to narrow", oursToNarrow, icuToNarrow, iconvToNarrow}};
            for (const auto& direction : directions) {
                // A cell is named like "to wide/932/40 bytes". The table finds its figures by the
                // full benchmark name, so the strings given to compare must match the registered
                // ones exactly; a row whose name is not found is left out of the table without an
                // error.
                const std::string name = std::string(direction.direction) + "/" + cell;
                benchmark::RegisterBenchmark(("hostkit " + name).c_str(), direction.ours, index, size);
                benchmark::RegisterBenchmark(("ICU cached " + name).c_str(), direction.icu, index, size);
                benchmark::RegisterBenchmark(("iconv cached " + name).c_str(), direction.iconvToo, index, size);
                // A target of 1.0 is met when ours takes no longer than the anchor.
                compare("hostkit_" +
                            std::string(direction.direction == std::string("to wide") ? "to_wide" : "to_narrow") + " " +
                            cell + " vs a cached ICU converter",
                        "hostkit " + name, "ICU cached " + name, 1.0);
                compare("hostkit_" +
                            std::string(direction.direction == std::string("to wide") ? "to_wide" : "to_narrow") + " " +
                            cell + " vs a cached iconv descriptor",
                        "hostkit " + name, "iconv cached " + name, 1.0);
            }
        }
    }
    return true;
}();

}  // namespace
}  // namespace hostkit::bench
