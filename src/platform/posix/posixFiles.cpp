// Native files, identities and the process start on POSIX: names are bytes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/nativeFiles.h"
#include "platform/processStart.h"

namespace hostkit::platform {

namespace {

std::optional<FileIdentity> identityOfStatus(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

NativePath nativePathOfName(const std::string& name) { return name; }

std::string nameOfNativePath(const NativePath& path) { return path; }

bool narrowPathOf(const NativePath& path, std::string& narrow) {
    narrow = path;
    return true;
}

std::FILE* openNativeFile(const NativePath& path, bool forWriting) {
    return std::fopen(path.c_str(), forWriting ? "wb" : "rb");
}

std::FILE* openRegularNativeFileForReading(const NativePath& path) { return openRegularFileForReading(path.c_str()); }

std::optional<FileIdentity> identityOfOpenFile(std::FILE* file) {
    struct stat status {};
    if (file == nullptr || ::fstat(::fileno(file), &status) != 0) return std::nullopt;
    return identityOfStatus(status);
}

std::optional<FileIdentity> identityOfPath(const NativePath& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return identityOfStatus(status);
}

bool openMissingStandardStreams() {
    bool opened = true;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one: the lower ones are open by now.
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0) {
            opened = false;
        } else if (null != descriptor) {
            ::dup2(null, descriptor);
            ::close(null);
        }
    }
    return opened;
}

// The descriptors are reopened in place: stdin and stdout read and write them.
std::FILE* standardInput() { return stdin; }
std::FILE* standardOutput() { return stdout; }

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    if (argc < 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace hostkit::platform
