#include "log/logStream.h"

#include <atomic>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>

#include "localisation/translator.h"
#include "log/logHeader.h"
#include "log/logStreamTestSeams.h"
#include "log/tempDirectory.h"
#include "platform/exitWait.h"
#include "platform/lock.h"
#include "platform/platform.h"

namespace hostkit {

const char kLogFileName[] = "errors.txt";

const char kUnableToOpenEnd[] = ": no report of this process is logged\n";

void takeOverLogsAfterFork();

namespace {

std::atomic<LogStream*> gInstance{nullptr};
std::atomic<bool> gDestroyedOnce{false};

// Held while a log is created; the lock has constant initialisation and nothing to
// destroy, so a use at exit still finds it.
platform::Lock gCreation{platform::EndedHolder::takenOver};

// The logs destroyErrorLog has closed, guarded by gCreation. A thread may still hold one
// (exit runs while other threads write), so they are kept until no call can hold one
// (see retiredLogsUnused).
LogStream* gRetired = nullptr;

// Whether closed logs (and the runtime's reserves) are freed at exit when no log call is
// in flight (LogCall), and how many are.
std::atomic<bool> gReleaseWhenIdle{false};
std::atomic<int> gLogCallsInFlight{0};

// The log being constructed and the thread constructing it, both set under gCreation: a
// write from inside the construction (the header calls into translation and conversion)
// must not start a second one. A thread identity, not a thread-local variable: the
// runtime's thread-local storage keeps memory and a system slot after an unload.
std::atomic<std::uintptr_t> gConstructingThread{0};
LogStream* gUnderConstruction = nullptr;

class UnderConstruction {
public:
    explicit UnderConstruction(LogStream* log)
        : previousThread(gConstructingThread.load()), previousLog(gUnderConstruction) {
        gUnderConstruction = log;
        gConstructingThread.store(platform::currentThread());
    }
    ~UnderConstruction() {
        gConstructingThread.store(previousThread);
        gUnderConstruction = previousLog;
    }
    UnderConstruction(const UnderConstruction&) = delete;
    UnderConstruction& operator=(const UnderConstruction&) = delete;

private:
    std::uintptr_t previousThread;
    LogStream* previousLog;
};

LogStream* underConstructionByThisThread() {
    return gConstructingThread.load() == platform::currentThread() ? gUnderConstruction : nullptr;
}

// Whether the closed logs can be freed: the code of a shared library is entered only
// through its C interface, so once no log call is in flight, no thread holds a closed
// log, and an unload leaves no memory behind. With a call in flight (exit while another
// thread writes), they are kept.
bool retiredLogsUnused() { return gReleaseWhenIdle.load() && gLogCallsInFlight.load() == 0; }

// The exit order of the library's process-wide objects, and their locks. This is the one
// place that states them; the others point here.
//
// Registration, at load, in this order:
//   1. registerDestroyErrorLog below: a load-time constructor of priority 101, the first
//      a program may use. It runs ahead of the library's dynamic initialisation and of its
//      constructors of default priority, so destroyErrorLog is registered ahead of every
//      other exit-time function of the library. Not ahead of every constructor of the
//      process: a program that links the library statically may have constructors of
//      priority 101 too, run beside this one in the link's order, and what they register
//      still runs after the library's other exit-time functions (the test child of
//      translatorExit relies on that).
//   2. Then, in the link's order of units: the POSIX iconv pool's constructor registers
//      closePool (platform/posix/posixIconvPool.cpp), and the translator's unit registers the
//      destructor of translatorRelease (localisation/translator.cpp), a constant-
//      initialised object. Neither needs the other, so their order is free.
// Release, at exit or unload, in the reverse order:
//   a. translatorRelease and closePool, in either order. The first drops the catalogue
//      and the translator's strings (after the translations still reading it) but keeps
//      the translator; the second closes the pooled iconv descriptors.
//   b. destroyErrorLog, last: the log writes "-eof-" and closes its file, or, when a
//      writer does not let go of the log within the bound, leaves both to that writer
//      (LogStream::close). The LogStream is retired (gRetired), for a writer still in
//      the middle of a report; in the shared library it is freed when no log call is in
//      flight (retiredLogsUnused), and then, last of all, what the runtime reserved at
//      load (platform::releaseRuntimeReserves). Without gCreation within the bound, the
//      list is not touched: the closed log is kept off it, and nothing is freed.
// Never destroyed, so usable at any time: the translator (in static storage; it answers
// without a catalogue after a), the converter table (platform/converterTable.cpp), the
// pool's slots (a conversion after closePool opens and closes its own descriptor), the
// entry object, the locks below, and this unit's instance pointer.
// Every wait in a and b is bounded (platform/exitWait.h): by the time a DLL's exit code
// runs, Windows has ended the process's other threads wherever they were, so a count or a
// lock one of them held is never given back. A catalogue such a thread may hold is kept.
// What may still run after b, e.g. another library's exit code or a thread still
// writing: a report then makes a new log, which appends to the file after the end marker
// with a warning in its header; its header's translation and conversions work as above.
// Child processes of the tests hold the library to this: translatorExit, exitConversion
// and exitRace.
//
// The locks (platform::Lock), what each guards, and what may be taken under it; none is
// ever taken in the other order. All are on the one list that a forked child makes anew
// (takeOverLogsAfterFork):
//   makingEntry (host/entry.cpp): the entry object's construction, which selects a
//     catalogue; under it makingTranslator and replacing.
//   makingTranslator (localisation/translator.cpp): the translator's construction in
//     static storage; nothing under it.
//   Translator::replacing: one replacement of the selection at a time (the exchange, the
//     epoch flips, freeing the old record); nothing under it.
//   gCreation (here): a log's creation, and the list of retired logs; under it
//     makingTranslator (the header translates) and the new log's writing.
//   LogStream::writing: one per log, held by every write and by the end marker: the file
//     and the line bookkeeping (put); nothing under it.
// These two are taken over from a holder that has ended (platform::EndedHolder): what they
// guard stays usable however far the holder got, and a log that froze its host for good
// would be worse than one report lost. The others are waited for.
// Without a lock: the instance pointers, the translator's selection and reader counters,
// the pool's slots, and the close sequence's end-marker state (LogStream::End).
#if defined(__GNUC__)
__attribute__((constructor(101))) void registerDestroyErrorLog() {
    std::atexit(destroyErrorLog);
    platform::runInForkedChild(takeOverLogsAfterFork);
}
#else
#error "destroyErrorLog needs a load-time registration for this compiler"
#endif

// The file is opened by its exact name; the narrow path is only shown. A relative
// temporary directory is taken from the current directory of the moment, so that the path
// still names the file after the process changes directory.
platform::NativePath logFileNativePath() {
    platform::NativePath native = tempDirectory() + nativePath(kLogFileName);
    if (platform::isAbsolutePath(native)) return native;
    const std::filesystem::path file = native;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return error ? file.native() : absolute.native();
}

}  // namespace

// In the child of a fork only the forking thread goes on: a lock another thread held at
// the fork is never given back there, nor a count of a translation it was in, nor a log
// it was creating. So every lock of the library starts unlocked in the child (the one
// list of them: platform/lock.h), the translator counts no reader, and no log is under
// construction. The log belongs to the parent: the child may add its reports but never
// ends it.
void takeOverLogsAfterFork() {
    platform::remakeEveryLockInChild();
    translatorAfterForkInChild();
    gConstructingThread.store(0);
    gUnderConstruction = nullptr;
    if (LogStream* live = gInstance.load()) live->inherited = true;
}

LogInterface::~LogInterface() = default;

bool LogInterface::accepts(std::uint32_t) { return true; }

LogStream::LogStream() : nativePath(logFileNativePath()) {
    const bool recreated = destroyedOnce();
    // Narrowing the path and making the header convert text, which may write to the log
    // being created.
    UnderConstruction mark(this);
    // The header is made before the file is opened and written with the opening, so that
    // a replaced file is never left without it. What is written meanwhile (from inside a
    // conversion of the header) is kept and goes first.
    std::string start;
    earlyWrites = &start;
    try {
        start += headerText(recreated);
    } catch (...) {
        earlyWrites = nullptr;
        throw;
    }
    earlyWrites = nullptr;
    platform::LogFileWrite started;
    file = platform::openLogFile(nativePath, recreated, start, started);
    if (file == nullptr) {
        path = pathText(nativePath);
        // Through the C library's stream, not the standard library's: iostreams set up
        // and tear down state per load (their exit-time flush asks for thread-local
        // storage) that an unload of the library does not give back.
        std::fputs("unable to open ", stdout);
        std::fwrite(path.data(), 1, path.size(), stdout);
        std::fputs(kUnableToOpenEnd, stdout);
        std::fflush(stdout);
        return;
    }
    atLineStart.store(started.landed > 0 ? started.endsLine : true);
    lineBroken = !started.complete && !atLineStart.load();
    if (!started.complete) failed = true;
    // A path that cannot be narrowed (memory) leaves no open file behind.
    try {
        path = pathText(nativePath);
    } catch (...) {
        platform::closeLogFile(file);
        throw;
    }
}

LogStream::~LogStream() { close(); }

void LogStream::close() {
    gDestroyedOnce = true;
    // From now on a writer that takes the lock writes to the current log instead.
    if (closed.exchange(true) || inherited) return;
    // A writer the system stopped at exit while it held the lock never gives it back, and a
    // live one may take as long as its file system does (see exitWait.h): the wait is
    // bounded, and without the lock nothing the writer may still use is touched.
    const std::unique_lock<platform::Lock> lock = platform::lockAtExit(writing);
    if (lock.owns_lock()) {
        if (writeEndMarker() && file != nullptr) {
            platform::closeLogFile(file);
            file = nullptr;
        }
        return;
    }
    End expected = End::pending;
    end.compare_exchange_strong(expected, End::asked);
    if (writing.holderHasEnded()) {
        // Nobody will use the file again: the end marker goes past the lock the ended
        // thread held. The platform's write takes no lock of the runtime's.
        End asked = End::asked;
        if (end.compare_exchange_strong(asked, End::claimed) && file != nullptr) {
            (void)platform::writeLogFile(file, "-eof-\n", 6, !atLineStart.load());
        }
        return;
    }
    endIfAsked();  // the writer may have let go meanwhile
}

bool LogStream::writeEndMarker() {
    assert(writing.heldByCallingThread());
    End expected = end.load();
    if (expected == End::claimed || !end.compare_exchange_strong(expected, End::claimed)) return false;
    put("-eof-\n", 6, true);
    return true;
}

void LogStream::endIfAsked() {
    if (end.load() != End::asked) return;
    // The file stays open: the process may be in exit(), whose clean-up of the runtime's
    // streams must not meet one being closed on another thread.
    const std::unique_lock<platform::Lock> lock(writing, std::try_to_lock);
    if (lock.owns_lock()) (void)writeEndMarker();
}

void LogStream::write(std::uint32_t, const char* text) { writeText(text); }

std::FILE* LogStream::getFile() { return file; }

void LogStream::put(const char* data, std::size_t size, bool ownLine) {
    assert(writing.heldByCallingThread());
    // The destructor's close writes through here too; by then a subclass (a test's) is
    // gone and this class's own file is the one meant.
    std::FILE* target = getFile();  // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall)
    if (target == nullptr && earlyWrites != nullptr) {
        earlyWrites->append(data, size);
        return;
    }
    if (target == nullptr || size == 0) return;
    const bool before = atLineStart.load(std::memory_order_relaxed);
    const bool startLine = lineBroken || (ownLine && !before);
    // Until the write returns, the file is known to end a line only if it does either way.
    atLineStart.store(before && !startLine && data[size - 1] == '\n');
    const platform::LogFileWrite result = platform::writeLogFile(target, data, size, startLine);
    atLineStart.store(result.landed > 0 ? result.endsLine : before);
    lineBroken = !result.complete && !atLineStart.load(std::memory_order_relaxed);
    if (!result.complete) failed = true;
}

bool LogStream::writeIfOpen(const char* data, std::size_t size) {
    const platform::CancellationDeferred deferred;
    bool open;
    {
        const std::lock_guard<platform::Lock> lock(writing);
        open = !closed.load();
        if (open) put(data, size);
    }
    endIfAsked();
    return open;
}

void LogStream::writeBytes(const char* data, std::size_t size) {
    // Closed under a writer that still held it: the text goes to the log now in use.
    if (!writeIfOpen(data, size)) {
        LogStream* current = errorLog();
        if (current != this) current->writeBytes(data, size);
    }
}

void LogStream::writeText(const char* text) {
    writeBytes(text, text != nullptr ? std::char_traits<char>::length(text) : 0);
}

void LogStream::writeText(const std::string& text) { writeBytes(text.data(), text.size()); }

void LogStream::writeLine(const char* text) {
    // Put together with its line end, so that no other write comes between them; a
    // short line on the stack.
    const std::size_t size = std::char_traits<char>::length(text);
    char onStack[512];
    std::unique_ptr<char[]> onHeap;
    char* line = onStack;
    if (size >= sizeof onStack) {
        onHeap.reset(new char[size + 1]);
        line = onHeap.get();
    }
    std::size_t used = size;
    if (std::memchr(text, '\r', size) == nullptr) {
        std::memcpy(line, text, size);
    } else {
        used = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (text[i] != '\r' || text[i + 1] != '\n') line[used++] = text[i];
        }
    }
    line[used++] = '\n';
    writeBytes(line, used);
}

template <typename Integer>
void LogStream::writeDecimal(Integer value) {
    char digits[24];  // a 64-bit value and its sign
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    writeBytes(digits, static_cast<std::size_t>(result.ptr - digits));
}

void LogStream::writeUnsigned(std::uint32_t value) { writeDecimal(value); }

void LogStream::writeInteger(long long value) { writeDecimal(value); }

void LogStream::writeInteger(unsigned long long value) { writeDecimal(value); }

void LogStream::writeSeparator() {
    for (int i = 0; i < 15; ++i) writeText("-----");
    writeText("\n");
}

const std::string& LogStream::getPath() const { return path; }

const platform::NativePath& LogStream::getNativePath() const { return nativePath; }

bool LogStream::writeFailed() const { return failed.load(); }

LogStream& operator<<(LogStream& log, const char* text) {
    log.writeText(text);
    return log;
}

LogStream& operator<<(LogStream& log, const std::string& text) {
    log.writeText(text);
    return log;
}

LogStream& operator<<(LogStream& log, std::uint32_t value) {
    log.writeUnsigned(value);
    return log;
}

LogStream& operator<<(LogStream& log, char value) {
    log.writeText(std::string(1, value));
    return log;
}

LogStream& operator<<(LogStream& log, LogStream& (*manipulator)(LogStream&)) { return manipulator(log); }

LogStream& endLine(LogStream& log) {
    log.writeText("\n");
    return log;
}

LogStream* errorLog() {
    // Sequentially consistent, as LogCall's count and destroyErrorLog's exchange: a call
    // that finds a log here is counted before destroyErrorLog looks at the count.
    if (LogStream* live = gInstance.load()) return live;
    if (LogStream* constructing = underConstructionByThisThread()) return constructing;

    std::lock_guard<platform::Lock> lock(gCreation);
    if (LogStream* live = gInstance.load(std::memory_order_acquire)) return live;
    // Published only once the header is written; if the construction throws, the memory
    // is released and the next call starts afresh.
    LogStream* created = new LogStream();
    gInstance.store(created, std::memory_order_release);
    return created;
}

void destroyErrorLog() {
    // Under the creation lock: a thread that finds no log meanwhile waits, and then
    // makes the re-created log (appending, with the warning) after the end marker.
    const std::unique_lock<platform::Lock> lock = platform::lockAtExit(gCreation);
    if (LogStream* log = gInstance.exchange(nullptr)) {
        log->close();
        // The list is the creation lock's: without the lock (its holder ended at exit, or
        // is slow), the closed log stays off it, kept and never freed.
        if (lock.owns_lock()) {
            log->nextRetired = gRetired;
            gRetired = log;
        }
    }
    if (!lock.owns_lock() || !retiredLogsUnused()) return;
    while (LogStream* retired = gRetired) {
        gRetired = retired->nextRetired;
        delete retired;
    }
    platform::releaseRuntimeReserves();
}

platform::Lock& logCreationLockForTesting() { return gCreation; }

std::size_t retiredLogCountForTesting() {
    std::size_t count = 0;
    for (const LogStream* log = gRetired; log != nullptr; log = log->nextRetired) ++count;
    return count;
}

LogCall::LogCall() noexcept { gLogCallsInFlight.fetch_add(1); }

LogCall::~LogCall() { gLogCallsInFlight.fetch_sub(1); }

void releaseAtExitWhenIdle() noexcept { gReleaseWhenIdle.store(true); }

bool destroyedOnce() { return gDestroyedOnce.load(); }

std::string errorLogPath() {
    if (LogStream* live = gInstance.load()) return live->getPath();
    return pathText(logFileNativePath());
}

std::wstring errorLogPathUtf16() {
    if (LogStream* live = gInstance.load()) return pathUtf16(live->getNativePath());
    return pathUtf16(logFileNativePath());
}

}  // namespace hostkit
