// A program that uses the error log while the log file is held or shared as other Windows
// programs hold and share it, then ends and leaves the file for logFileWindows_test.
//
//     logWindowsChild SCENARIO TEMPORARY_DIRECTORY WORKING_DIRECTORY
//
// held-MS            errors.txt is held without sharing for MS milliseconds from before
//                    the first report, as a backup or antivirus tool holds a file
// turns-NAME-COUNT   writes the reports "report I of NAME" for I from 1 to COUNT, each in
//                    one write, on its turn: when the file "NAME-I" appears in the working
//                    directory; then it makes "NAME-I-done"
//
// How long the first report took goes to standard error, for the record.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "log/logStream.h"
#include "testEnvironment.h"

namespace {

using namespace hostkit;
using Clock = std::chrono::steady_clock;

// The log file's name as the library finds it.
std::wstring logFile() {
    wchar_t directory[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
    return std::wstring(directory, length) + L"errors.txt";
}

long long millisecondsSince(Clock::time_point start) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

int writeWhileHeld(unsigned long milliseconds) {
    const HANDLE held = CreateFileW(logFile().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 3;
    std::thread holder([held, milliseconds] {
        Sleep(milliseconds);
        CloseHandle(held);
    });
    const Clock::time_point start = Clock::now();
    *errorLog() << "written after the hold" << endLine;
    std::fprintf(stderr, "the first report took %lld ms with the file held for %lu ms\n", millisecondsSince(start),
                 milliseconds);
    holder.join();
    return 0;
}

int writeOnEachTurn(const std::string& name, unsigned long count) {
    const Clock::time_point deadline = Clock::now() + std::chrono::minutes(1);
    for (unsigned long i = 1; i <= count; ++i) {
        const std::string turn = name + "-" + std::to_string(i);
        while (!std::filesystem::exists(turn)) {
            if (Clock::now() > deadline) return 4;
            Sleep(1);
        }
        *errorLog() << "report " + std::to_string(i) + " of " + name + "\n";
        std::fclose(std::fopen((turn + "-done").c_str(), "w"));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string scenario = argv[1];
    test::useTemporaryDirectoryArgument(argv[2]);
    std::filesystem::current_path(argv[3]);

    if (scenario.rfind("held-", 0) == 0) return writeWhileHeld(std::strtoul(scenario.c_str() + 5, nullptr, 10));
    if (scenario.rfind("turns-", 0) == 0) {
        const std::size_t dash = scenario.find('-', 6);
        if (dash == std::string::npos) return 2;
        return writeOnEachTurn(scenario.substr(6, dash - 6), std::strtoul(scenario.c_str() + dash + 1, nullptr, 10));
    }
    return 2;
}
