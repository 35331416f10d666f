// A program that uses the error log as a host does, through the shared library's C
// interface, then ends and leaves the log file behind for cApiLog_test to read.
//
//     logHostChild SCENARIO TEMPORARY_DIRECTORY WORKING_DIRECTORY
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hostkit/hostkit.h"
#include "testEnvironment.h"

namespace {

// The whole length, the path in a buffer of 6, and the whole path, one per line.
void printPath(hostkit_entry* entry) {
    const std::size_t length = hostkit_log_path(entry, nullptr, 0);
    char small[6] = "xxxxx";
    hostkit_log_path(entry, small, sizeof small);
    std::string whole(length + 1, 'x');
    hostkit_log_path(entry, &whole[0], whole.size());
    std::printf("%u\n%s\n%s\n", static_cast<unsigned>(length), small, whole.c_str());
}

// The same for the UTF-16 path, each unit in hex: "65 301", say.
void printUnits(const std::uint16_t* units, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) std::printf(i == 0 ? "%x" : " %x", static_cast<unsigned>(units[i]));
    std::printf("\n");
}

void printWidePath(hostkit_entry* entry) {
    const std::size_t length = hostkit_log_path_w(entry, nullptr, 0);
    std::uint16_t small[6] = {1, 1, 1, 1, 1, 1};
    hostkit_log_path_w(entry, small, 6);
    std::vector<std::uint16_t> whole(length + 1, 1);
    hostkit_log_path_w(entry, whole.data(), whole.size());
    std::printf("%u\n", static_cast<unsigned>(length));
    printUnits(small, 6);
    printUnits(whole.data(), whole.size());
}

std::atomic<int> gLongReports[4];

// Four threads write long reports, each of its own letter, as fast as they can; exit()
// comes while they do. On Windows the system ends the threads before the library's exit
// code runs, wherever they are.
[[noreturn]] void exitUnderLongReports(hostkit_entry* entry) {
    for (int t = 0; t < 4; ++t) {
        std::thread([t, entry] {
            const std::string report(4000, static_cast<char>('a' + t));
            for (;;) {
                hostkit_log_line(entry, report.c_str());
                ++gLongReports[t];
            }
        }).detach();
    }
    for (const std::atomic<int>& reports : gLongReports) {
        while (reports < 5) std::this_thread::yield();
    }
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string scenario = argv[1];
    hostkit::test::useTemporaryDirectoryArgument(argv[2]);
    std::filesystem::current_path(argv[3]);

    hostkit_entry* entry = hostkit_entry_get();
    if (scenario == "reports") {
        hostkit_log_line(entry, "first report");
        hostkit_log_line(entry, nullptr);
        hostkit_log_line(entry, "");
        hostkit_log_line(entry, "second report");
        printPath(entry);
    } else if (scenario == "lineEnds") {
        // As .NET's Exception.ToString() gives a report: CR LF between its lines.
        hostkit_log_line(entry, "System.Exception: failed\r\n   at Host.Main()");
        hostkit_log_line(entry, "ends in CR LF\r\n");
        hostkit_log_line(entry, "a bare\rCR and a bare\nLF");
        hostkit_log_line(entry, std::string(700, 'x').append("\r\nlong").c_str());  // longer than the stack
        printPath(entry);
    } else if (scenario == "relative-temporary-directory") {
        // The temporary directory is relative to the working directory; the process then
        // moves to the directory above. Prints the path before and after the move.
        printPath(entry);
        hostkit_log_line(entry, "before the move");
        std::filesystem::current_path("..");
        printPath(entry);
        hostkit_log_line(entry, "after the move");
    } else if (scenario == "exit-under-long-reports") {
        exitUnderLongReports(entry);
    } else if (scenario == "path") {
        printPath(entry);
    } else if (scenario == "wide-path") {
        printWidePath(entry);
    } else if (scenario == "wide-path-of-the-live-log") {
        hostkit_log_line(entry, "report");
        printWidePath(entry);
    } else {
        return 2;
    }
    return 0;
}
