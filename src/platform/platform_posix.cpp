// The POSIX backend's services other than the converters.
#if !defined(_WIN32)

#include <fcntl.h>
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

#include "platform/platform.h"

namespace hostkit::platform {

namespace {

// The log file is a descriptor behind a glibc cookie stream, so the log code writes and
// flushes it with the ordinary stdio calls while every "\n" reaches the disk as "\r\n",
// exactly as a Windows text-mode stream writes it.
int descriptorOf(void* cookie) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
}

void* cookieOf(int descriptor) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor));
}

bool writeAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Answers how many of the given bytes reached the descriptor (0 tells stdio it failed).
ssize_t writeWithCrLf(void* cookie, const char* data, std::size_t size) {
    const int descriptor = descriptorOf(cookie);
    char converted[1024];
    std::size_t done = 0;
    while (done < size) {
        std::size_t used = 0;
        std::size_t taken = 0;
        while (done + taken < size && used + 2 <= sizeof converted) {
            const char byte = data[done + taken++];
            if (byte == '\n') converted[used++] = '\r';
            converted[used++] = byte;
        }
        if (!writeAll(descriptor, converted, used)) break;
        done += taken;
    }
    return static_cast<ssize_t>(done);
}

int closeDescriptor(void* cookie) {
    return ::close(descriptorOf(cookie));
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

}  // namespace

char directorySeparator() { return '/'; }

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

// The name lies in a directory others may write to: a symbolic link planted there is
// refused rather than followed, and a new file is readable by its owner only.
std::FILE* openLogFile(const NativePath& path, bool append) {
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC);
    int descriptor;
    do {
        descriptor = ::open(path.c_str(), flags, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return nullptr;

    // Appending is the descriptor's business (O_APPEND); the stream only writes.
    const cookie_io_functions_t functions = {nullptr, writeWithCrLf, nullptr, closeDescriptor};
    std::FILE* file = ::fopencookie(cookieOf(descriptor), "w", functions);
    if (file == nullptr) ::close(descriptor);
    return file;
}

std::int64_t fileLength(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || status.st_size < 0) return -1;
    return static_cast<std::int64_t>(status.st_size);
}

}  // namespace hostkit::platform

#endif  // !_WIN32
