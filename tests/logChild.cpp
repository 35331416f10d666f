// A program that uses the error log as the library's own code does, then ends and leaves
// the log file behind for logFile_test to read.
//
//     logChild SCENARIO TEMPORARY_DIRECTORY WORKING_DIRECTORY
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "log/logStream.h"
#include "platform/platform.h"
#include "platform/platformTestSeams.h"
#include "testEnvironment.h"

namespace {

using namespace hostkit;

// A process-wide object made before main: its destructor runs at exit and still finds
// the live log only if the log's exit-time function was registered before it.
struct ExitTimeReporter {
    bool armed = false;
    ~ExitTimeReporter() {
        if (armed) *errorLog() << "written at exit" << endLine;
    }
} gExitTimeReporter;

LogStream& tab(LogStream& log) { return log << '\t'; }

// The system says the file at the log's name is a link (what a system without such links,
// or wine, which shows none, cannot make), or that it has a second name.
platform::OpenedFileFacts seenAsALink(const platform::OpenedFileFacts& system) {
    platform::OpenedFileFacts facts = system;
    facts.link = true;
    return facts;
}

platform::OpenedFileFacts seenWithASecondName(const platform::OpenedFileFacts& system) {
    platform::OpenedFileFacts facts = system;
    facts.links = 2;
    return facts;
}

// The process ends once the file is open and checked, before anything is written to it.
platform::OpenedFileFacts endingTheProcess(const platform::OpenedFileFacts&) { std::_Exit(0); }

void writeToAFileSeenAs(platform::OpenedFileFactsFilter filter) {
    platform::openedFileFactsFilterForTesting() = filter;
    *errorLog() << "refused or written to a file of our own" << endLine;
    platform::openedFileFactsFilterForTesting() = nullptr;
}

void writeReports() {
    *errorLog() << "plain text" << endLine;
    *errorLog() << std::string("nul\0inside", 10) << endLine;
    *errorLog() << std::uint32_t{0} << ' ' << std::uint32_t{4294967295u} << ' '
                << static_cast<std::uint32_t>(std::int32_t{-2}) << endLine;
    *errorLog() << "" << std::string() << static_cast<const char*>(nullptr) << 'c' << endLine;
    errorLog()->writeSeparator();
    *errorLog() << "a" << tab << "b" << endLine;
    *errorLog() << "two\nlines" << endLine;
    *errorLog() << "carriage\r" << endLine;
    *errorLog() << "\xE9\x80" << endLine;  // U+00E9, U+20AC in 1252: bytes pass unchanged
    LogInterface& base = *errorLog();
    if (base.accepts(0) && base.accepts(4294967295u)) base.write(7, "accepted\n");
    gExitTimeReporter.armed = true;
}

void writeFromThreads() {
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([i, &waiting] {
            // All threads reach their first use of the log together.
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            *errorLog() << ("report from thread " + std::to_string(i) + "\n");
        });
    }
    for (std::thread& thread : threads) thread.join();
}

// The header narrows its words through the converters; this one logs on its first call,
// which happens while the log is being created.
int wideToMultiByteThatLogs(std::uint32_t codePage, const wchar_t* source, char* out, int capacity,
                            platform::ConversionError* error) {
    static bool logged = false;
    if (!logged) {
        logged = true;
        *errorLog() << "written while the log is created" << endLine;
    }
    return platform::systemConverters().wideToMultiByte(codePage, source, out, capacity, error);
}

void writeDuringCreation() {
    platform::convertersForTesting().wideToMultiByte = wideToMultiByteThatLogs;
    *errorLog() << "after creation" << endLine;
    platform::convertersForTesting() = platform::systemConverters();
}

// The same on the header's second conversion, " Time:", when the first line is half made.
int wideToMultiByteThatLogsLater(std::uint32_t codePage, const wchar_t* source, char* out, int capacity,
                                 platform::ConversionError* error) {
    static int calls = 0;
    if (++calls == 2) *errorLog() << "written while the log is created" << endLine;
    return platform::systemConverters().wideToMultiByte(codePage, source, out, capacity, error);
}

void writeDuringCreationLater() {
    platform::convertersForTesting().wideToMultiByte = wideToMultiByteThatLogsLater;
    *errorLog() << "after creation" << endLine;
    platform::convertersForTesting() = platform::systemConverters();
}

// The header's first conversion runs out of memory, once.
int wideToMultiByteThatThrows(std::uint32_t, const wchar_t*, char*, int, platform::ConversionError*) {
    platform::convertersForTesting() = platform::systemConverters();
    throw std::bad_alloc();
}

int writeAfterAFailedCreation() {
    platform::convertersForTesting().wideToMultiByte = wideToMultiByteThatThrows;
    try {
        *errorLog() << "lost with the failed creation" << endLine;
        return 1;
    } catch (const std::bad_alloc&) {}
    *errorLog() << "after a failed creation" << endLine;
    return 0;
}

// Every integral type inserts its own value in decimal; a char stays a byte. One line,
// each value followed by a blank.
void writeIntegers() {
    LogStream& log = *errorLog();
    log << 5 << ' ' << -5 << ' ' << true << ' ' << false << ' ';
    log << static_cast<signed char>(-1) << ' ' << static_cast<unsigned char>(200) << ' ';
    log << static_cast<short>(-2) << ' ' << static_cast<unsigned short>(65535) << ' ';
    log << 7L << ' ' << 4294967295UL << ' ' << -3LL << ' ' << 4294967303ULL << ' ';  // 2^32 + 7
    log << std::size_t{12} << ' ' << std::ptrdiff_t{-1} << ' ' << std::int64_t{-4294967296LL} << ' ';
    log << std::int64_t{4294967303LL} << ' ' << std::numeric_limits<std::int64_t>::min() << ' ';
    log << std::numeric_limits<std::uint64_t>::max() << ' ' << std::numeric_limits<std::int32_t>::min() << ' ';
    log << L'A' << ' ' << u'B' << ' ' << U'C' << ' ' << std::uint8_t{9} << ' ' << std::int16_t{-7} << ' ';
    log << std::uint32_t{4294967295u} << ' ' << static_cast<std::uint32_t>(-5) << ' ';
    log << 'c' << endLine;
}

// Someone else cuts the file to nothing between two reports: the second lands at the new
// end, with no hole of NULs before it.
void writeAcrossATruncation() {
    *errorLog() << "before the truncation" << endLine;
    std::filesystem::resize_file(errorLogPath(), 0);
    *errorLog() << "after the truncation" << endLine;
}

// A report without its line end, the last before the process ends.
void writeAnUnendedReport() { *errorLog() << "an unended report"; }

// A log whose writer is inside its write when the log is closed from another thread: the
// writer (here its getFile, which every write goes through) stays there until close has
// returned. Prints "closed" once close has returned.
class StallingLog : public LogStream {
public:
    std::FILE* getFile() override {
        if (stall.exchange(false)) {
            inside = true;
            for (int i = 0; i < 6000 && !closeReturned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return LogStream::getFile();
    }

    std::atomic<bool> stall{false};
    std::atomic<bool> inside{false};
    std::atomic<bool> closeReturned{false};
};

StallingLog* gStallingLog = nullptr;  // never freed: a writer may hold it

void closeUnderAWriter() {
    StallingLog* log = gStallingLog = new StallingLog;
    *log << "before the slow report" << endLine;
    log->stall = true;
    std::thread writer([log] { *log << "the slow report\n"; });  // one write
    while (!log->inside) std::this_thread::yield();
    log->close();
    log->closeReturned = true;
    std::printf("closed\n");
    writer.join();
}

// A child started while the log is open lists the descriptors it holds, into
// childDescriptors.txt in the working directory.
void startAChild() {
    *errorLog() << "the log is open" << endLine;
    if (std::system("ls -l /proc/$$/fd > childDescriptors.txt") != 0) std::exit(4);
}

// A log destroyed and then used again, as at unload; the process then ends without its
// exit-time functions, as it does after the unload.
[[noreturn]] void writeAfterDestruction(const std::string& laterTemporaryDirectory) {
    *errorLog() << "before destruction" << endLine;
    destroyErrorLog();
    if (!laterTemporaryDirectory.empty()) test::useTemporaryDirectory(laterTemporaryDirectory);
    *errorLog() << "after destruction" << endLine;
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string scenario = argv[1];
    test::useTemporaryDirectoryArgument(argv[2]);
    std::filesystem::current_path(argv[3]);

    if (scenario == "reports") {
        writeReports();
    } else if (scenario == "threads") {
        writeFromThreads();
    } else if (scenario == "seen-as-a-link") {
        writeToAFileSeenAs(seenAsALink);
    } else if (scenario == "seen-with-a-second-name") {
        writeToAFileSeenAs(seenWithASecondName);
    } else if (scenario == "ending-at-the-open") {
        writeToAFileSeenAs(endingTheProcess);
    } else if (scenario == "nested") {
        writeDuringCreation();
    } else if (scenario == "nested-later") {
        writeDuringCreationLater();
    } else if (scenario == "unended") {
        writeAnUnendedReport();
    } else if (scenario == "close-under-a-writer") {
        closeUnderAWriter();
    } else if (scenario == "throwing") {
        return writeAfterAFailedCreation();
    } else if (scenario == "recreate") {
        writeAfterDestruction(std::string());
    } else if (scenario == "recreate-in-working-directory") {
        writeAfterDestruction(argv[3]);
    } else if (scenario == "integers") {
        writeIntegers();
    } else if (scenario == "truncated") {
        writeAcrossATruncation();
    } else if (scenario == "child") {
        startAChild();
    } else if (scenario != "silent") {
        return 2;
    }
    return 0;
}
