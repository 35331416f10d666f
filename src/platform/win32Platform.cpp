// The Windows backend's services other than the converters.
#if defined(_WIN32)

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/crLfWriter.h"
#include "platform/platform.h"
#include "platform/win32DiskFile.h"

namespace hostkit::platform {

char directorySeparator() { return '\\'; }

// GetTempPathW answers the length it copied, or the size it needs when the buffer is too
// small: one more call with that size reads a long path too. The wide form names the
// folder whatever its script; the ANSI one loses what the code page lacks.
bool temporaryDirectory(NativePath& directory) {
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length >= buffer.size()) return false;
    }
    if (length == 0) return false;
    directory.assign(buffer.data(), length);
    return true;
}

// A first call without a buffer tells the size the text needs with its terminator (0
// when the variable is unset), a second one fills it; a variable that changed in between
// is read again.
NativePath environmentVariable(const char* name) {
    const NativePath wideName(name, name + std::strlen(name));
    std::vector<wchar_t> buffer(1);
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return NativePath();
        if (length < buffer.size()) return NativePath(buffer.data(), length);
        buffer.resize(length);
    }
}

// Systems that do not know the extended record refuse its size; they get the plain one.
bool versionRecord(VersionRecord& record) {
    OSVERSIONINFOEXA info;
    std::memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return false;
    }
    record.majorVersion = info.dwMajorVersion;
    record.minorVersion = info.dwMinorVersion;
    record.buildNumber = info.dwBuildNumber;
    record.platformId = info.dwPlatformId;
    static_assert(sizeof record.servicePack == sizeof info.szCSDVersion, "the whole service-pack text");
    std::memcpy(record.servicePack, info.szCSDVersion, sizeof record.servicePack);
    record.servicePack[sizeof record.servicePack - 1] = '\0';
    return true;
}

std::string systemDescription() { return std::string(); }

void localDate(char (&out)[9]) { _strdate(out); }

void localTime(char (&out)[9]) { _strtime(out); }

namespace {

// Backup, indexing and antivirus tools open files without sharing them for a few
// milliseconds. Such an open is tried again, each wait a step longer than the one before:
// ten tries wait about a second in all before the log gives up.
constexpr int kOpenTries = 10;
constexpr DWORD kRetryStepMilliseconds = 25;

bool heldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// Others may read and write the file while the log has it open, as with fopen.
HANDLE openRetrying(const NativePath& path, DWORD access, DWORD disposition) {
    for (int attempt = 1;; ++attempt) {
        const HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return handle;
        if (attempt == kOpenTries || !heldByAnother(GetLastError())) return INVALID_HANDLE_VALUE;
        Sleep(kRetryStepMilliseconds * static_cast<DWORD>(attempt));
    }
}

}  // namespace

// The log writes through a handle with append access only, so the system puts every write
// at the end of the file, wherever another process has moved that end (a second instance
// replacing the file, say). Replacing the file takes write access as well, which may write
// anywhere: it is a step of its own, with a handle closed at once. Text mode: the runtime
// writes every "\n" as "\r\n".
std::FILE* openLogFile(const NativePath& path, bool append) {
    if (!append) {
        const HANDLE replacing = openRetrying(path, GENERIC_WRITE, CREATE_ALWAYS);
        if (replacing == INVALID_HANDLE_VALUE) return nullptr;
        CloseHandle(replacing);
    }
    const HANDLE handle = openRetrying(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    // The stream only holds the handle: writeLogFile writes through it, past the runtime's
    // buffer and lock (a text-mode stream would split a report at its line ends, and a lock
    // held by a thread the system ended at exit would never be given back).
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_APPEND | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "ab");
    if (file == nullptr) {
        _close(descriptor);  // closes the handle with it
        return nullptr;
    }
    return file;
}

namespace {

// Writes everything it can, a part that is left after a short write in a call of its own;
// answers how many bytes reached the file.
std::size_t writeAll(HANDLE handle, const char* data, std::size_t size) {
    constexpr std::size_t kMostAtOnce = 0x40000000;  // what a DWORD count surely holds
    std::size_t done = 0;
    while (done < size) {
        const std::size_t piece = size - done < kMostAtOnce ? size - done : kMostAtOnce;
        DWORD written = 0;
        if (!WriteFile(handle, data + done, static_cast<DWORD>(piece), &written, nullptr) || written == 0) break;
        done += written;
    }
    return done;
}

}  // namespace

LogFileWrite writeLogFile(std::FILE* file, const char* data, std::size_t size, bool onNewLine) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return writeWithCrLf(data, size, onNewLine,
                         [handle](const char* bytes, std::size_t count) { return writeAll(handle, bytes, count); });
}

CancellationDeferred::CancellationDeferred() : previous(0) {}

CancellationDeferred::~CancellationDeferred() = default;

void cancellationPoint() {}

void runInForkedChild(void (*)()) {}

std::FILE* keptIfOnDisk(std::FILE* file) {
    if (file == nullptr) return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// fopen itself, so names mean what they mean to the runtime.
std::FILE* openRegularFileForReading(const char* path) { return keptIfOnDisk(std::fopen(path, "rb")); }

std::int64_t fileLength(std::FILE* file) {
    return _filelengthi64(_fileno(file));  // -1 when it fails
}

}  // namespace hostkit::platform

#endif  // _WIN32
