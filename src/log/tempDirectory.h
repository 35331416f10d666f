// The directory of the log file.
#pragma once

#include <string>

namespace hostkit {

// Where tempDirectory looks, in its order.
struct TempDirectorySources {
    bool (*systemDirectory)(std::string& directory);  // ends in the separator when it answers
    std::string (*environmentVariable)(const char* name);  // empty when unset
    char separator;
};

// The platform's temporary directory, used as it comes; failing that the text of "TEMP",
// or of "TMP" when that is empty too, or "." when both are; those three get one separator
// appended, whatever they end in.
std::string tempDirectory();

// The same over other sources, so that every step of the chain can be exercised.
std::string tempDirectory(const TempDirectorySources& sources);

}  // namespace hostkit
