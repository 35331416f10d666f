// A Windows host that uses the library as plug-in hosts and careless hosts do, through the
// shared library's C interface, then ends and leaves the log file for logFileWindows_test.
//
//     logPluginHostChild SCENARIO TEMPORARY_DIRECTORY WORKING_DIRECTORY
//
// two-copies            a second copy of the library, hostkit2.dll beside the program, is
//                       loaded as a plug-in that brings its own; both copies report in turn
// exit-at-first-report  four threads start reporting and the main thread calls ExitProcess
//                       as soon as all four run, while the first report is still opening
//                       the file
// exit-while-naming     four threads name the catalogue's folder over and over (each call
//                       takes the folder's lock) and the main thread calls ExitProcess;
//                       the process must end
// terminated-writer     a writer of reports is ended by TerminateThread, ten times over;
//                       each time a later report must return (within a minute)
// reused-writer-id      the same once, and then threads are made until one is given the
//                       ended writer's ID; it lives on while the later report is made
//
// catalogue-held-MS    en.mo in the working directory is held without sharing for MS
//                       milliseconds from before the first call, as a scanner holds a file;
//                       then the translation of "Date:" is printed, each unit in hex
//
// Exit status 5: a report did not return in time; 7: no thread was given the ID.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hostkit/hostkit.h"
#include "testEnvironment.h"

namespace {

using LogLine = void (*)(hostkit_entry*, const char*);

DWORD gHoldMilliseconds = 0;

int twoCopies() {
    const HMODULE second = LoadLibraryW(L"hostkit2.dll");
    if (second == nullptr) return 3;
    const auto secondLogLine =
        reinterpret_cast<LogLine>(reinterpret_cast<void*>(GetProcAddress(second, "hostkit_log_line")));
    if (secondLogLine == nullptr) return 3;
    hostkit_log_line(nullptr, "plug-in A: report 1");
    hostkit_log_line(nullptr, "plug-in A: report 2");
    secondLogLine(nullptr, "plug-in B: report 1");
    hostkit_log_line(nullptr, "plug-in A: report 3");
    return 0;
}

volatile LONG gReportersStarted = 0;

DWORD WINAPI reportOnce(void*) {
    InterlockedIncrement(&gReportersStarted);
    hostkit_log_line(nullptr, "a report at exit");
    return 0;
}

// The exit comes once the four threads run their own code, so that it meets the library
// opening the file rather than the system still starting them. (Under wine, a thread that
// the exit ends while the system starts it can leave a lock of wine's held, which the
// process's own end then waits for in vain.)
[[noreturn]] void exitAtFirstReport() {
    for (int t = 0; t < 4; ++t) CloseHandle(CreateThread(nullptr, 0, reportOnce, nullptr, 0, nullptr));
    while (InterlockedCompareExchange(&gReportersStarted, 0, 0) < 4) SwitchToThread();
    ExitProcess(0);
}

// Naming no folder (the current directory) allocates nothing: a thread ended inside an
// allocation would leave the heap's lock held, and the exit code could not free anything.
DWORD WINAPI nameFolders(void*) {
    for (;;) (void)hostkit_set_catalog_folder(nullptr);
}

// ExitProcess ends the namers wherever they are, often inside the folder's lock, which
// the library's exit code then meets.
[[noreturn]] void exitWhileNaming() {
    for (int t = 0; t < 4; ++t) CloseHandle(CreateThread(nullptr, 0, nameFolders, nullptr, 0, nullptr));
    Sleep(20);
    ExitProcess(0);
}

// Reports short enough that the library makes them without the heap: a thread ended
// inside an allocation would leave the heap's lock held, and the process could not even
// start another thread.
DWORD WINAPI writeReports(void*) {
    const std::string report(400, 'w');
    for (;;) hostkit_log_line(nullptr, report.c_str());
}

DWORD WINAPI waitForRelease(void* release) {
    WaitForSingleObject(static_cast<HANDLE>(release), INFINITE);
    return 0;
}

// A writer ended in the middle of its reports, mostly inside one; answers its ID.
DWORD endAWriter() {
    DWORD id = 0;
    const HANDLE writer = CreateThread(nullptr, 0, writeReports, nullptr, 0, &id);
    Sleep(50);
    TerminateThread(writer, 1);
    WaitForSingleObject(writer, INFINITE);
    CloseHandle(writer);
    return id;
}

DWORD WINAPI reportText(void* text) {
    hostkit_log_line(nullptr, static_cast<const char*>(text));
    return 0;
}

// Whether a report made on a thread of its own returned: within a minute, which only a
// report waiting for ever (or a machine far beyond its load) exceeds.
bool aLaterReportReturns(const char* text) {
    const HANDLE later = CreateThread(nullptr, 0, reportText, const_cast<char*>(text), 0, nullptr);
    const bool returned = WaitForSingleObject(later, 60000) == WAIT_OBJECT_0;
    CloseHandle(later);
    return returned;
}

int terminatedWriter() {
    hostkit_log_line(nullptr, "before the writers");
    for (int round = 0; round < 10; ++round) {
        endAWriter();
        if (!aLaterReportReturns("after an ended writer")) ExitProcess(5);
    }
    return 0;
}

int reusedWriterId() {
    hostkit_log_line(nullptr, "before the writer");
    const DWORD ended = endAWriter();
    for (int made = 0; made < 5000; ++made) {
        DWORD id = 0;
        const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const HANDLE thread = CreateThread(nullptr, 0, waitForRelease, release, 0, &id);
        if (id == ended) {
            std::fprintf(stderr, "the ID was given again after %d threads\n", made);
            if (!aLaterReportReturns("after the ended writer, its ID given to another")) ExitProcess(5);
            return 0;
        }
        SetEvent(release);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        CloseHandle(release);
    }
    return 7;
}

DWORD WINAPI closeAfter(void* held) {
    Sleep(gHoldMilliseconds);
    CloseHandle(static_cast<HANDLE>(held));
    return 0;
}

int translateWhileTheCatalogueIsHeld(unsigned long milliseconds) {
    const HANDLE held = CreateFileW(L"en.mo", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 3;
    gHoldMilliseconds = milliseconds;
    const HANDLE holder = CreateThread(nullptr, 0, closeAfter, held, 0, nullptr);
    std::uint16_t units[16] = {};
    const std::size_t length = hostkit_translate(hostkit_entry_get(), "Date:", units, 16);
    for (std::size_t i = 0; i < length && i < 16; ++i) std::printf(i == 0 ? "%x" : " %x", units[i]);
    std::printf("\n");
    WaitForSingleObject(holder, INFINITE);
    CloseHandle(holder);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string scenario = argv[1];
    hostkit::test::useTemporaryDirectoryArgument(argv[2]);
    std::filesystem::current_path(argv[3]);

    if (scenario == "two-copies") return twoCopies();
    if (scenario == "exit-at-first-report") exitAtFirstReport();
    if (scenario == "exit-while-naming") exitWhileNaming();
    if (scenario == "terminated-writer") return terminatedWriter();
    if (scenario == "reused-writer-id") return reusedWriterId();
    if (scenario.rfind("catalogue-held-", 0) == 0)
        return translateWhileTheCatalogueIsHeld(std::strtoul(scenario.c_str() + 15, nullptr, 10));
    return 2;
}
