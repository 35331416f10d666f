/*
 * Checks how the log's directory is chosen and how its path reads as text and as UTF-16. The
 * fallback order runs on fakes that take no context argument, so they read the current row through
 * gCase. The next test instead sets the process's real environment through useTemporaryDirectory,
 * which does not restore it.
 */
#include "log/tempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "log/logStream.h"
#include "platform/platform.h"
#include "testEnvironment.h"

namespace hostkit {
namespace {

using platform::NativePath;

struct ChainCase {
    const char* what;
    bool systemAnswers;
    std::string system;
    std::string temp;  // "TEMP"
    std::string tmp;   // "TMP"
    std::string expected;
};

// Set to a row before each tempDirectory call, because both fakes dereference it unchecked. It
// points into the test's local array, hence the reset to null after the loop.
const ChainCase* gCase = nullptr;

bool fakeSystemDirectory(NativePath& directory) {
    if (gCase->systemAnswers) directory = nativePath(gCase->system.c_str());
    return gCase->systemAnswers;
}

// An empty value stands for a variable with nothing in it. A name other than the two expected
// fails the test.
NativePath fakeEnvironmentVariable(const char* name) {
    const std::string wanted = name;
    if (wanted == "TEMP") return nativePath(gCase->temp.c_str());
    if (wanted == "TMP") return nativePath(gCase->tmp.c_str());
    ADD_FAILURE() << "asked for " << wanted;
    return NativePath();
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
        EXPECT_EQ(tempDirectory(TempDirectorySources{fakeSystemDirectory, fakeEnvironmentVariable, s}),
                  nativePath(c.expected.c_str()))
            << c.what;
    }
    gCase = nullptr;
}

TEST(TempDirectory, ThePlatformDirectoryEndsInExactlyOneSeparator) {
    const std::string base = (std::filesystem::current_path() / "logRuns" / "platformTemporary").string();
    const std::string sep(1, platform::directorySeparator());
    // Both spellings must give the same path, so a separator is added only where one is lacking.
    // The TEMP fallback above adds one regardless.
    for (const std::string& given : {base, base + sep}) {
        test::useTemporaryDirectory(given);
        EXPECT_EQ(pathText(tempDirectory()), base + sep) << given;
        // asking for the path does not make the log
        EXPECT_EQ(errorLogPath(), base + sep + "errors.txt") << given;
    }
    EXPECT_FALSE(std::filesystem::exists(base + sep + "errors.txt"));
}

// A name of bytes is its own text and reads as UTF-8 for the host; a UTF-16 name is its
// own UTF-16 and narrows to code page 0 (1252 in the tests) for messages.
TEST(LogPathForms, BytesReadAsUtf8AndUtf16NarrowsToTheSystemCodePage) {
    const struct {
        const char* what;
        std::string bytes;
        // Holds UTF-16 units whatever the width of wchar_t, so U+1F600 is spelled as its pair:
        // 0xF600 above 0x10000 splits into 0x3D and 0x200, giving 0xD83D and 0xDE00.
        std::wstring utf16;
    } fromBytes[] = {
        {"ASCII", "/tmp/errors.txt", L"/tmp/errors.txt"},
        {"U+00E9 as UTF-8", "d\xC3\xA9", L"d\u00E9"},
        {"U+7530 U+4E2D as UTF-8", "\xE7\x94\xB0\xE4\xB8\xAD", L"\u7530\u4E2D"},
        {"a byte that is not UTF-8", "d\xE9/", L"d\uFFFD/"},
        // U+1F600 GRINNING FACE, a surrogate pair
        {"beyond U+FFFF", "\xF0\x9F\x98\x80", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}},
    };
    // The text form keeps even malformed bytes. In the UTF-16 form 0xE9 alone becomes U+FFFD, and
    // the slash after it survives.
    for (const auto& c : fromBytes) {
        EXPECT_EQ(pathText(c.bytes), c.bytes) << c.what;
        EXPECT_EQ(pathUtf16(c.bytes), c.utf16) << c.what;
    }

    const struct {
        const char* what;
        std::wstring utf16;
        std::string text;
    } fromUtf16[] = {
        {"U+00E9 is 0xE9 in 1252", L"Jos\u00E9\\", "Jos\xE9\\"},
        {"U+0418 U+0432 U+0430 U+043D are not in 1252", L"\u0418\u0432\u0430\u043D", "????"},
    };
    for (const auto& c : fromUtf16) {
        EXPECT_EQ(pathUtf16(c.utf16), c.utf16) << c.what;
        EXPECT_EQ(pathText(c.utf16), c.text) << c.what;
    }
}

}  // namespace
}  // namespace hostkit
