// The Windows backend's services other than the converters.
#if defined(_WIN32)

#include <windows.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace hostkit::platform {

char directorySeparator() { return '\\'; }

// GetTempPathA answers the length it copied, or the size it needs when the buffer is too
// small: one more call with that size reads a long path too.
bool temporaryDirectory(std::string& directory) {
    std::vector<char> buffer(MAX_PATH);
    DWORD length = GetTempPathA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = GetTempPathA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length >= buffer.size()) return false;
    }
    if (length == 0) return false;
    directory.assign(buffer.data(), length);
    return true;
}

// A first call without a buffer tells the size the text needs with its terminator (0
// when the variable is unset), a second one fills it.
std::string environmentVariable(const char* name) {
    std::size_t needed = 0;
    getenv_s(&needed, nullptr, 0, name);
    if (needed == 0) return std::string();
    std::vector<char> buffer(needed);
    if (getenv_s(&needed, buffer.data(), buffer.size(), name) != 0) return std::string();
    return std::string(buffer.data());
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

// Text mode: the runtime writes every "\n" as "\r\n".
std::FILE* openLogFile(const std::string& path, bool append) {
    return std::fopen(path.c_str(), append ? "a" : "w");
}

// fopen itself, so names mean what they mean to the runtime; what it opened is kept only
// when it is a file on a disk (a device name such as "NUL" or "CON", or a pipe, is not).
std::FILE* openRegularFileForReading(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

std::int64_t fileLength(std::FILE* file) {
    return _filelengthi64(_fileno(file));  // -1 when it fails
}

}  // namespace hostkit::platform

#endif  // _WIN32
