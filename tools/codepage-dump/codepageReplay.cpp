// codepage-replay < windows-dump: answers every line of a codepage-dump listing with
// this build's own conversions, in the same format, so that
//
//   wine codepage-dump.exe > windows.txt        (the Windows build)
//   codepage-replay < windows.txt > ours.txt    (any other build)
//   diff windows.txt ours.txt
//
// shows where the backends differ. The ok/bad mark of an "mb" line is copied from the
// listing: only Windows can say which sequences it accepts. Differences on "ok" lines
// and on "rt" lines of the listing are the ones that matter; elsewhere each platform
// puts its own substitute.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "text/gstringUtil.h"

namespace hostkit {
namespace {

std::string fromHex(const std::string& digits) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

void printUnits(const std::wstring& units) {
    if (units.empty()) std::printf("-");
    for (const wchar_t unit : units) std::printf("%04X", static_cast<unsigned>(unit) & 0xFFFFU);
}

void printBytes(const std::string& bytes) {
    if (bytes.empty()) std::printf("-");
    for (const char byte : bytes) std::printf("%02X", static_cast<unsigned char>(byte));
}

void replay(const std::string& line) {
    std::istringstream fields(line);
    std::string kind, sequence, mark;
    std::uint32_t codePage = 0;
    fields >> kind >> codePage >> sequence >> mark;
    if (kind == "mb") {
        std::printf("mb %u %s %s ", static_cast<unsigned>(codePage), sequence.c_str(), mark.c_str());
        printUnits(toWide(fromHex(sequence), codePage));
        std::printf("\n");
    } else if (kind == "wc") {
        const std::wstring unit(1, static_cast<wchar_t>(std::stoul(sequence, nullptr, 16)));
        const std::string narrow = toNarrow(unit, codePage);
        std::printf("wc %u %s ", static_cast<unsigned>(codePage), sequence.c_str());
        printBytes(narrow);
        std::printf(" %s\n", toWide(narrow, codePage) == unit ? "rt" : "lossy");
    }
}

}  // namespace
}  // namespace hostkit

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        hostkit::replay(line);
    }
    return 0;
}
