// The process-wide diagnostic error log: the file "errors.txt" in the user's temporary
// directory, written by chained insertions that end in endLine:
//
//     *errorLog() << "cannot read " << name << ", size " << size << endLine;
//
// Every write is flushed at once, so the file holds everything written even when the
// process ends without closing it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "platform/lock.h"
#include "platform/platform.h"

namespace hostkit {

// The name of the log file in the temporary directory.
extern const char kLogFileName[];

// What follows the path in the line printed when the log file cannot be opened: the line
// is a line of its own on the host's output, and says what it means for the reports.
extern const char kUnableToOpenEnd[];

// The abstract log, for code that holds a log by its base. The library itself writes
// through LogStream's own operations and calls neither member.
class LogInterface {
public:
    virtual ~LogInterface();

    // True for every value.
    virtual bool accepts(std::uint32_t value);

    // Writes a NUL-terminated text; what the value means is up to the log.
    virtual void write(std::uint32_t value, const char* text) = 0;

protected:
    LogInterface() = default;
    LogInterface(const LogInterface&) = default;
    LogInterface& operator=(const LogInterface&) = default;
};

class LogStream : public LogInterface {
public:
    // Opens the log file, replacing the file of an earlier run (or appending to it when
    // the log was destroyed before in this process), and writes the header. When the file
    // cannot be opened, prints "unable to open ", the path and kUnableToOpenEnd on standard
    // output; the stream then writes nothing, ever.
    LogStream();

    // The close sequence, if close has not run yet.
    ~LogStream() override;

    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    // The close sequence: marks the log destroyed once, writes the end marker "-eof-" on a
    // line of its own, as one piece no other write can split, and closes the file. Every
    // later write on this object goes to the current errorLog() instead, so a thread that
    // still holds it loses nothing and writes nothing after the end marker.
    //
    // It waits a bounded time for a thread inside a write (see exitWait.h) and returns
    // then without touching the file: the end marker is left to that writer, which writes
    // it as soon as it is done (and leaves the file open), or, when the system has ended
    // that thread (Windows, at exit), written past the lock it will never give back. A
    // copy inherited through fork writes no end marker: the log is the parent's to end.
    void close();

    // Writes text; the value is ignored.
    void write(std::uint32_t value, const char* text) override;

    // The open log file, or null when opening failed. Every write goes through here.
    virtual std::FILE* getFile();

    // Each of these is one write, flushed at once (an empty one is still flushed). Writes
    // of one stream never interleave within each other. A write that follows one that
    // failed inside a line (a full disk) starts on a line of its own.
    void writeText(const char* text);         // up to its NUL; null writes nothing
    void writeText(const std::string& text);  // every byte, embedded NULs included
    void writeUnsigned(std::uint32_t value);  // decimal digits, no sign or padding
    void writeInteger(long long value);       // decimal digits, a minus sign when negative
    void writeInteger(unsigned long long value);

    // Writes text and the line end as one write, flushed at once. A CR LF in the text
    // is a line end too and reaches the file as one (not as CR and a line end of its own).
    void writeLine(const char* text);

    // A line of 75 hyphens: 15 writes of five, then the line end.
    void writeSeparator();

    // The full path of the log file, whether or not it could be opened, as narrow text
    // for messages (on Windows in code page 0, which may lack some of its characters).
    const std::string& getPath() const;

    // The same path exactly, in the form the platform opened the file by.
    const platform::NativePath& getNativePath() const;

    // True once a write or a flush of this stream's open file has failed (a full disk, a
    // file size limit). The log itself never reports it; a caller may ask.
    bool writeFailed() const;

private:
    friend void destroyErrorLog();
    friend void takeOverLogsAfterFork();
    friend std::size_t retiredLogCountForTesting();

    // The end marker: not asked for yet; owed by a close that could not wait for a writer;
    // claimed by the one who writes it.
    enum class End { pending, asked, claimed };

    // Runs the write rule under the lock; false when the stream is closed (nothing written).
    bool writeIfOpen(const char* data, std::size_t size);
    void writeBytes(const char* data, std::size_t size);
    template <typename Integer>
    void writeDecimal(Integer value);
    // One write to the file, with the line bookkeeping, on a line of its own when ownLine
    // is true; the lock is held.
    void put(const char* data, std::size_t size, bool ownLine = false);
    // The end marker, once, by whoever claims it first; answers whether this call did.
    // The lock is held.
    bool writeEndMarker();
    // After a close that could not wait for a writer: the end marker, if it is still owed
    // and the lock is free.
    void endIfAsked();

    std::FILE* file = nullptr;
    std::string path;
    platform::NativePath nativePath;
    // Held by every write and by the close sequence. A writer ended inside a write (the
    // host's TerminateThread) leaves the file usable: the next writer takes the lock over.
    platform::OwnedLock writing{platform::EndedHolder::takenOver};
    std::atomic<bool> closed{false};
    std::atomic<End> end{End::pending};
    // Whether the file ends at a line start whatever becomes of a write in progress, so
    // that the close sequence can tell without the lock.
    std::atomic<bool> atLineStart{true};
    bool lineBroken = false;             // under the lock: a write failed inside a line
    std::atomic<bool> inherited{false};  // this is a forked child's copy
    std::atomic<bool> failed{false};
    LogStream* nextRetired = nullptr;    // the list of closed logs kept for late writers
    std::string* earlyWrites = nullptr;  // while the header is made: what is written meanwhile
};

// The insertions: each writes its value and gives back the same stream.
LogStream& operator<<(LogStream& log, const char* text);
LogStream& operator<<(LogStream& log, const std::string& text);
LogStream& operator<<(LogStream& log, std::uint32_t value);
LogStream& operator<<(LogStream& log, char value);

// Every other integral type (bool, the signed and unsigned chars, the wide characters,
// int, long, long long, size_t, ...) writes its own value in decimal, with a minus sign
// when it is negative. A char stays one byte.
template <typename Integer,
          typename = std::enable_if_t<std::is_integral<Integer>::value && !std::is_same<Integer, char>::value &&
                                      !std::is_same<Integer, std::uint32_t>::value>>
LogStream& operator<<(LogStream& log, Integer value) {
    if constexpr (std::is_signed<Integer>::value) {
        log.writeInteger(static_cast<long long>(value));
    } else {
        log.writeInteger(static_cast<unsigned long long>(value));
    }
    return log;
}

LogStream& operator<<(LogStream& log, LogStream& (*manipulator)(LogStream&));

// Ends the current line of the log.
LogStream& endLine(LogStream& log);

// The process-wide log, created on first use (and again after destroyErrorLog). Use the
// result at once and keep no copy. Creation is guarded: threads that meet there get the
// one instance, and a write made on the creating thread while the header is being
// written goes to the log being created.
LogStream* errorLog();

// Closes the process-wide log, which writes its end marker, and takes it out of use: the
// next errorLog() makes a new one. Returns within a bounded time whatever other threads
// are doing with the log. The closed object itself is kept, since another thread may
// still be in the middle of a report on it (its writes go on to the new log), unless
// releaseAtExitWhenIdle says when it can be freed. Registered with atexit when the
// library loads, so that it runs after every
// other exit-time function of the library (the whole exit order: logStream.cpp).
void destroyErrorLog();

// Marks a use of the process-wide log from outside the library, for as long as it lives:
// each C entry point that writes to the log or reads its path holds one.
class LogCall {
public:
    LogCall() noexcept;
    ~LogCall();
    LogCall(const LogCall&) = delete;
    LogCall& operator=(const LogCall&) = delete;
};

// From now on destroyErrorLog frees the closed logs when no LogCall is alive, instead of
// keeping them for threads that may still use one, and then what the runtime reserved
// (platform::releaseRuntimeReserves), so that an unload leaves nothing behind. Only for
// a shared library, whose code is entered through the C interface alone and runs no more
// after its exit-time code: a program that links the library statically may hold a log
// without a LogCall, and go on running.
void releaseAtExitWhenIdle() noexcept;

// True once a log has been destroyed in this process.
bool destroyedOnce();

// The path of the process-wide log file: the live log's, or the one a first use would
// open (asking does not create the log). As narrow text, as getPath gives it.
std::string errorLogPath();

// The same path as UTF-16 (see pathUtf16): exact on Windows; elsewhere its bytes read as
// UTF-8.
std::wstring errorLogPathUtf16();

}  // namespace hostkit
