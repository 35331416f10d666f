// A program that calls exit() while other threads log and translate, for exitRace_test.
//
//     exitRaceChild SCENARIO TEMPORARY_DIRECTORY WORKING_DIRECTORY
//
// The scenario "race" selects en.mo of the working directory, starts the threads, waits
// until each has made a few reports and calls exit(0) while they go on. Every report is
// one write, "thread <t> report <k>" and its line end. A translation of "Date:" must
// give the catalogue's word or, once the translator is released, the key; anything
// else ends the process with status 3.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "localisation/translator.h"
#include "platform/platformTestSeams.h"
#include "log/logStream.h"
#include "testEnvironment.h"

namespace {

using namespace hostkit;

constexpr int kThreads = 4;
constexpr std::uint32_t kReportsBeforeExit = 20;

std::atomic<std::uint32_t> gReports[kThreads];

void logAndTranslate(int thread) {
    for (std::uint32_t k = 0;; ++k) {
        *errorLog() << ("thread " + std::to_string(thread) + " report " + std::to_string(k) + "\n");
        const std::wstring word = translate("Date:");
        if (word != L"D\u00EDa:" && word != L"Date:") {
            std::fputs("a translation that is neither the catalogue's nor the key\n", stderr);
            std::_Exit(3);
        }
        gReports[thread].store(k + 1);
    }
}

// The scenario "stuck": a thread stopped for good inside a translation, as the system
// leaves one that it ends at exit. Its converter never returns, so the translation never
// ends; the exit code must not wait for it forever.
std::atomic<bool> gStuck{false};

int widenOrStop(std::uint32_t codePage, const char* source, wchar_t* out, int capacity,
                platform::ConversionError* error) {
    if (!gStuck.exchange(true)) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    return platform::systemConverters().multiByteToWide(codePage, source, out, capacity, error);
}

int stuck() {
    platform::convertersForTesting().multiByteToWide = widenOrStop;
    std::thread([] { (void)translate("Date:"); }).detach();
    while (!gStuck.load()) std::this_thread::yield();
    *errorLog() << "before the exit\n";
    std::exit(0);
}

// Registered ahead of the library's own exit functions, so it runs after them, the log's
// end marker included: the threads that go on meanwhile make the re-created log.
void lingerAtExit() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

__attribute__((constructor(101))) void registerLingerAtExit() { std::atexit(lingerAtExit); }

}  // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc == 4 ? argv[1] : "";
    if (scenario != "race" && scenario != "stuck") return 2;
    test::useTemporaryDirectory(argv[2]);
    std::filesystem::current_path(argv[3]);
    if (!processTranslator().selectCatalog("en")) return 4;
    if (scenario == "stuck") return stuck();

    for (int t = 0; t < kThreads; ++t) std::thread(logAndTranslate, t).detach();
    for (int t = 0; t < kThreads; ++t) {
        while (gReports[t].load() < kReportsBeforeExit) std::this_thread::yield();
    }
    std::exit(0);
}
