// A program that writes reports to the error log as fast as it can until it is killed
// with SIGKILL in the middle of one, for logDurability_test.
//
//     logFloodChild KILL_AFTER TEMPORARY_DIRECTORY WORKING_DIRECTORY
//
// Report i is "report <i>: " and a fixed text, made of several insertions and endLine.
// A second thread waits until KILL_AFTER reports have returned, writes the number that
// have returned by then to "returned.txt" in the working directory, and kills the
// process while the writer goes on. Every report below that number had returned before
// the kill.
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "log/logStream.h"
#include "testEnvironment.h"

namespace {

using namespace hostkit;

constexpr std::uint32_t kMostReports = 2000000;  // a bound, should the kill never come
const std::string kText = "the quick brown fox jumps over the lazy dog, then does it again";

std::atomic<std::uint32_t> gReturned{0};

void killAfter(std::uint32_t reports) {
    while (gReturned.load() < reports) std::this_thread::yield();
    const std::uint32_t returned = gReturned.load();
    std::FILE* record = std::fopen("returned.txt", "w");
    if (record == nullptr) std::abort();
    std::fprintf(record, "%lu\n", static_cast<unsigned long>(returned));
    std::fclose(record);
    std::raise(SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const auto killAt = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    test::useTemporaryDirectory(argv[2]);
    std::filesystem::current_path(argv[3]);

    std::thread killer(killAfter, killAt);
    for (std::uint32_t i = 0; i < kMostReports; ++i) {
        *errorLog() << "report " << i << ": " << kText << endLine;
        gReturned.store(i + 1);
    }
    killer.join();
    return 3;  // the kill never came
}
