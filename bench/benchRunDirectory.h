// A directory of this benchmark run for the error log and the anchors' files: made on
// first use, named as TMPDIR so the log goes there, and removed at exit.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace hostkit::bench {

inline const std::filesystem::path& runDirectory() {
    static const std::filesystem::path directory = [] {
        char name[] = "/tmp/hostkit-bench-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        setenv("TMPDIR", name, 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(runDirectory(), ignored);
        });
        return std::filesystem::path(name);
    }();
    return directory;
}

}  // namespace hostkit::bench
