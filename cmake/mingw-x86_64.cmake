# 64-bit Windows (mingw-common.cmake has the rest). WINEARCH makes the tests' prefix a
# 64-bit one, where wine runs the 64-bit programs with its 64-bit loader.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(hostkit_mingw_triple x86_64-w64-mingw32)
set(hostkit_wine_environment WINEARCH=win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
