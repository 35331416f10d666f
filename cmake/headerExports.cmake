# hostkit_header_exports(HEADER NAMES_VAR): the names of the functions that HEADER marks
# with HOSTKIT_API, in the order it declares them. The export test and the .def file for
# MSVC import libraries both take the interface from here, so neither drifts from it.
function(hostkit_header_exports header names_var)
  file(READ "${header}" text)
  string(REGEX MATCHALL "HOSTKIT_API[^;(]*HOSTKIT_CALL[ \t\r\n]+[A-Za-z_0-9]+" declarations "${text}")
  set(names "")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE ".*[ \t\r\n]" "" name "${declaration}")
    list(APPEND names "${name}")
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "no HOSTKIT_API function found in ${header}")
  endif()
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()
