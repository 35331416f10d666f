# 32-bit Windows, the primary target (mingw-common.cmake has the rest).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(hostkit_mingw_triple i686-w64-mingw32)
set(hostkit_wine_environment)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
