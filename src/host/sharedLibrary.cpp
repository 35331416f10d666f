// Linked into the shared library only, not into the static one: there the C interface is
// the only way in and no code runs after the exit-time code, so what the library holds
// can be freed once no C call uses it, and an unload leaves nothing behind.
#include "log/logStream.h"

namespace {

#if defined(__GNUC__)
__attribute__((constructor)) void releaseAtUnload() { hostkit::releaseAtExitWhenIdle(); }
#else
#error "the shared library needs a load-time constructor for this compiler"
#endif

}  // namespace
