# cmake -DLIBRARY=<shared library> -DHEADER=<hostkit.h> -DOBJDUMP=<objdump> -P checkExports.cmake
#
# Fails unless the shared library exports exactly the functions the header marks with
# HOSTKIT_API: nothing of the C++ inside, not even the standard library's, leaves it.
# Reads a PE export table or an ELF dynamic symbol table, whichever objdump finds.
file(READ "${HEADER}" header)
string(REGEX MATCHALL "HOSTKIT_API[^;(]*HOSTKIT_CALL[ \t\r\n]+[A-Za-z_0-9]+" declarations "${header}")
set(expected "")
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE ".*[ \t\r\n]" "" name "${declaration}")
  list(APPEND expected "${name}")
endforeach()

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
if(NOT expected)
  message(FATAL_ERROR "no HOSTKIT_API function found in ${HEADER}")
endif()
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports\n  ${exported}\nbut ${HEADER} declares\n  ${expected}")
endif()
message(STATUS "${LIBRARY} exports exactly ${expected}")
