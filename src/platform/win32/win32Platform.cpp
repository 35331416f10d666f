// The Windows backend's services other than the converters.

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/crLfWriter.h"
#include "platform/openedFileFacts.h"
#include "platform/platform.h"
#include "platform/win32/win32DiskFile.h"

namespace hostkit::platform {

char directorySeparator() { return '\\'; }

// The runtime's std::filesystem takes a share (\\server\share\) and every \\?\ path for
// a relative one; made absolute, it would be put on the current drive.
bool isAbsolutePath(const NativePath& path) {
    const auto separator = [](wchar_t unit) { return unit == L'\\' || unit == L'/'; };
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return true;
    const bool drive =
        path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    return drive && path[1] == L':' && separator(path[2]);
}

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
        const DWORD length =
            GetEnvironmentVariableW(wideName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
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

bool heldByAnother(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Tries open() again while another program holds the file without sharing it, within
// the bound above.
template <typename Open>
HANDLE openedWhileNotHeld(Open&& open) {
    for (int attempt = 1;; ++attempt) {
        const HANDLE handle = open();
        if (handle != INVALID_HANDLE_VALUE) return handle;
        if (attempt == kOpenTries || !heldByAnother(GetLastError())) return INVALID_HANDLE_VALUE;
        Sleep(kRetryStepMilliseconds * static_cast<DWORD>(attempt));
    }
}

// Others may read and write the file while the log has it open, as with fopen. A reparse
// point at the name (a symbolic link, a junction, a mount point) is opened itself, never
// what it points to.
HANDLE openRetrying(const NativePath& path, DWORD access, DWORD disposition) {
    return openedWhileNotHeld([&] {
        return CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    });
}

struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
};

// The handle when what it opened is a file the log may write into: a file on a disk, no
// reparse point, one name only (a second name is someone's file reached through a name
// they did not choose). Otherwise it is closed and the answer is INVALID_HANDLE_VALUE.
HANDLE keptIfWritable(HANDLE handle, FileIdentity& identity) {
    if (handle == INVALID_HANDLE_VALUE) return handle;
    BY_HANDLE_FILE_INFORMATION information{};
    OpenedFileFacts facts;
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information)) {
        facts.regularFile = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        facts.link = (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        facts.links = information.nNumberOfLinks;
    }
    facts = filteredFacts(facts);
    if (!facts.regularFile || facts.link || facts.links != 1 || facts.ownedByAnother) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    return handle;
}

// Writes everything it can, a part that is left after a short write in a call of its own;
// answers how many bytes reached the file. With at set, the bytes go there rather than to
// the handle's own position.
std::size_t writeAll(HANDLE handle, const char* data, std::size_t size, const std::uint64_t* at = nullptr) {
    constexpr std::size_t kMostAtOnce = 0x40000000;  // what a DWORD count surely holds
    std::size_t done = 0;
    while (done < size) {
        const std::size_t piece = size - done < kMostAtOnce ? size - done : kMostAtOnce;
        DWORD written = 0;
        OVERLAPPED position{};
        if (at != nullptr) {
            const std::uint64_t offset = *at + done;
            position.Offset = static_cast<DWORD>(offset);
            position.OffsetHigh = static_cast<DWORD>(offset >> 32);
        }
        if (!WriteFile(handle, data + done, static_cast<DWORD>(piece), &written, at != nullptr ? &position : nullptr) ||
            written == 0) {
            break;
        }
        done += written;
    }
    return done;
}

// Puts start over the beginning of the file and only then cuts the file after it: a
// process that ends in between leaves the whole of start followed by what was left of
// the earlier file, never less than start.
LogFileWrite replaceWith(HANDLE handle, const std::string& start) {
    static constexpr std::uint64_t kFirstByte = 0;
    LogFileWrite written = writeWithCrLf(
        start.data(), start.size(), false,
        [handle](const char* bytes, std::size_t count) { return writeAll(handle, bytes, count, &kFirstByte); });
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(written.landed);
    if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) written.complete = false;
    return written;
}

// Every copy of the library in a process that has the log file open holds a handle to a
// mutex named after the process and the file: a copy that finds the name taken appends
// instead of replacing, so that a second copy (a plug-in that brings its own) never wipes
// what a live one wrote. The mutex is also held while a copy opens the file, so that a
// copy appending never starts before the one replacing has finished.
class ProcessClaim {
public:
    explicit ProcessClaim(const NativePath& path) {
        // Case folded as the file system folds names; the name is short, so a hash of the
        // path stands for it.
        std::uint64_t hash = 14695981039346656037ull;
        for (wchar_t unit : path) {
            const wchar_t folded = unit >= L'a' && unit <= L'z' ? static_cast<wchar_t>(unit - L'a' + L'A') : unit;
            hash = (hash ^ static_cast<std::uint16_t>(folded)) * 1099511628211ull;
        }
        wchar_t name[96];
        swprintf(name, sizeof name / sizeof name[0], L"Local\\hostkit-log-%lu-%016llx",
                 static_cast<unsigned long>(GetCurrentProcessId()), static_cast<unsigned long long>(hash));
        mutex = CreateMutexW(nullptr, TRUE, name);
        if (mutex == nullptr) return;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            owned = true;
            first = true;
            return;
        }
        // Another copy has the file; if it is opening it right now, it is waited for.
        const DWORD waited = WaitForSingleObject(mutex, kOpenTries * kOpenTries * kRetryStepMilliseconds);
        owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~ProcessClaim() {
        if (owned) ReleaseMutex(mutex);
        if (mutex != nullptr) CloseHandle(mutex);
    }
    ProcessClaim(const ProcessClaim&) = delete;
    ProcessClaim& operator=(const ProcessClaim&) = delete;

    // Whether no other copy in the process has the file open (also when the mutex could
    // not be made: the copy then behaves as the only one).
    bool isFirst() const { return first || mutex == nullptr; }

    // The handle, kept by the caller while its file is open; the mutex stays theirs.
    HANDLE keep() {
        if (owned) ReleaseMutex(mutex);
        owned = false;
        const HANDLE kept = mutex;
        mutex = nullptr;
        return kept;
    }

private:
    HANDLE mutex = nullptr;
    bool owned = false;
    bool first = false;
};

// The claim of the log file open in this copy (one at a time: a log re-created after the
// close opens the file after the earlier one was closed).
HANDLE gKeptClaim = nullptr;
std::FILE* gClaimedFile = nullptr;

std::FILE* streamOfHandle(HANDLE handle) {
    // The stream only holds the handle: writeLogFile writes through it, past the runtime's
    // buffer and lock (a text-mode stream would split a report at its line ends, and a lock
    // held by a thread the system ended at exit would never be given back).
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_APPEND | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "ab");
    if (file == nullptr) _close(descriptor);  // closes the handle with it
    return file;
}

}  // namespace

// The log writes through a handle with append access only, so the system puts every write
// at the end of the file, wherever another process has moved that end (a second instance
// replacing the file, say). Replacing takes write access as well, which may write
// anywhere: a handle of its own, closed at once, and only on the file the first handle
// opened and checked. Nothing is truncated on opening.
std::FILE* openLogFile(const NativePath& path, bool append, const std::string& start, LogFileWrite& started) {
    started = LogFileWrite();
    ProcessClaim claim(path);
    FileIdentity identity;
    const HANDLE handle = keptIfWritable(openRetrying(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS), identity);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!append && claim.isFirst()) {
        FileIdentity replacedIdentity;
        const HANDLE replacing = keptIfWritable(openRetrying(path, GENERIC_WRITE, OPEN_EXISTING), replacedIdentity);
        if (replacing == INVALID_HANDLE_VALUE || !(replacedIdentity == identity)) {
            if (replacing != INVALID_HANDLE_VALUE) CloseHandle(replacing);
            CloseHandle(handle);
            return nullptr;
        }
        started = replaceWith(replacing, start);
        CloseHandle(replacing);
    } else {
        started = writeWithCrLf(start.data(), start.size(), false, [handle](const char* bytes, std::size_t count) {
            return writeAll(handle, bytes, count);
        });
    }
    std::FILE* file = streamOfHandle(handle);
    if (file != nullptr && gKeptClaim == nullptr) {
        gKeptClaim = claim.keep();
        gClaimedFile = file;
    }
    return file;
}

void closeLogFile(std::FILE* file) {
    if (file == nullptr) return;
    std::fclose(file);
    if (file == gClaimedFile) {
        CloseHandle(gKeptClaim);
        gKeptClaim = nullptr;
        gClaimedFile = nullptr;
    }
}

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

// The narrow name as fopen takes it (code page 0), shared for reading and writing as fopen
// shares it; a file another program holds for a moment (a scanner, an installer) is
// waited for within the log's bound.
std::FILE* openRegularFileForReading(const char* path) {
    const HANDLE handle = openedWhileNotHeld([path] {
        return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "rb");
    if (file == nullptr) {
        _close(descriptor);
        return nullptr;
    }
    return keptIfOnDisk(file);
}

std::int64_t fileLength(std::FILE* file) {
    return _filelengthi64(_fileno(file));  // -1 when it fails
}

}  // namespace hostkit::platform
