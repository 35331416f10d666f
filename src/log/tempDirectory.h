// The directory of the log file, and the forms of a path the log shows.
#pragma once

#include <string>

#include "platform/platform.h"

namespace hostkit {

// Where tempDirectory looks, in its order.
struct TempDirectorySources {
    bool (*systemDirectory)(platform::NativePath& directory);       // ends in the separator when it answers
    platform::NativePath (*environmentVariable)(const char* name);  // empty when unset
    char separator;
};

// The platform's temporary directory, used as it comes; failing that the text of "TEMP",
// or of "TMP" when that is empty too, or "." when both are; those three get one separator
// appended, whatever they end in. Exact, in the platform's path form.
platform::NativePath tempDirectory();

// The same over other sources, so that every step of the chain can be exercised.
platform::NativePath tempDirectory(const TempDirectorySources& sources);

// An ASCII name in the platform's path form.
platform::NativePath nativePath(const char* ascii);

// A path as narrow text, for messages: a name of bytes is its own text; a UTF-16 name is
// narrowed to code page 0, where a character the code page lacks is lost.
std::string pathText(const std::string& bytes);
std::string pathText(const std::wstring& utf16);

// A path as UTF-16, for a host to show or open: a UTF-16 name as it is; a name of bytes
// read as UTF-8, a byte that is not as U+FFFD.
std::wstring pathUtf16(const std::string& bytes);
std::wstring pathUtf16(const std::wstring& utf16);

}  // namespace hostkit
