#include "log/tempDirectory.h"

#include "platform/platform.h"

namespace hostkit {

std::string tempDirectory() {
    const TempDirectorySources platformSources = {platform::temporaryDirectory, platform::environmentVariable,
                                                  platform::directorySeparator()};
    return tempDirectory(platformSources);
}

std::string tempDirectory(const TempDirectorySources& sources) {
    std::string directory;
    if (sources.systemDirectory(directory)) return directory;
    directory = sources.environmentVariable("TEMP");
    if (directory.empty()) directory = sources.environmentVariable("TMP");
    if (directory.empty()) directory = ".";
    directory += sources.separator;
    return directory;
}

}  // namespace hostkit
