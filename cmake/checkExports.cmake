# cmake -DLIBRARY=<shared library> -DHEADER=<hostkit.h> -DOBJDUMP=<objdump> -P checkExports.cmake
#
# Fails unless the shared library exports exactly the functions the header marks with
# HOSTKIT_API: nothing of the C++ inside, not even the standard library's, leaves it.
# Reads a PE export table or an ELF dynamic symbol table, whichever objdump finds.
include(${CMAKE_CURRENT_LIST_DIR}/headerExports.cmake)
hostkit_header_exports("${HEADER}" expected)

execute_process(COMMAND "${OBJDUMP}" -p -T "${LIBRARY}" OUTPUT_VARIABLE dump ERROR_VARIABLE ignored)
set(exported "")
# PE: the lines of the "[Ordinal/Name Pointer] Table", "\t[   0] name".
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(\t\\[[ 0-9]+\\] [^\n]+\n)*" table "${dump}")
string(REGEX MATCHALL "\t\\[[ 0-9]+\\] [^\n]+" entries "${table}")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\] " "" name "${entry}")
  list(APPEND exported "${name}")
endforeach()
# ELF: the dynamic symbols defined in a section (not *UND*), code and data alike,
# "address flags section<tab>size version name".
string(REGEX MATCHALL "\n[0-9a-f]+ [^\n]*\t[0-9a-f]+ [^\n]+" symbols "${dump}")
foreach(symbol IN LISTS symbols)
  if(symbol MATCHES "\\*UND\\*")
    continue()
  endif()
  string(REGEX REPLACE ".*[ \t]" "" name "${symbol}")
  list(APPEND exported "${name}")
endforeach()

list(SORT expected)
list(SORT exported)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports\n  ${exported}\nbut ${HEADER} declares\n  ${expected}")
endif()
message(STATUS "${LIBRARY} exports exactly ${expected}")
