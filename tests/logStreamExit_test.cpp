// destroyErrorLog holds to its own rule when it cannot have the creation lock within its
// bound: the list of retired logs, which that lock guards, is left as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "log/logStream.h"
#include "log/logStreamTestSeams.h"
#include "logTestSupport.h"
#include "testEnvironment.h"

namespace hostkit::test {
namespace {

// Kept reachable: the closed log stays off the list and is never freed, by design.
LogStream* gClosedWithoutTheLock = nullptr;

TEST(DestroyErrorLog, WithoutTheCreationLockLeavesTheRetiredLogsAlone) {
    const fs::path temporary = freshDirectory();
    useTemporaryDirectory(temporary.string());
    gClosedWithoutTheLock = errorLog();
    *gClosedWithoutTheLock << "a report" << endLine;
    const std::size_t before = retiredLogCountForTesting();

    std::atomic<bool> held{false};
    std::atomic<bool> letGo{false};
    std::thread holder([&] {
        const std::lock_guard<platform::Lock> lock(logCreationLockForTesting());
        held = true;
        while (!letGo) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    destroyErrorLog();  // gives up on the lock after its bound
    letGo = true;
    holder.join();

    EXPECT_EQ(retiredLogCountForTesting(), before);
    const std::string bytes = readBytes(logPathIn(temporary));
    EXPECT_EQ(bytes.substr(bytes.size() - 17), "a report\r\n-eof-\r\n");  // closed all the same
}

}  // namespace
}  // namespace hostkit::test
