#include "testEnvironment.h"

#include <cstdlib>
#include <deque>

namespace hostkit::test {

void useTemporaryDirectory(const std::string& directory) {
    // Some runtimes keep the very text handed to putenv: it must live as long as the
    // process, and a deque never moves what it holds.
    static auto* settings = new std::deque<std::string>;
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
        settings->push_back(std::string(name) + "=" + directory);
        putenv(&settings->back()[0]);
    }
}

void useTemporaryDirectoryArgument(const std::string& argument) {
    if (argument != kInheritedTemporaryDirectory) useTemporaryDirectory(argument);
}

}  // namespace hostkit::test
