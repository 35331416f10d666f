/*
 * Resolves the log's directory through a chain of sources passed as function pointers, the
 * platform's own by default. The path conversions are overloaded on string type, so callers
 * compile unchanged whether a native path holds bytes or UTF-16.
 */
#include "log/tempDirectory.h"

#include <cstring>

#include "text/gstringUtil.h"

namespace hostkit {

platform::NativePath tempDirectory() {
    const TempDirectorySources platformSources = {platform::temporaryDirectory, platform::environmentVariable,
                                                  platform::directorySeparator()};
    return tempDirectory(platformSources);
}

platform::NativePath tempDirectory(const TempDirectorySources& sources) {
    platform::NativePath directory;
    if (sources.systemDirectory(directory)) return directory;
    directory = sources.environmentVariable("TEMP");
    if (directory.empty()) directory = sources.environmentVariable("TMP");
    if (directory.empty()) directory = nativePath(".");
    // No check for an existing separator: with '/', "/tmp/" becomes "/tmp//" and "." becomes "./".
    directory += static_cast<platform::NativePath::value_type>(sources.separator);
    return directory;
}

// Copies char by char without decoding, so only ASCII converts correctly to a wide path.
platform::NativePath nativePath(const char* ascii) { return platform::NativePath(ascii, ascii + std::strlen(ascii)); }

std::string pathText(const std::string& bytes) { return bytes; }

std::string pathText(const std::wstring& utf16) { return toNarrow(utf16, kAnsiCodePage); }

std::wstring pathUtf16(const std::string& bytes) { return toWide(bytes, kUtf8CodePage); }

std::wstring pathUtf16(const std::wstring& utf16) { return utf16; }

}  // namespace hostkit
