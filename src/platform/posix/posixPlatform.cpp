// The POSIX backend's services other than the converters.

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/crLfWriter.h"
#include "platform/openedFileFacts.h"
#include "platform/platform.h"

namespace hostkit::platform {

namespace {

// Writes everything it can, a part that is left after a short write in a call of its own
// (only a full disk or a file size limit shortens a write to a regular file); answers how
// many bytes reached the file.
std::size_t writeAll(int descriptor, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(descriptor, data + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    return done;
}

// The current local time by strftime, or the fallback when the clock cannot be read.
void formatNow(const char* format, const char* fallback, char (&out)[9]) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr ||
        std::strftime(out, sizeof out, format, &local) != sizeof out - 1) {
        std::memcpy(out, fallback, sizeof out);
    }
}

// Opens without blocking (a FIFO at the name must not hang the caller) and without
// handing the descriptor to children; an existing file is neither truncated nor
// followed through a symbolic link.
int openWithoutBlocking(const char* path, int flags, mode_t mode = 0) {
    int descriptor;
    do {
        descriptor = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Clears O_NONBLOCK again: on a regular file it changes nothing, but writes and reads
// must not learn about EAGAIN from whatever the descriptor turns out to be.
bool clearNonBlocking(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

enum class LogFileCheck { usable, replace, refuse };

// A file we may write into is a regular file of this process's user with no other name:
// one owned by someone else may be read by them, and one with a second link is someone's
// file reached through a name they did not choose. Those two are replaced; anything that
// is not a regular file (a FIFO, a device, a directory) is refused, and so is a link (the
// open does not follow one; only a test's filter says there is one). A usable file is
// made the user's alone, as a new one is created: a log taken over from an earlier run
// must not stay readable by others (or unwritable by its owner).
LogFileCheck checkLogFile(int descriptor) {
    struct stat status {};
    OpenedFileFacts facts;
    if (::fstat(descriptor, &status) == 0) {
        facts.regularFile = S_ISREG(status.st_mode);
        facts.links = static_cast<std::uint32_t>(status.st_nlink);
        facts.ownedByAnother = status.st_uid != ::geteuid();
    }
    facts = filteredFacts(facts);
    if (!facts.regularFile || facts.link) return LogFileCheck::refuse;
    if (facts.ownedByAnother || facts.links != 1) return LogFileCheck::replace;
    if ((status.st_mode & 07777) != 0600 && ::fchmod(descriptor, 0600) != 0) return LogFileCheck::refuse;
    return LogFileCheck::usable;
}

void closeQuietly(int descriptor) {
    const int savedError = errno;
    ::close(descriptor);
    errno = savedError;
}

// The descriptor of the log file, checked, or -1. A file that fails the ownership or
// link check is never written: its name is unlinked and a file of our own made in its
// place with O_EXCL. Unlinking works only where the directory lets us (a sticky /tmp
// keeps another user's file), so there it is "unable to open". Someone racing to plant a
// file again between the unlink and the exclusive create wins a few rounds at most.
int openCheckedLogFile(const std::string& path) {
    constexpr int kAttempts = 4;
    int createFlags = O_WRONLY | O_APPEND | O_CREAT;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int descriptor = openWithoutBlocking(path.c_str(), createFlags, 0600);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;  // planted again after our unlink
            // A file of ours that its mode keeps us from writing: made 0600 through a
            // descriptor for reading, and then opened again.
            if (errno == EACCES && (createFlags & O_EXCL) == 0) {
                const int reading = openWithoutBlocking(path.c_str(), O_RDONLY);
                if (reading < 0) return -1;
                const LogFileCheck check = checkLogFile(reading);
                closeQuietly(reading);
                if (check == LogFileCheck::usable) continue;
                if (check == LogFileCheck::refuse) return -1;
                if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
                createFlags = O_WRONLY | O_APPEND | O_CREAT | O_EXCL;
                continue;
            }
            return -1;
        }
        switch (checkLogFile(descriptor)) {
            case LogFileCheck::usable:
                if (clearNonBlocking(descriptor)) return descriptor;
                closeQuietly(descriptor);
                return -1;
            case LogFileCheck::refuse: closeQuietly(descriptor); return -1;
            case LogFileCheck::replace:
                closeQuietly(descriptor);
                if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
                createFlags = O_WRONLY | O_APPEND | O_CREAT | O_EXCL;
                break;
        }
    }
    return -1;
}

}  // namespace

char directorySeparator() { return '/'; }

bool isAbsolutePath(const NativePath& path) { return !path.empty() && path[0] == '/'; }

bool temporaryDirectory(NativePath& directory) {
    const char* fromEnvironment = std::getenv("TMPDIR");
    directory = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
    if (directory.back() != '/') directory += '/';
    return true;
}

NativePath environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool versionRecord(VersionRecord&) { return false; }

std::string systemDescription() {
    struct utsname system {};
    if (::uname(&system) != 0) return std::string();
    return std::string(system.sysname) + ' ' + system.release + ' ' + system.machine;
}

void localDate(char (&out)[9]) { formatNow("%m/%d/%y", "00/00/00", out); }

void localTime(char (&out)[9]) { formatNow("%H:%M:%S", "00:00:00", out); }

namespace {

// Puts start over the beginning of the file and only then cuts the file after it: a
// process that ends in between leaves the whole of start followed by what was left of
// the earlier file, never less than start. A write at an offset needs O_APPEND off for the
// moment (with it, Linux puts a pwrite at the end).
LogFileWrite replaceWith(int descriptor, const std::string& start) {
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_APPEND) != 0) return LogFileWrite();
    LogFileWrite written =
        writeWithCrLf(start.data(), start.size(), false, [descriptor](const char* bytes, std::size_t count) {
            std::size_t done = 0;
            while (done < count) {
                const ssize_t now = ::pwrite(descriptor, bytes + done, count - done, static_cast<off_t>(done));
                if (now < 0 && errno == EINTR) continue;
                if (now <= 0) break;
                done += static_cast<std::size_t>(now);
            }
            return done;
        });
    if (::ftruncate(descriptor, static_cast<off_t>(written.landed)) != 0) written.complete = false;
    if (::fcntl(descriptor, F_SETFL, flags) != 0) written.complete = false;
    return written;
}

}  // namespace

// The descriptor is append-only once the start is in place: a file cut short by someone
// else then grows from its new end instead of getting a hole of NULs. The stream only
// holds the descriptor: writeLogFile writes through it.
std::FILE* openLogFile(const NativePath& path, bool append, const std::string& start, LogFileWrite& started) {
    started = LogFileWrite();
    const int descriptor = openCheckedLogFile(path);
    if (descriptor < 0) return nullptr;
    if (append) {
        started = writeWithCrLf(start.data(), start.size(), false, [descriptor](const char* bytes, std::size_t count) {
            return writeAll(descriptor, bytes, count);
        });
    } else {
        started = replaceWith(descriptor, start);
    }
    std::FILE* file = ::fdopen(descriptor, "a");
    if (file == nullptr) {
        ::close(descriptor);
        return nullptr;
    }
    return file;
}

void closeLogFile(std::FILE* file) {
    if (file != nullptr) std::fclose(file);
}

LogFileWrite writeLogFile(std::FILE* file, const char* data, std::size_t size, bool onNewLine) {
    const int descriptor = ::fileno(file);
    return writeWithCrLf(data, size, onNewLine, [descriptor](const char* bytes, std::size_t count) {
        return writeAll(descriptor, bytes, count);
    });
}

CancellationDeferred::CancellationDeferred() : previous(PTHREAD_CANCEL_ENABLE) {
    ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
}

CancellationDeferred::~CancellationDeferred() { ::pthread_setcancelstate(previous, nullptr); }

void cancellationPoint() { ::pthread_testcancel(); }

void runInForkedChild(void (*handler)()) { ::pthread_atfork(nullptr, nullptr, handler); }

std::FILE* openRegularFileForReading(const char* path) {
    int descriptor;
    do {
        descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return nullptr;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || !clearNonBlocking(descriptor)) {
        ::close(descriptor);
        return nullptr;
    }
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (file == nullptr) ::close(descriptor);
    return file;
}

std::int64_t fileLength(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || status.st_size < 0) return -1;
    return static_cast<std::int64_t>(status.st_size);
}

}  // namespace hostkit::platform
