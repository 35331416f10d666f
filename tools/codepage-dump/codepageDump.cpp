// codepage-dump --tables DIR: writes the conversion tables of every single- and
// double-byte code page the converters know into DIR (codepageTables.cpp).
//
// codepage-dump [CODEPAGE...]: for each code page (default 1252 932 936 949) prints one
// line per single byte 01-FF, per pair with a first byte 80-FF and a second byte 01-FF,
// and per BMP unit 0001-FFFF outside the surrogates:
//
//   mb <cp> <bytes> <ok|bad> <units>     ok: MB_ERR_INVALID_CHARS accepts the bytes;
//                                        units: what flags 0 gives (none: "-")
//   wc <cp> <unit> <bytes> <rt|lossy>    rt: the bytes widen back to the same unit
//
// All numbers are hexadecimal; bytes and units are written without separators.
// codepage-replay answers such a listing with another backend's conversions.
#include <windows.h>

#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "codepageTables.h"

namespace hostkit {
namespace {

void printUnits(const wchar_t* units, int count) {
    if (count <= 0) std::printf("-");
    for (int i = 0; i < count; ++i) std::printf("%04X", static_cast<unsigned>(units[i]));
}

void printBytes(const char* bytes, int count) {
    if (count <= 0) std::printf("-");
    for (int i = 0; i < count; ++i) std::printf("%02X", static_cast<unsigned char>(bytes[i]));
}

void dumpMultiByte(unsigned codePage, const char* bytes, int length) {
    wchar_t units[8];
    const bool accepted = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, length, units, 8) > 0;
    const int count = MultiByteToWideChar(codePage, 0, bytes, length, units, 8);
    std::printf("mb %u ", codePage);
    printBytes(bytes, length);
    std::printf(" %s ", accepted ? "ok" : "bad");
    printUnits(units, count);
    std::printf("\n");
}

void dumpCodePage(unsigned codePage) {
    for (unsigned first = 1; first <= 0xFF; ++first) {
        const char single[1] = {static_cast<char>(first)};
        dumpMultiByte(codePage, single, 1);
    }
    for (unsigned first = 0x80; first <= 0xFF; ++first) {
        for (unsigned second = 1; second <= 0xFF; ++second) {
            const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
            dumpMultiByte(codePage, pair, 2);
        }
    }
    for (unsigned unit = 1; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) continue;
        const wchar_t wide[1] = {static_cast<wchar_t>(unit)};
        char bytes[8];
        const int length = WideCharToMultiByte(codePage, 0, wide, 1, bytes, 8, nullptr, nullptr);
        wchar_t back[8];
        const int count = length > 0 ? MultiByteToWideChar(codePage, 0, bytes, length, back, 8) : 0;
        std::printf("wc %u %04X ", codePage, unit);
        printBytes(bytes, length);
        std::printf(" %s\n", count == 1 && back[0] == wide[0] ? "rt" : "lossy");
    }
}

}  // namespace
}  // namespace hostkit

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--tables") == 0) return hostkit::writeCodePageTables(argv[2]);
    std::vector<unsigned> codePages;
    for (int i = 1; i < argc; ++i) codePages.push_back(static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)));
    if (codePages.empty()) codePages = {1252, 932, 936, 949};
    for (const unsigned codePage : codePages) hostkit::dumpCodePage(codePage);
    return 0;
}
