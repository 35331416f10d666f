// What only the POSIX log file does: the temporary directory is shared, so the file is
// never reached through a planted symbolic link and is private to its owner.
#include <gtest/gtest.h>

#include <string>

#include "logTestSupport.h"
#include "platform/platform.h"
#include "testEnvironment.h"

namespace hostkit::test {
namespace {

const std::string kChild = HOSTKIT_LOG_CHILD;
const std::string kHostChild = HOSTKIT_LOG_HOST_CHILD;

TEST(LogFilePosix, ASymbolicLinkAtTheFileNameIsNotFollowed) {
    const fs::path root = freshDirectory();
    for (const bool targetExists : {true, false}) {
        const fs::path temporary = root / (targetExists ? "toFile" : "dangling");
        const fs::path working = temporary / "work";
        const fs::path target = temporary / "target.txt";
        fs::create_directories(working);
        if (targetExists) writeBytes(target, "someone else's file\n");
        fs::create_symlink(target, temporary / "errors.txt");

        const ChildRun run = runChild(kChild, "reports", temporary, working);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "unable to open " + logPathIn(temporary));
        EXPECT_TRUE(fs::is_symlink(temporary / "errors.txt"));
        if (targetExists) {
            EXPECT_EQ(readBytes(target), "someone else's file\n");
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
    }
}

TEST(LogFilePosix, ANewFileIsReadableAndWritableByItsOwnerOnly) {
    const fs::path root = freshDirectory();
    fs::create_directory(root / "work");
    ASSERT_EQ(runChild(kChild, "reports", root, root / "work").status, 0);
    EXPECT_EQ(fs::status(root / "errors.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(LogFilePosix, TheTemporaryDirectoryIsTmpdirOrTmpEndingInOneSlash) {
    const struct {
        std::string tmpdir;
        std::string expected;
    } cases[] = {
        {"", "/tmp/"},
        {"/var/spool/x", "/var/spool/x/"},
        {"/var/spool/x/", "/var/spool/x/"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        useTemporaryDirectory(c.tmpdir);
        std::string directory;
        ASSERT_TRUE(platform::temporaryDirectory(directory));
        EXPECT_EQ(directory, c.expected) << "TMPDIR=" << c.tmpdir;
    }
}

// A folder's name is bytes here: the host gets them read as UTF-8, and the log file lies
// in exactly that folder.
TEST(LogFilePosix, TheWidePathReadsTheFolderNameAsUtf8) {
    const fs::path root = freshDirectory();
    fs::create_directory(root / "work");
    const struct {
        const char* what;
        std::string name;
        std::u16string units;
    } cases[] = {
        {"U+00E9 as UTF-8", "d\xC3\xA9", u"d\u00E9"},
        {"U+0418 U+0432 U+0430 U+043D as UTF-8", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", u"\u0418\u0432\u0430\u043D"},
        {"0xE9 alone is not UTF-8", "d\xE9", u"d\uFFFD"},
    };
    for (const auto& c : cases) {
        const fs::path temporary = root / c.name;
        fs::create_directory(temporary);
        const std::u16string expected = asciiUnits(root.string() + "/") + c.units + u"/errors.txt";
        for (const char* scenario : {"wide-path", "wide-path-of-the-live-log"}) {
            const ChildRun run = runChild(kHostChild, scenario, temporary, root / "work");
            ASSERT_EQ(run.status, 0) << c.what;
            EXPECT_TRUE(printsWidePath(run.output, expected)) << c.what << ", " << scenario;
        }
        EXPECT_TRUE(fs::exists(temporary / "errors.txt")) << c.what;
    }
}

}  // namespace
}  // namespace hostkit::test
