// The operating-system services hostkit relies on, each with exactly the reading the
// library needs. win32Platform.cpp implements them on kernel32 and the Windows
// runtime; posixPlatform.cpp is our own code on the C library and iconv. Nothing
// outside this folder includes an operating-system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace hostkit::platform {

// Why a conversion answered 0.
enum class ConversionError {
    none,
    bufferTooSmall,  // the output did not fit the capacity given
    other,           // unknown code page, invalid argument, anything else
};

// Converts the NUL-terminated source, its terminator included, into out, which holds
// capacity units (one UTF-16 unit per wchar_t on every platform). Answers the number of
// units written including the terminator, or 0 with *error saying why; the terminator
// is the first NUL written, since nothing but a NUL converts to one. Bytes that are
// invalid in the code page become the platform's substitute; they never fail the call.
// With out null and capacity 0 nothing is written and the answer is the number of units
// the whole conversion needs, its terminator included (or 0 with *error saying why): the
// size to ask for when a buffer was too small.
using MultiByteToWideFn = int (*)(std::uint32_t codePage, const char* source, wchar_t* out, int capacity,
                                  ConversionError* error);

// The same the other way, capacity and answer in bytes, the size query included. A
// character the code page cannot represent becomes a substitute, not an error.
using WideToMultiByteFn = int (*)(std::uint32_t codePage, const wchar_t* source, char* out, int capacity,
                                  ConversionError* error);

// The forms of the C interface, whose text is 16-bit units of a known length: converts
// the length elements at source (at least one), every one of them (a NUL converts like
// any other character, to a NUL), into out, which holds capacity elements; no terminator
// is added. Answers the number written, or 0 with *error saying why; with out null and
// capacity 0 nothing is written and the answer is the number the whole conversion needs.
// Substitutes as above.
using MultiByteToUnitsFn = int (*)(std::uint32_t codePage, const char* source, int length, std::uint16_t* out,
                                   int capacity, ConversionError* error);
using UnitsToMultiByteFn = int (*)(std::uint32_t codePage, const std::uint16_t* source, int length, char* out,
                                   int capacity, ConversionError* error);

struct Converters {
    MultiByteToWideFn multiByteToWide;
    WideToMultiByteFn wideToMultiByte;
    MultiByteToUnitsFn multiByteToUnits;
    UnitsToMultiByteFn unitsToMultiByte;
};

// The converters every conversion goes through: the backend's own, unless a test has
// put others in their place (platformTestSeams.h).
const Converters& converters();

// Length in bytes of an open file, or -1 when it cannot be determined.
std::int64_t fileLength(std::FILE* file);

// A path exactly as the platform names files, the form a file is opened by: UTF-16 units
// on Windows, which spell a folder in any script whatever the system code page; bytes
// elsewhere. It is the standard library's native path string, which is just that.
using NativePath = std::filesystem::path::string_type;

// The separator the platform puts between a directory and a file name.
char directorySeparator();

// Whether path names the same file whatever the current directory (and drive) is. On
// Windows: a drive and a separator (C:\), or two separators first, as every form of a
// share or a device path has (\\server\share, \\?\C:\, \\?\UNC\server\share).
bool isAbsolutePath(const NativePath& path);

// The user's temporary directory, ending in directorySeparator(); false when the
// platform cannot say.
bool temporaryDirectory(NativePath& directory);

// The text of an environment variable, in the platform's path form; empty when unset.
NativePath environmentVariable(const char* name);

// The fields of the Windows version record the log header describes.
struct VersionRecord {
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
    char servicePack[128] = {};  // NUL-terminated
};

// Fills the record on Windows. Elsewhere there is no such record: answers false.
bool versionRecord(VersionRecord& record);

// A one-line description of a system that has no Windows version record ("Linux
// 6.1.0-18-amd64 x86_64"); empty on Windows and when it cannot be had.
std::string systemDescription();

// Local date "MM/DD/YY" and local time "HH:MM:SS", NUL-terminated.
void localDate(char (&out)[9]);
void localTime(char (&out)[9]);

// What one write to the log file left there.
struct LogFileWrite {
    bool complete = false;   // every byte reached the file
    std::size_t landed = 0;  // how many bytes (line ends as the disk has them) did
    bool endsLine = false;   // landed > 0 and the last of them ended a line
};

// Opens the log file for writeLogFile, the only way it is written, and writes start (the
// header), its "\n" as "\r\n", in one piece, telling in started what landed. Creates
// or replaces the file, or appends when append is true; a replaced file holds start from
// its first byte on and is cut after it only then, so that a process ended meanwhile
// leaves either the earlier file as it was or one that begins with the whole of start.
// Where several copies of the library may live in one process (Windows), a copy replaces
// the file only when no other copy has it open; otherwise it appends. Either way every
// later write lands at the end of the file, so the lines of two processes sharing it stay
// whole. Null on failure (nothing is written then). Opening never blocks and the file is
// never handed to child processes. Only a regular file on a disk is written (a FIFO or
// device at path is a failure); a link at path (a symbolic link; on Windows any reparse
// point: a junction or a mount point too) is refused rather than followed; a file with a
// second link, or (POSIX) of another user, is never written into; a file it creates or
// takes over is readable and writable by its owner only where the backend can say so. Where other
// programs may hold a file for a moment without sharing it (Windows), the open is tried
// again for about a second before it fails. closeLogFile closes it.
std::FILE* openLogFile(const NativePath& path, bool append, const std::string& start, LogFileWrite& started);

// Closes a file openLogFile opened, and gives up what it held beside it.
void closeLogFile(std::FILE* file);

// Writes size bytes to a file openLogFile opened, every "\n" reaching the disk as "\r\n",
// and a line end before them when onNewLine is true: the whole text, whatever its length,
// in one system call (a call that writes only part is followed by one for the rest), so a
// process that ends meanwhile, or another process appending to the same file, never tears
// it. Bypasses the runtime's stream, its buffer and its lock: nothing needs flushing and no
// lock of the runtime's is taken. Throws std::bad_alloc when a long text finds no memory.
LogFileWrite writeLogFile(std::FILE* file, const char* data, std::size_t size, bool onNewLine = false);

// While one lives, the calling thread is not cancelled (POSIX threads): a cancellation sent
// meanwhile takes effect at the thread's first cancellation point after it. So no write of
// the log is cut short and no lock of the log is held by a thread being unwound. Nothing on
// Windows.
class CancellationDeferred {
public:
    CancellationDeferred();
    ~CancellationDeferred();
    CancellationDeferred(const CancellationDeferred&) = delete;
    CancellationDeferred& operator=(const CancellationDeferred&) = delete;

private:
    int previous;
};

// A cancellation point (POSIX threads): a cancellation of the calling thread that is
// pending now takes effect here, unwinding the thread. Nothing on Windows.
void cancellationPoint();

// Runs handler in the child process after every later fork (POSIX); nothing on Windows.
void runInForkedChild(void (*handler)());

// Opens a file for reading in binary mode, only when it is a regular file (never a FIFO,
// which would block, or a device); null otherwise. Opening never blocks and the file is
// not handed to child processes where the backend can prevent it.
std::FILE* openRegularFileForReading(const char* path);

// Gives back what the runtime linked into the library reserved when it loaded (Windows:
// the memory kept for exceptions thrown when no other memory is left); nothing where the
// runtime is the process's own. Only for the last exit-time code of a shared library:
// after it, no code of the library may run again.
void releaseRuntimeReserves() noexcept;

}  // namespace hostkit::platform
