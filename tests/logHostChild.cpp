// A program that uses the error log as a host does, through the shared library's C
// interface, then ends and leaves the log file behind for cApiLog_test to read.
//
//     logHostChild SCENARIO TEMPORARY_DIRECTORY WORKING_DIRECTORY
#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string scenario = argv[1];
    hostkit::test::useTemporaryDirectory(argv[2]);
    std::filesystem::current_path(argv[3]);

    hostkit_entry* entry = hostkit_entry_get();
    if (scenario == "reports") {
        hostkit_log_line(entry, "first report");
        hostkit_log_line(entry, nullptr);
        hostkit_log_line(entry, "");
        hostkit_log_line(entry, "second report");
        printPath(entry);
    } else if (scenario == "path") {
        printPath(entry);
    } else {
        return 2;
    }
    return 0;
}
