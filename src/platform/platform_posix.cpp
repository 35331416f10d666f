// The POSIX backend's services other than the converters.
#if !defined(_WIN32)

#include <sys/stat.h>

#include "platform/platform.h"

namespace hostkit::platform {

std::int64_t fileLength(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || status.st_size < 0) return -1;
    return static_cast<std::int64_t>(status.st_size);
}

}  // namespace hostkit::platform

#endif  // !_WIN32
