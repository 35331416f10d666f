// Text conversion against what a caller would otherwise write: iconv opened, used and
// closed per call, a bare std::wstring of the same length, and a plain scalar UTF-8
// encoder loop.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "comparison.h"
#include "text/gstringUtil.h"

namespace hostkit::bench {
namespace {

// 40 bytes of German in 1252: "Größe: 1234 Bytes – Datei übersprungen. "
constexpr char kLatinBytes[] =
    "Gr\xF6\xDF"
    "e: 1234 Bytes \x96 Datei \xFC"
    "bersprungen. ";
// The literal is split after \xDF and \xFC because the e and b that follow would be read as
// further hex digits. The 1 taken off is the terminating NUL.
static_assert(sizeof kLatinBytes - 1 == 40, "40 bytes");
const std::string kLatinText = kLatinBytes;

void toWideLatinText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(toWide(kLatinText, 1252));
}
BENCHMARK(toWideLatinText)->Name("toWide/1252/40 bytes");

void iconvPerCall(benchmark::State& state) {
    // 64 units leave room for the 40 that 40 single-byte characters give.
    wchar_t out[64];
    for (auto _ : state) {
        iconv_t cd = iconv_open("WCHAR_T", "CP1252");
        // iconv advances the pointers and lowers the counts, so they are set up anew in every
        // iteration. The cast only satisfies its char** parameter; the input bytes are not
        // written.
        char* in = const_cast<char*>(kLatinText.data());
        std::size_t inLeft = kLatinText.size();
        char* outPointer = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        iconv(cd, &in, &inLeft, &outPointer, &outLeft);
        iconv_close(cd);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(iconvPerCall)->Name("iconv_open+iconv+iconv_close/40 bytes");

void wstringOfTheSameLength(benchmark::State& state) {
    // A floor for toWide: 40 wide units outgrow the usual small-string buffer, so this is one
    // allocation and a fill.
    for (auto _ : state) benchmark::DoNotOptimize(std::wstring(kLatinText.size(), L'x'));
}
BENCHMARK(wstringOfTheSameLength)->Name("std::wstring construction/40 units");

// The second compare runs only if the first returned true.
const bool kToWideRows = compare("toWide, 40 bytes of 1252, vs iconv per call", "toWide/1252/40 bytes",
                                 "iconv_open+iconv+iconv_close/40 bytes", 0.15) &&
                         compare("toWide, 40 bytes of 1252, vs a std::wstring of 40 units", "toWide/1252/40 bytes",
                                 "std::wstring construction/40 units", 2.0);

// --- toUtf8 ------------------------------------------------------------------------

constexpr std::size_t kUnits = 1 << 20;

// append takes at most one whole piece, so the last copy is cut to fit: the 56-unit ASCII piece
// fits 18,724 times into 2^20 units and 32 units remain. With an empty piece the loop would never
// end.
std::wstring repeatedTo(const std::wstring& piece, std::size_t units) {
    std::wstring text;
    text.reserve(units);
    while (text.size() < units) text.append(piece, 0, units - text.size());
    return text;
}

const std::wstring& asciiText() {
    static const std::wstring text = repeatedTo(L"The quick brown fox jumps over the lazy dog 0123456789. ", kUnits);
    return text;
}

// Latin with accents, Cyrillic and CJK: one, two and three bytes per unit.
const std::wstring& mixedText() {
    // The cut at the end may fall anywhere in the piece, since no unit here is a surrogate and
    // each encodes by itself.
    static const std::wstring text = repeatedTo(
        L"Gr\u00FC\u00DFe aus K\u00F6ln, "
        L"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440, "
        L"\u4F60\u597D\u4E16\u754C\u3002\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8 ",
        kUnits);
    return text;
}

// The loop one writes without thinking twice: room for the worst case, each unit
// encoded in turn through a pointer, the string cut to length at the end.
std::string scalarUtf8(const std::wstring& text) {
    // Three bytes per unit is enough only for values up to 0xFFFF. For 2^20 units that is
    // 3,145,728 bytes, zeroed first as part of the timed work.
    std::string out(3 * text.size(), '\0');
    char* p = &out[0];
    for (const wchar_t unit : text) {
        const auto value = static_cast<std::uint32_t>(unit);
        // 0xFC gives C3 BC and 0x4F60 gives E4 BD A0. There is no four-byte case, so a surrogate
        // would come out as three bytes of its own.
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
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

template <std::string (*Encode)(const std::wstring&)>
void encode(benchmark::State& state, const std::wstring& text) {
    // Runs before the timing. For toUtf8 it compares the function with itself; the scalar rows are
    // the ones that check the two encoders against each other.
    if (Encode(text) != toUtf8(text)) {
        state.SkipWithError("the encoders disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(Encode(text));
    // Counts units, not bytes, so ASCII and mixed text give comparable rates.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void toUtf8Ascii(benchmark::State& state) { encode<toUtf8>(state, asciiText()); }
void scalarAscii(benchmark::State& state) { encode<scalarUtf8>(state, asciiText()); }
void toUtf8Mixed(benchmark::State& state) { encode<toUtf8>(state, mixedText()); }
void scalarMixed(benchmark::State& state) { encode<scalarUtf8>(state, mixedText()); }
BENCHMARK(toUtf8Ascii)->Name("toUtf8/ASCII/1M units");
BENCHMARK(scalarAscii)->Name("scalar encoder loop/ASCII/1M units");
BENCHMARK(toUtf8Mixed)->Name("toUtf8/Latin+Cyrillic+CJK/1M units");
BENCHMARK(scalarMixed)->Name("scalar encoder loop/Latin+Cyrillic+CJK/1M units");

const bool kToUtf8Rows =
    compare("toUtf8, 1M units of ASCII, vs a scalar loop", "toUtf8/ASCII/1M units",
            "scalar encoder loop/ASCII/1M units", 1.0) &&
    compare("toUtf8, 1M units of Latin, Cyrillic and CJK, vs a scalar loop", "toUtf8/Latin+Cyrillic+CJK/1M units",
            "scalar encoder loop/Latin+Cyrillic+CJK/1M units", 1.0);

}  // namespace
}  // namespace hostkit::bench
