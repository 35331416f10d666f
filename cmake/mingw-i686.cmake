# 32-bit Windows, the primary target (mingw-common.cmake has the rest). SSE2, which
# every processor that runs a supported Windows has, is not the i686 compiler's default:
# without it the vectorised text kernels fall back to their portable paths.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_FLAGS_INIT "-msse2")
set(CMAKE_CXX_FLAGS_INIT "-msse2")
set(hostkit_mingw_triple i686-w64-mingw32)
set(hostkit_wine_environment)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
