# cmake -DHEADER=<hostkit.h> -DOUTPUT=<hostkit.def> -DLIBRARY_NAME=hostkit.dll -P writeDefFile.cmake
#
# Writes the module-definition file of hostkit.dll from the functions the header marks
# with HOSTKIT_API, for MSVC users to make an import library of their own
# ("lib /def:hostkit.def /machine:x86"). The names are undecorated, as the DLL exports
# them; on 32-bit Windows they are __cdecl, so lib adds the leading underscore itself.
include(${CMAKE_CURRENT_LIST_DIR}/headerExports.cmake)
hostkit_header_exports("${HEADER}" names)
set(text "LIBRARY ${LIBRARY_NAME}\nEXPORTS\n")
foreach(name IN LISTS names)
  string(APPEND text "    ${name}\n")
endforeach()
# Rewritten only when it changes, so that what depends on it is not rebuilt for nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${text}" @ONLY)
