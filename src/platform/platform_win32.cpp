// The Windows backend's services other than the converters.
#if defined(_WIN32)

#include "platform/platform.h"

namespace hostkit::platform {

}  // namespace hostkit::platform

#endif  // _WIN32
