// A host that loads plug-ins loads and unloads the library again and again. Each cycle
// must give back everything the library took: its memory, the handles or descriptors
// it opened, and (on Windows) the thread-local storage slots, of which a process has
// only 1,088; the runtime linked into the DLL used to keep one a load, until a load
// failed. And each unload still ends that cycle's log with the end marker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "logTestSupport.h"

namespace hostkit::test {
namespace {

const std::string kChild = HOSTKIT_UNLOAD_HOST_CHILD;
const std::string kCatalog = HOSTKIT_LOG_CATALOG;
constexpr long kCycles = HOSTKIT_UNLOAD_CYCLES;

// What the process may have grown by over all the cycles, whatever their number: room
// for the heap's and the system's own noise, far below one leak of a few dozen bytes a
// cycle.
constexpr long long kMemoryBound = 256 * 1024;

// The child's "NAME BEFORE AFTER" lines.
std::map<std::string, std::pair<long long, long long>> measures(const std::string& output) {
    std::map<std::string, std::pair<long long, long long>> found;
    for (const std::string& line : outputLines(output)) {
        std::istringstream fields(line);
        std::string name;
        long long before = 0;
        long long after = 0;
        if (fields >> name >> before >> after) found[name] = {before, after};
    }
    return found;
}

TEST(Unload, ManyLoadsAndUnloadsLeaveStorageSlotsHandlesAndMemoryAsTheyWere) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer takes over the exit functions a library registers and runs them
    // when the process ends, after the library is gone, not at dlclose.
    GTEST_SKIP() << "ThreadSanitizer does not run a library's exit functions at dlclose";
#endif
    const fs::path temporary = freshDirectory();
    const fs::path working = temporary / "working";
    fs::create_directories(working);
    fs::copy_file(kCatalog, working / "en.mo");

    const ChildRun run = runChild(kChild, std::to_string(kCycles), temporary, working);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("cycles " + std::to_string(kCycles)), std::string::npos) << run.output;
    const auto found = measures(run.output);
    for (const char* name : {"tls", "handles", "memory"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(found.count(name), 1U) << run.output;
    }
    // -1: not measured on this platform (thread-local storage slots are Windows').
    const auto& tls = found.at("tls");
    if (tls.first != -1) {
        EXPECT_EQ(tls.second, tls.first) << "free thread-local storage slots";
    }
    const auto& handles = found.at("handles");
    EXPECT_EQ(handles.second, handles.first) << "open handles";
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine and shadows each load's new
    // addresses, so the resident set grows there whatever the library does; its leak
    // check at the child's exit (a failing status) finds what an unload leaves instead.
    const auto& memory = found.at("memory");
    EXPECT_LE(memory.second - memory.first, kMemoryBound) << "memory, from " << memory.first;
#endif

    // The child checked each cycle's log; the last one is left behind.
    const std::string bytes = readBytes(temporary / "errors.txt");
    const std::string tail = "\r\n-eof-\r\n";
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    EXPECT_NE(bytes.rfind("\r\ncycle "), std::string::npos);
}

}  // namespace
}  // namespace hostkit::test
