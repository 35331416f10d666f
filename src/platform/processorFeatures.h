// What the processor offers beyond the target the library is built for (SSE2 on x86),
// asked once at run time.
#pragma once

namespace hostkit::platform {

#if defined(__SSE2__) && defined(__GNUC__)
// Whether byte shuffles (SSSE3) may be used.
inline bool hasByteShuffles() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return available;
}
#endif

}  // namespace hostkit::platform
