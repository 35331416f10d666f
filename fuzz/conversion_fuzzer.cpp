// Random bytes and units through toWide and toNarrow in the code pages the library
// meets, plus one that does not exist. Nothing may crash or trip a sanitizer; the
// buffer ratios must hold; narrow text that narrowing produced (so representable in the
// code page by construction) must survive widening and narrowing again; and the C
// interface's forms, which convert into 16-bit units, give what the string forms give.
//
// Input: byte 0 picks the code page, the rest is the payload, read once as narrow text
// and once as little-endian 16-bit units.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/utfPrimitives.h"
#include "text/gstringUtil.h"

namespace hostkit {
namespace {

constexpr std::uint32_t kNoSuchCodePage = 12345;
constexpr std::uint32_t kCodePages[] = {0, 1252, 932, 936, 949, 65001, kNoSuchCodePage, 950, 1258, 37, 1361, 20932};

void check(bool condition) {
    if (!condition) std::abort();
}

// Where wchar_t is 16 bits wide every unit fits; elsewhere the widening must keep it so.
bool isUtf16Unit(std::uint32_t unit) { return unit <= 0xFFFFU; }

std::wstring unitsOf(const std::uint8_t* data, std::size_t size, std::uint32_t codePage) {
    std::wstring text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        std::uint32_t unit = data[i] | (static_cast<std::uint32_t>(data[i + 1]) << 8);
        // Narrowing to UTF-8 encodes each surrogate by itself, which no UTF-8 decoder
        // accepts back: such text is not representable there.
        if (codePage == kUtf8CodePage && platform::isSurrogate(unit)) unit -= 0x1000U;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

std::size_t lengthUpToNul(const std::wstring& text) {
    const std::size_t nul = text.find(L'\0');
    return nul == std::wstring::npos ? text.size() : nul;
}

// The C interface's forms with room for the whole result, and with one unit less.
void sameThroughTheBufferForms(const std::string& narrow, const std::wstring& wide, std::uint32_t codePage) {
    std::vector<std::uint16_t> units(narrow.size() + 1);
    check(toWideIntoFromUnterminated(narrow.data(), narrow.size(), codePage, units.data(), units.size()) ==
          wide.size());
    check(std::equal(wide.begin(), wide.end(), units.begin()) && units[wide.size()] == 0);
    if (!wide.empty()) {
        check(toWideIntoFromUnterminated(narrow.data(), narrow.size(), codePage, units.data(), wide.size()) ==
              wide.size());
        check(units[wide.size() - 1] == 0);
    }
}

void sameNarrowedThroughTheBufferForms(const std::wstring& wide, const std::string& narrow, std::uint32_t codePage) {
    const std::vector<std::uint16_t> units(wide.begin(), wide.end());
    std::string out(3 * units.size() + 1, 'x');
    check(toNarrowInto(units.data(), units.size(), codePage, &out[0], out.size()) == narrow.size());
    check(out.compare(0, narrow.size(), narrow) == 0 && out[narrow.size()] == '\0');
    if (!narrow.empty()) {
        check(toNarrowInto(units.data(), units.size(), codePage, &out[0], narrow.size()) == narrow.size());
        check(out.compare(0, narrow.size() - 1, narrow, 0, narrow.size() - 1) == 0 && out[narrow.size() - 1] == '\0');
    }
}

void widen(const std::string& narrow, std::uint32_t codePage) {
    const std::wstring wide = toWide(narrow, codePage);
    sameThroughTheBufferForms(narrow, wide, codePage);
    if (codePage == kNoSuchCodePage) {
        check(wide.empty());
        return;
    }
    // No byte gives more than one unit (a four-byte UTF-8 sequence gives two).
    check(wide.size() <= std::strlen(narrow.c_str()));
    check(wide.find(L'\0') == std::wstring::npos);
    for (const wchar_t unit : wide) check(isUtf16Unit(static_cast<std::uint32_t>(unit)));
    // 1252 assigns every byte: widening and narrowing gives the bytes back.
    if (codePage == 0 || codePage == 1252) check(toNarrow(wide, codePage) == narrow.substr(0, wide.size()));
}

void narrowAndBack(const std::wstring& wide, std::uint32_t codePage) {
    const std::string narrow = toNarrow(wide, codePage);
    sameNarrowedThroughTheBufferForms(wide, narrow, codePage);
    if (codePage == kNoSuchCodePage) {
        check(narrow.empty());
        return;
    }
    if (codePage == kUtf8CodePage) {
        check(narrow.size() <= 3 * wide.size());
    } else {
        // No unit gives more than two bytes in a single- or double-byte code page.
        check(narrow.size() <= 2 * lengthUpToNul(wide));
    }
    check(narrow.find('\0') == std::string::npos);
    const std::wstring again = toWide(narrow, codePage);
    check(toNarrow(again, codePage) == narrow);
}

}  // namespace
}  // namespace hostkit

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace hostkit;
    if (size == 0) return 0;
    const std::uint32_t codePage = kCodePages[data[0] % (sizeof kCodePages / sizeof kCodePages[0])];
    ++data;
    --size;
    widen(std::string(reinterpret_cast<const char*>(data), size), codePage);
    narrowAndBack(unitsOf(data, size, codePage), codePage);
    return 0;
}
