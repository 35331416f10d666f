# 64-bit Windows (mingw-common.cmake has the rest). WINEARCH makes the tests' prefix a
# 64-bit one. The programs run on wine's 64-bit loader itself where it is found: the
# `wine` command starts a 64-bit program from its 32-bit loader through a second process,
# which is slower and, under load, now and then fails to start the program at all.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(hostkit_mingw_triple x86_64-w64-mingw32)
find_program(HOSTKIT_WINE64_LOADER wine64 PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine)
if(HOSTKIT_WINE64_LOADER)
  set(hostkit_wine_environment WINEARCH=win64 HOSTKIT_WINE_LOADER=${HOSTKIT_WINE64_LOADER}
      WINELOADER=${HOSTKIT_WINE64_LOADER})
else()
  set(hostkit_wine_environment WINEARCH=win64)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
