#include "log/logStream.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "log/logHeader.h"
#include "log/tempDirectory.h"
#include "platform/exitWait.h"
#include "platform/lock.h"
#include "platform/platform.h"

namespace hostkit {

const char kLogFileName[] = "errors.txt";

namespace {

std::atomic<LogStream*> gInstance{nullptr};
std::atomic<bool> gDestroyedOnce{false};

// Held while a log is created; the lock has constant initialisation and nothing to
// destroy, so a use at exit still finds it.
platform::Lock gCreation;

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

// The exit order of the library's process-wide objects. This is the one place that
// states it; the others point here.
//
// Registration, at load, in this order:
//   1. registerDestroyErrorLog below: a load-time constructor of priority 101, the first
//      a program may use, so it runs ahead of every other constructor and dynamic
//      initialisation of the library (and of a program that links it statically), and
//      destroyErrorLog is the first exit-time function registered.
//   2. Then, in the link's order of units: the POSIX iconv pool's constructor registers
//      closePool (platform/posix_iconv_pool.cpp), and the translator's unit registers the
//      destructor of translatorRelease (localisation/translator.cpp), a constant-
//      initialised object. Neither needs the other, so their order is free.
// Release, at exit or unload, in the reverse order:
//   a. translatorRelease and closePool, in either order. The first drops the catalogue
//      and the translator's strings (after the translations still reading it) but keeps
//      the translator; the second closes the pooled iconv descriptors.
//   b. destroyErrorLog, last: the log writes "-eof-" and closes its file. The LogStream
//      is retired (gRetired), for a writer still in the middle of a report; in the
//      shared library it is freed when no log call is in flight (retiredLogsUnused),
//      and then, last of all, what the runtime reserved at load
//      (platform::releaseRuntimeReserves).
// Never destroyed, so usable at any time: the translator (in static storage; it answers
// without a catalogue after a), the converter table (platform/converterTable.cpp), the
// pool's slots (a conversion after closePool opens and closes its own descriptor), the
// entry object, and this unit's instance pointer and creation lock.
// Every wait in a and b is bounded (platform/exitWait.h): by the time a DLL's exit code
// runs, Windows has ended the process's other threads wherever they were, so a count or a
// lock one of them held is never given back. A catalogue such a thread may hold is kept.
// What may still run after b, e.g. another library's exit code or a thread still
// writing: a report then makes a new log, which appends to the file after the end marker
// with a warning in its header; its header's translation and conversions work as above.
// Child processes of the tests hold the library to this: translatorExit, exitConversion
// and exitRace.
#if defined(__GNUC__)
__attribute__((constructor(101))) void registerDestroyErrorLog() {
    std::atexit(destroyErrorLog);
}
#else
#error "destroyErrorLog needs a load-time registration for this compiler"
#endif

// The file is opened by its exact name; the narrow path is only shown.
platform::NativePath logFileNativePath() { return tempDirectory() + nativePath(kLogFileName); }

}  // namespace

LogInterface::~LogInterface() = default;

bool LogInterface::accepts(std::uint32_t) { return true; }

LogStream::LogStream() : nativePath(logFileNativePath()) {
    const bool recreated = destroyedOnce();
    file = platform::openLogFile(nativePath, recreated);
    // Narrowing the path converts text, which may write to the log being created.
    UnderConstruction mark(this);
    if (file == nullptr) {
        path = pathText(nativePath);
        // Through the C library's stream, not the standard library's: iostreams set up
        // and tear down state per load (their exit-time flush asks for thread-local
        // storage) that an unload of the library does not give back.
        std::fputs("unable to open ", stdout);
        std::fwrite(path.data(), 1, path.size(), stdout);
        std::fflush(stdout);
        return;
    }
    // A header that cannot be finished (memory) leaves no open file behind.
    try {
        writeHeader(*this, recreated);
        path = pathText(nativePath);
    } catch (...) {
        std::fclose(file);
        throw;
    }
}

LogStream::~LogStream() { close(); }

void LogStream::close() {
    // A writer the system stopped at exit while it held the lock never gives it back (see
    // exitWait.h): after a bounded wait the end marker is written without it.
    const std::unique_lock<platform::Lock> lock = platform::lockAtExit(writing);
    gDestroyedOnce = true;
    if (closed) return;
    closed = true;
    std::FILE* target = getFile();
    if (target == nullptr) return;
    if (!platform::writeLogFile(target, "-eof-\n", 6) || std::fflush(target) != 0) failed = true;
    std::fclose(file);
    file = nullptr;
}

void LogStream::write(std::uint32_t, const char* text) { writeText(text); }

std::FILE* LogStream::getFile() { return file; }

template <typename Write>
bool LogStream::writeLocked(Write write) {
    std::lock_guard<platform::Lock> lock(writing);
    if (closed) return false;
    std::FILE* target = getFile();
    if (target != nullptr && !write(target)) failed = true;
    return true;
}

void LogStream::writeBytes(const char* data, std::size_t size) {
    const bool written = writeLocked([&](std::FILE* target) {
        const bool complete = platform::writeLogFile(target, data, size);
        return std::fflush(target) == 0 && complete;
    });
    // Closed under a writer that still held it: the text goes to the log now in use.
    if (!written) {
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

void LogStream::writeUnsigned(std::uint32_t value) {
    const bool written = writeLocked([&](std::FILE* target) {
        const bool complete = std::fprintf(target, "%lu", static_cast<unsigned long>(value)) >= 0;
        return std::fflush(target) == 0 && complete;
    });
    if (!written) {
        LogStream* current = errorLog();
        if (current != this) current->writeUnsigned(value);
    }
}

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

LogStream& operator<<(LogStream& log, LogStream& (*manipulator)(LogStream&)) {
    return manipulator(log);
}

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
        log->nextRetired = gRetired;
        gRetired = log;
    }
    if (!lock.owns_lock() || !retiredLogsUnused()) return;
    while (LogStream* retired = gRetired) {
        gRetired = retired->nextRetired;
        delete retired;
    }
    platform::releaseRuntimeReserves();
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
