// What only a POSIX system can put at a catalogue's name: a FIFO, which an ordinary open
// for reading waits on until a writer comes. The selection must neither hang nor read it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "hostkit/hostkit.h"
#include "localisation/messageCatalog.h"

namespace hostkit {
namespace {

namespace fs = std::filesystem;

// Runs body in a child process that a timer ends after a while; answers the child's exit
// status, or -1 when it did not end by itself (it hung and the timer killed it).
template <typename Body>
int statusOfChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(CatalogFilePosix, AFifoNamedLikeTheCatalogueIsACatalogueThatCannotBeRead) {
    const fs::path directory = fs::current_path() / "fifoCatalogue";
    fs::remove_all(directory);
    fs::create_directories(directory);
    ASSERT_EQ(mkfifo((directory / "en.mo").c_str(), 0600), 0);

    EXPECT_EQ(statusOfChild([&] {
                  std::uint32_t count = 7;
                  return readWholeFile((directory / "en.mo").c_str(), count) == nullptr && count == 0 ? 0 : 1;
              }),
              0);
    // The host's first use selects "en" in the current directory: the key comes back.
    EXPECT_EQ(statusOfChild([&] {
                  fs::current_path(directory);
                  hostkit_entry* entry = hostkit_entry_get();
                  std::uint16_t out[8] = {};
                  const std::size_t length = hostkit_translate(entry, "a|Open", out, 8);
                  return length == 4 && out[0] == 'O' && out[3] == 'n' ? 0 : 1;
              }),
              0);
    EXPECT_EQ(fs::status(directory / "en.mo").type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace hostkit
