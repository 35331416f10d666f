// A host that loads the shared library with dlopen and converts code page 54936 at the
// edges of its life, for exitConversion_test.
//
//     exitConversionChild MODE LIBRARY TEMPORARY_DIRECTORY
//
// after:  converts, then registers an exit function that converts again: it runs before
//         the library's own exit functions, after the thread's storage is gone.
// before: registers that exit function before loading the library: it runs after the
//         library's exit functions.
// unload: logs a line, converts, unloads the library and says whether it is gone.
// Prints what it saw; a conversion that answers wrongly ends the process with status 3.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testEnvironment.h"

namespace {

using ToWide = std::size_t (*)(const char*, std::size_t, std::uint32_t, std::uint16_t*, std::size_t);
using LogLine = void (*)(void*, const char*);

ToWide gToWide = nullptr;

bool convertsJapan() {
    // GB18030, which the library converts through iconv (no table covers it).
    const char japan[] = "\xc8\xd5\xb1\xbe";  // U+65E5 U+672C (Japan) in code page 54936
    std::uint16_t out[8] = {};
    return gToWide(japan, 4, 54936, out, 8) == 2 && out[0] == 0x65E5 && out[1] == 0x672C;
}

void convertAtExit() {
    if (!convertsJapan()) {
        std::fputs("a wrong conversion at exit\n", stdout);
        std::fflush(stdout);
        std::_Exit(3);
    }
    std::fputs("converted at exit\n", stdout);
    std::fflush(stdout);
}

void* load(const char* library) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    gToWide = reinterpret_cast<ToWide>(dlsym(handle, "hostkit_to_wide"));
    return gToWide != nullptr ? handle : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string mode = argv[1];
    const char* library = argv[2];
    hostkit::test::useTemporaryDirectory(argv[3]);

    if (mode == "before") std::atexit(convertAtExit);
    void* handle = load(library);
    if (handle == nullptr) return 4;
    if (!convertsJapan()) return 3;
    if (mode == "after") std::atexit(convertAtExit);
    if (mode == "unload") {
        const auto logLine = reinterpret_cast<LogLine>(dlsym(handle, "hostkit_log_line"));
        if (logLine == nullptr) return 4;
        logLine(nullptr, "before the unload");
        dlclose(handle);
        void* again = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
        std::fputs(again == nullptr ? "unloaded\n" : "still loaded\n", stdout);
    }
    return 0;
}
