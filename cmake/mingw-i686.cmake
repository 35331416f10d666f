# 32-bit Windows with mingw-w64's posix thread model (the win32 model of GCC 12 has
# no std::thread or std::mutex). Test executables run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No runtime DLLs to ship or to find under wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run under wine: quietly, without offering to install its own add-ons, in a prefix
# of this build's own (nothing else using wine on the machine shares its server or its
# state), and with a fixed locale, because under wine the system ANSI code page follows
# the locale and the tests take code page 0 to be 1252, as it is on POSIX.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix" LC_ALL=C.UTF-8 sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
