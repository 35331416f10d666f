// Code page 54936 (GB18030), which no table covers, goes through iconv, whose descriptors
// the library keeps between conversions. Keeping them must not tie a conversion to the
// life of a thread or keep the library loaded: a host converts from its exit functions,
// before and after the library's own, and unloads the library, which then writes its end
// marker and is gone.
// Under AddressSanitizer a descriptor store torn down too early is a use after free.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "logTestSupport.h"

namespace hostkit::test {
namespace {

const std::string kChild = HOSTKIT_EXIT_CONVERSION_CHILD;
const std::string kLibrary = HOSTKIT_SHARED_LIBRARY;

struct ConversionRun {
    int status;
    std::string output;
};

ConversionRun runConversionChild(const std::string& mode, const fs::path& temporary,
                                 const std::string& environment = "") {
    const fs::path output = temporary / (mode + ".stdout");
    const std::string command = environment + " \"" + (fs::current_path() / kChild).string() + "\" " + mode + " \"" +
                                kLibrary + "\" \"" + temporary.string() + "\" > \"" + output.string() + "\"";
    const int status = std::system(command.c_str());
    return {status, readBytes(output)};
}

TEST(ExitConversion, AnIconvConversionWorksFromExitFunctionsOnEitherSideOfTheLibrarys) {
    const fs::path temporary = freshDirectory();
    for (const char* mode : {"after", "before"}) {
        SCOPED_TRACE(mode);
        const ConversionRun run = runConversionChild(mode, temporary);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "converted at exit\n");
    }
}

TEST(ExitConversion, TheLibraryUnloadsAndWritesItsEndMarker) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer takes over the exit functions a library registers and runs them
    // when the process ends, after the library is gone, not at dlclose.
    GTEST_SKIP() << "ThreadSanitizer does not run a library's exit functions at dlclose";
#endif
    const fs::path temporary = freshDirectory();
    // The library keeps its process-wide objects for anyone still using them, so they
    // are not freed when it unloads: no leak check here.
    const ConversionRun run = runConversionChild("unload", temporary, "ASAN_OPTIONS=detect_leaks=0");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "unloaded\n");
    const std::string bytes = readBytes(temporary / "errors.txt");
    const std::string tail = "before the unload\r\n-eof-\r\n";
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

}  // namespace
}  // namespace hostkit::test
