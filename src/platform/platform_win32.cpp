// The Windows backend's services other than the converters.
#if defined(_WIN32)

#include <io.h>

#include "platform/platform.h"

namespace hostkit::platform {

std::int64_t fileLength(std::FILE* file) {
    return _filelength(_fileno(file));  // -1 when it fails
}

}  // namespace hostkit::platform

#endif  // _WIN32
