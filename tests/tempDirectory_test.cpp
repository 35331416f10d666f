#include "log/tempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "log/logStream.h"
#include "platform/platform.h"
#include "testEnvironment.h"

namespace hostkit {
namespace {

struct ChainCase {
    const char* what;
    bool systemAnswers;
    std::string system;
    std::string temp;  // "TEMP"
    std::string tmp;   // "TMP"
    std::string expected;
};

const ChainCase* gCase = nullptr;

bool fakeSystemDirectory(std::string& directory) {
    if (gCase->systemAnswers) directory = gCase->system;
    return gCase->systemAnswers;
}

std::string fakeEnvironmentVariable(const char* name) {
    const std::string wanted = name;
    if (wanted == "TEMP") return gCase->temp;
    if (wanted == "TMP") return gCase->tmp;
    ADD_FAILURE() << "asked for " << wanted;
    return std::string();
}

TEST(TempDirectory, FallsBackFromThePlatformToTempToTmpToTheCurrentDirectory) {
    const char s = platform::directorySeparator();
    const std::string sep(1, s);
    const ChainCase cases[] = {
        {"the platform's answer, unchanged", true, "sys" + sep, "temp", "tmp", "sys" + sep},
        {"TEMP, one separator added", false, "", "temp", "tmp", "temp" + sep},
        {"TEMP ending in a separator, one more", false, "", "temp" + sep, "", "temp" + sep + sep},
        {"TMP when TEMP is empty", false, "", "", "tmp", "tmp" + sep},
        {"the current directory", false, "", "", "", "." + sep},
    };
    for (const ChainCase& c : cases) {
        gCase = &c;
        EXPECT_EQ(tempDirectory(TempDirectorySources{fakeSystemDirectory, fakeEnvironmentVariable, s}), c.expected)
            << c.what;
    }
    gCase = nullptr;
}

TEST(TempDirectory, ThePlatformDirectoryEndsInExactlyOneSeparator) {
    const std::string base = (std::filesystem::current_path() / "logRuns" / "platformTemporary").string();
    const std::string sep(1, platform::directorySeparator());
    for (const std::string& given : {base, base + sep}) {
        test::useTemporaryDirectory(given);
        EXPECT_EQ(tempDirectory(), base + sep) << given;
        // asking for the path does not make the log
        EXPECT_EQ(errorLogPath(), base + sep + "errors.txt") << given;
    }
    EXPECT_FALSE(std::filesystem::exists(base + sep + "errors.txt"));
}

}  // namespace
}  // namespace hostkit
