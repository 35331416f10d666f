// The Windows backend's services other than the converters.
#if defined(_WIN32)

#include <io.h>

#include "platform/platform.h"

namespace hostkit::platform {

// _filelengthi64 rather than _filelength: the latter answers a long, which cuts a length
// of 2^32 bytes or more to its low 32 bits (a file of 2^32 + 29 bytes would read as 29).
std::int64_t fileLength(std::FILE* file) {
    return _filelengthi64(_fileno(file));  // -1 when it fails
}

}  // namespace hostkit::platform

#endif  // _WIN32
