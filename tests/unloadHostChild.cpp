// A host that loads plug-ins: it loads the shared library, uses it as a host does
// (the entry object, a translation, a report) and unloads it again, many times over, and
// prints what the process holds before and after, for unload_test.
//
//     unloadHostChild CYCLES TEMPORARY_DIRECTORY WORKING_DIRECTORY
//
// A few cycles run first, so that what the system itself keeps after the first load of
// a library (a loader record, a heap's growth) is in the baseline; then CYCLES more.
// After each unload the log file must end in that cycle's report and the end marker. Prints one line per
// measure, "NAME BEFORE AFTER": "tls" the thread-local storage slots still free (Windows
// only), "handles" the process's open handles (Windows) or file descriptors (POSIX),
// "memory" the private bytes (Windows) or the resident set (POSIX), and last "cycles N".
// Exit status 3: a cycle failed (the line before it says which and why).
#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testEnvironment.h"

namespace {

using EntryGet = void* (*)();
using Translate = std::size_t (*)(void*, const char*, std::uint16_t*, std::size_t);
using LogLine = void (*)(void*, const char*);

struct Measures {
    long long tls = -1;
    long long handles = -1;
    long long memory = -1;
};

#if defined(_WIN32)

using Library = HMODULE;

Library load(const char* path) { return LoadLibraryA(path); }
void unload(Library library) { FreeLibrary(library); }
void* symbol(Library library, const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); }

// The slots TlsAlloc still hands out: taken until it refuses, then given back.
long long freeTlsSlots() {
    std::vector<DWORD> taken;
    for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(slot);
    for (DWORD slot : taken) TlsFree(slot);
    return static_cast<long long>(taken.size());
}

// The open handles, counted by asking after each handle value (multiples of 4) in turn:
// wine answers 0 to GetProcessHandleCount.
long long openHandles() {
    long long count = 0;
    DWORD flags = 0;
    for (std::uintptr_t value = 4; value < (std::uintptr_t{1} << 20); value += 4) {
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

Measures measure() {
    Measures now;
    now.tls = freeTlsSlots();
    now.handles = openHandles();
    // The commit charge, the process's private bytes (wine leaves PrivateUsage 0).
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        now.memory = static_cast<long long>(counters.PagefileUsage);
    }
    return now;
}

#else

using Library = void*;

Library load(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
void unload(Library library) { dlclose(library); }
void* symbol(Library library, const char* name) { return dlsym(library, name); }

Measures measure() {
    Measures now;
    long long descriptors = 0;
    for (const auto& item : std::filesystem::directory_iterator("/proc/self/fd")) {
        static_cast<void>(item);
        ++descriptors;
    }
    now.handles = descriptors;
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    if (statm >> size >> resident) now.memory = resident * sysconf(_SC_PAGESIZE);
    return now;
}

#endif

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fail(long cycle, const char* what) {
    std::printf("cycle %ld: %s\n", cycle, what);
    return false;
}

// One load, use and unload; the log it wrote must end with this cycle's report and the
// end marker.
bool cycle(const char* path, const std::filesystem::path& logFile, long number) {
    Library library = load(path);
    if (library == nullptr) return fail(number, "the library does not load");
    const auto entryGet = reinterpret_cast<EntryGet>(symbol(library, "hostkit_entry_get"));
    const auto translate = reinterpret_cast<Translate>(symbol(library, "hostkit_translate"));
    const auto logLine = reinterpret_cast<LogLine>(symbol(library, "hostkit_log_line"));
    if (entryGet == nullptr || translate == nullptr || logLine == nullptr) return fail(number, "a function is missing");
    void* entry = entryGet();
    std::uint16_t text[16] = {};
    if (translate(entry, "m|Open", text, 16) < 4 || text[0] != 'O') return fail(number, "a wrong translation");
    const std::string report = "cycle " + std::to_string(number);
    logLine(entry, report.c_str());
    unload(library);
    const std::string bytes = readFile(logFile);
    const std::string tail = report + "\r\n-eof-\r\n";
    if (bytes.size() < tail.size() || bytes.compare(bytes.size() - tail.size(), tail.size(), tail) != 0) {
        return fail(number, "the log does not end in this cycle's report and the end marker");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const long cycles = std::strtol(argv[1], nullptr, 10);
    hostkit::test::useTemporaryDirectory(argv[2]);
    const std::filesystem::path logFile = std::filesystem::path(argv[2]) / "errors.txt";
    std::filesystem::current_path(argv[3]);
    const char* path = HOSTKIT_SHARED_LIBRARY;
    const long warmUp = 20;

    long number = 0;
    for (; number < warmUp; ++number) {
        if (!cycle(path, logFile, number)) return 3;
    }
    const Measures before = measure();
    for (; number < warmUp + cycles; ++number) {
        if (!cycle(path, logFile, number)) return 3;
    }
    const Measures after = measure();
    std::printf("tls %lld %lld\nhandles %lld %lld\nmemory %lld %lld\ncycles %ld\n", before.tls, after.tls,
                before.handles, after.handles, before.memory, after.memory, cycles);
    return 0;
}
