// Native files, identities and the process start on Windows: names are UTF-16, and the
// command line is read in UTF-16 too, so that no name depends on the ANSI code page.

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/nativeFiles.h"
#include "platform/processStart.h"
#include "platform/win32/win32DiskFile.h"

namespace hostkit::platform {

namespace {

std::wstring wideOfUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    return wide;
}

std::string utf8OfWide(const wchar_t* text, int length) {
    if (length <= 0) return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, &narrow[0], bytes, nullptr, nullptr);
    return narrow;
}

std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return FileIdentity{information.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

bool handleMissing(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

}  // namespace

NativePath nativePathOfName(const std::string& name) { return wideOfUtf8(name); }

std::string nameOfNativePath(const NativePath& path) { return utf8OfWide(path.c_str(), static_cast<int>(path.size())); }

bool narrowPathOf(const NativePath& path, std::string& narrow) {
    narrow.clear();
    if (path.empty()) return true;
    const int length = static_cast<int>(path.size());
    BOOL lossy = FALSE;
    const int bytes =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), length, nullptr, 0, nullptr, &lossy);
    if (bytes <= 0 || lossy) return false;
    narrow.resize(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), length, &narrow[0], bytes, nullptr, &lossy);
    return !lossy;
}

std::FILE* openNativeFile(const NativePath& path, bool forWriting) {
    return _wfopen(path.c_str(), forWriting ? L"wb" : L"rb");
}

std::FILE* openRegularNativeFileForReading(const NativePath& path) {
    return keptIfOnDisk(_wfopen(path.c_str(), L"rb"));
}

std::optional<FileIdentity> identityOfOpenFile(std::FILE* file) {
    if (file == nullptr || _fileno(file) < 0) return std::nullopt;
    return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
}

std::optional<FileIdentity> identityOfPath(const NativePath& path) {
    // No access asked for: only the file's information is read, whoever holds it open.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileIdentity> identity = identityOfHandle(handle);
    CloseHandle(handle);
    return identity;
}

// A process started without a standard handle has none in GetStdHandle, and the runtime
// gives its stream no descriptor. The handle becomes the null device; the descriptor slot
// too, so that no file opened later takes it. (The runtime's stream keeps no
// descriptor: writeUtf8Text writes such a stream through the handle.)
bool openMissingStandardStreams() {
    const struct {
        DWORD handle;
        int descriptor;
        DWORD access;
        int flags;
    } streams[] = {{STD_INPUT_HANDLE, 0, GENERIC_READ, _O_RDONLY},
                   {STD_OUTPUT_HANDLE, 1, GENERIC_WRITE, _O_WRONLY},
                   {STD_ERROR_HANDLE, 2, GENERIC_WRITE, _O_WRONLY}};
    bool opened = true;
    for (const auto& stream : streams) {
        const intptr_t runtimeHandle = _get_osfhandle(stream.descriptor);
        const bool descriptorMissing = runtimeHandle == -1 || runtimeHandle == -2;
        if (!handleMissing(GetStdHandle(stream.handle)) && !descriptorMissing) continue;
        const HANDLE null =
            CreateFileW(L"NUL", stream.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (null == INVALID_HANDLE_VALUE) {
            opened = false;
            continue;
        }
        if (handleMissing(GetStdHandle(stream.handle))) SetStdHandle(stream.handle, null);
        if (!descriptorMissing) continue;
        const HANDLE copy =
            CreateFileW(L"NUL", stream.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        const int descriptor =
            copy == INVALID_HANDLE_VALUE ? -1 : _open_osfhandle(reinterpret_cast<intptr_t>(copy), stream.flags);
        if (descriptor < 0) {
            opened = false;
        } else if (descriptor != stream.descriptor) {
            if (_dup2(descriptor, stream.descriptor) != 0) opened = false;
            _close(descriptor);
        }
    }
    return opened;
}

namespace {

std::FILE* streamOrReplacement(std::FILE* stream, int descriptor, const char* mode) {
    if (_fileno(stream) >= 0) return stream;
    static std::FILE* replacements[2] = {};
    if (replacements[descriptor] == nullptr) replacements[descriptor] = _fdopen(descriptor, mode);
    return replacements[descriptor] != nullptr ? replacements[descriptor] : stream;
}

}  // namespace

std::FILE* standardInput() { return streamOrReplacement(stdin, 0, "rb"); }
std::FILE* standardOutput() { return streamOrReplacement(stdout, 1, "wb"); }

namespace {

// Splits a command line as the C runtime splits it for argv: blanks separate arguments
// outside quotes; 2n backslashes before a quote are n backslashes and the quote opens
// or closes quoting, 2n+1 are n and a literal quote; "" within quotes is a quote;
// other backslashes are themselves. The program name ends at the first blank, or,
// quoted, at the next quote.
std::vector<std::wstring> splitCommandLine(const wchar_t* line) {
    std::vector<std::wstring> arguments;
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    std::wstring program;
    if (*line == L'"') {
        for (++line; *line != 0 && *line != L'"'; ++line) program.push_back(*line);
        if (*line == L'"') ++line;
    } else {
        for (; *line != 0 && !blank(*line); ++line) program.push_back(*line);
    }
    arguments.push_back(program);
    for (;;) {
        while (blank(*line)) ++line;
        if (*line == 0) break;
        std::wstring argument;
        bool quoted = false;
        while (*line != 0 && (quoted || !blank(*line))) {
            std::size_t backslashes = 0;
            for (; *line == L'\\'; ++line) ++backslashes;
            if (*line != L'"') {
                argument.append(backslashes, L'\\');  // the next character is read on its own turn
                if (backslashes == 0) argument.push_back(*line++);
                continue;
            }
            argument.append(backslashes / 2, L'\\');
            if (backslashes % 2 == 1) {
                argument.push_back(L'"');
            } else if (quoted && line[1] == L'"') {
                argument.push_back(L'"');
                ++line;
            } else {
                quoted = !quoted;
            }
            ++line;
        }
        arguments.push_back(argument);
    }
    return arguments;
}

}  // namespace

std::vector<std::string> commandLineArguments(int, char**) {
    const std::vector<std::wstring> wide = splitCommandLine(GetCommandLineW());
    std::vector<std::string> arguments;
    for (std::size_t i = 1; i < wide.size(); ++i) {
        arguments.push_back(utf8OfWide(wide[i].c_str(), static_cast<int>(wide[i].size())));
    }
    return arguments;
}

}  // namespace hostkit::platform
