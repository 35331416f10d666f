// A program that calls exit() while other threads log and translate, for exitRace_test.
//
//     exitRaceChild SCENARIO TEMPORARY_DIRECTORY WORKING_DIRECTORY
//
// The scenario "race" selects en.mo of the working directory, starts the threads, waits
// until each has made a few reports and calls exit(0) while they go on. Every report is
// one write, "thread <t> report <k>" and its line end. A translation of "Date:" must
// give the catalogue's word or, once the translator is released, the key; anything
// else ends the process with status 3.
//
// The scenarios "held" and "slow" call exit(0) while a thread is inside a translation,
// its converter about to read the catalogue's image: "held" keeps it there until the
// library's exit code has run, "slow" for a moment after the translator's release has
// taken the catalogue away. Either way the image must still be there when the converter
// reads it, and the translation must give the catalogue's word (status 3 otherwise, 5
// when it never ends).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "localisation/translator.h"
#include "log/logStream.h"
#include "platform/platformTestSeams.h"
#include "testEnvironment.h"

namespace {

using namespace hostkit;

constexpr int kThreads = 4;
constexpr std::uint32_t kReportsBeforeExit = 20;

std::atomic<std::uint32_t> gReports[kThreads];

// On Windows the racing threads are parked before the process ends, once the library's
// exit code has run and the threads have gone on into the re-created log for a while.
// The system ends threads wherever they are, and under wine a process whose threads it
// ends inside its own calls (a write, a heap that grows) can hang in its end for ever,
// on a lock of wine's that an ended thread held. Nothing of the library runs after its
// exit functions in this program, so parking loses nothing of what it shows. Elsewhere
// the threads go on until the process ends, in the middle of a write too.
#ifdef _WIN32
constexpr bool kParkBeforeTheEnd = true;
#else
constexpr bool kParkBeforeTheEnd = false;
#endif
std::atomic<bool> gPark{false};
std::atomic<int> gParked{0};

// A parked thread sleeps at the top of its loop, outside the library.
void parkWhenAsked() {
    if (!gPark.load()) return;
    ++gParked;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void parkTheThreads() {
    gPark.store(true);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gParked.load() < kThreads && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
}

void logAndTranslate(int thread) {
    for (std::uint32_t k = 0;; ++k) {
        parkWhenAsked();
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

// The scenarios "held" and "slow": one translation whose converter stops before it reads
// its source, which lies in the catalogue's image, until the exit has gone far enough.
enum class Hold { none, untilTheLibrarysExitCodeHasRun, forAMomentAfterTheRelease };
Hold gHold = Hold::none;
std::atomic<bool> gInside{false};
std::atomic<bool> gLibraryExitCodeHasRun{false};
std::atomic<bool> gTranslated{false};
// Kept in plain storage: a std::wstring here would be destroyed by the exit before the
// last exit function reads it.
wchar_t gTranslation[16];

int widenOnceHeld(std::uint32_t codePage, const char* source, wchar_t* out, int capacity,
                  platform::ConversionError* error) {
    if (!gInside.exchange(true)) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const auto holding = [] {
            if (gHold == Hold::untilTheLibrarysExitCodeHasRun) return !gLibraryExitCodeHasRun.load();
            return processTranslator().currentCatalog() != nullptr;
        };
        while (holding() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        // The release has taken the catalogue away: a moment for it to free what it does
        // not wait for, well within the time it waits for a translation.
        if (gHold == Hold::forAMomentAfterTheRelease) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return platform::systemConverters().multiByteToWide(codePage, source, out, capacity, error);
}

int held(Hold hold) {
    gHold = hold;
    platform::convertersForTesting().multiByteToWide = widenOnceHeld;
    std::thread([] {
        const std::wstring translation = translate("Date:");
        translation.copy(gTranslation, std::size(gTranslation) - 1);
        gTranslated.store(true);
    }).detach();
    while (!gInside.load()) std::this_thread::yield();
    std::exit(0);
}

// The held translation, after the library's exit code: it must end, with the catalogue's
// word read from an image that was not freed under it.
void finishTheHeldTranslation() {
    gLibraryExitCodeHasRun.store(true);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!gTranslated.load() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    if (!gTranslated.load()) {
        std::fputs("the held translation never ended\n", stderr);
        std::_Exit(5);
    }
    if (std::wstring(gTranslation) != L"D\u00EDa:") {
        std::fputs("the held translation is not the catalogue's word\n", stderr);
        std::_Exit(3);
    }
}

}  // namespace

#ifdef __SANITIZE_ADDRESS__
// Read by LeakSanitizer at exit: off in the scenarios "held" and "slow", where a catalogue
// that a translation still held when the wait ran out is kept for good, by design.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() { return gHold != Hold::none ? 1 : 0; }
#endif

namespace {

// Registered ahead of the library's own exit functions, so it runs after them, the log's
// end marker included: the threads that go on meanwhile make the re-created log.
void afterTheLibrarysExitCode() {
    if (gHold != Hold::none) {
        finishTheHeldTranslation();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (kParkBeforeTheEnd) parkTheThreads();
}

__attribute__((constructor(101))) void registerAfterTheLibrarysExitCode() { std::atexit(afterTheLibrarysExitCode); }

}  // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc == 4 ? argv[1] : "";
    if (scenario != "race" && scenario != "stuck" && scenario != "held" && scenario != "slow") return 2;
    test::useTemporaryDirectory(argv[2]);
    std::filesystem::current_path(argv[3]);
    if (!processTranslator().selectCatalog("en")) return 4;
    if (scenario == "stuck") return stuck();
    if (scenario == "held") return held(Hold::untilTheLibrarysExitCodeHasRun);
    if (scenario == "slow") return held(Hold::forAMomentAfterTheRelease);

    for (int t = 0; t < kThreads; ++t) std::thread(logAndTranslate, t).detach();
    for (int t = 0; t < kThreads; ++t) {
        while (gReports[t].load() < kReportsBeforeExit) std::this_thread::yield();
    }
    std::exit(0);
}
