# What the two Windows toolchains share: mingw-w64 with the posix thread model (the win32
# model of GCC 12 has no std::thread or std::mutex), the static runtime, and tests under
# wine. The toolchain file that includes this sets CMAKE_SYSTEM_PROCESSOR, the compilers'
# triple (hostkit_mingw_triple) and what wine needs beyond the common environment
# (hostkit_wine_environment).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${hostkit_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${hostkit_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${hostkit_mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${hostkit_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No runtime DLLs to ship or to find under wine. The linker writes no time of its own
# into the PE header or the export table (0 instead), so that one commit links the same
# bytes at any time; the install's strip puts the commit's time in the header.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# Tests run under wine: quietly, without offering to install its own add-ons, in a prefix
# of this build's own (nothing else using wine on the machine shares its server or its
# state), and with a fixed locale, because under wine the system ANSI code page follows
# the locale and the tests take code page 0 to be 1252, as it is on POSIX.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" ${hostkit_wine_environment}
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix" LC_ALL=C.UTF-8 sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
