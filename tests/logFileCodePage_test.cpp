// The log under a system code page that lacks a character of the temporary folder's name:
// ctest runs this under wine with a Russian locale, whose code page 1251 has no U+00E9.
// Narrowed, "Jos\u00E9" becomes "Jose", another folder; the log must not land there.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "logTestSupport.h"
#include "testEnvironment.h"

namespace hostkit::test {
namespace {

const std::string kChild = HOSTKIT_LOG_CHILD;
const std::string kHostChild = HOSTKIT_LOG_HOST_CHILD;

TEST(LogFileCodePage, AFolderNameTheCodePageLacksIsNotTakenForAnother) {
    ASSERT_EQ(GetACP(), 1251U) << "the test needs wine's Russian locale";
    const fs::path root = freshDirectory();
    fs::create_directory(root / "work");
    const fs::path exact = root / L"Jos\u00E9";
    const fs::path lookalike = root / "Jose";
    fs::create_directory(exact);
    fs::create_directory(lookalike);
    const std::string someoneElses = "the log of another user\r\n";
    writeBytes(lookalike / "errors.txt", someoneElses);
    for (const wchar_t* name : {L"TMP", L"TEMP"}) ASSERT_EQ(_wputenv_s(name, exact.c_str()), 0);

    const ChildRun run = runChild(kChild, "reports", kInheritedTemporaryDirectory, root / "work");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    const std::string bytes = readBytes(exact / "errors.txt");
    std::size_t offset = 0;
    ASSERT_TRUE(consumeHeader(bytes, offset, run, false));
    EXPECT_EQ(bytes.substr(offset, 12), "plain text\r\n");
    EXPECT_EQ(readBytes(lookalike / "errors.txt"), someoneElses);

    // The host gets the exact name; the narrow path, for messages only, is the lossy one.
    const ChildRun host = runChild(kHostChild, "wide-path", kInheritedTemporaryDirectory, root / "work");
    ASSERT_EQ(host.status, 0);
    const std::wstring wide = (exact / L"errors.txt").native();
    EXPECT_TRUE(printsWidePath(host.output, std::u16string(wide.begin(), wide.end())));
    const ChildRun narrow = runChild(kHostChild, "path", kInheritedTemporaryDirectory, root / "work");
    ASSERT_EQ(narrow.status, 0);
    EXPECT_NE(narrow.output.find("Jos"), std::string::npos) << narrow.output;
    EXPECT_EQ(narrow.output.find("Jos\xE9"), std::string::npos) << narrow.output;
}

}  // namespace
}  // namespace hostkit::test
