# cmake -DBINARY=<dll or exe> -DOBJDUMP=<objdump> -P checkImports.cmake
#
# Fails unless the Windows binary imports from the operating system's own DLLs alone:
# the C and C++ runtimes and the thread library are linked in statically, so nothing
# else has to ship beside hostkit.dll or be found on the user's machine.
set(system_dlls kernel32.dll msvcrt.dll user32.dll advapi32.dll ntdll.dll)

execute_process(COMMAND "${OBJDUMP}" -p "${BINARY}" OUTPUT_VARIABLE dump RESULT_VARIABLE dumped)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${BINARY} failed (${dumped})")
endif()
string(REGEX MATCHALL "\tDLL Name: [^\n]+" lines "${dump}")
set(imported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "\tDLL Name: " "" name "${line}")
  string(TOLOWER "${name}" name)
  list(APPEND imported "${name}")
endforeach()
if(NOT imported)
  message(FATAL_ERROR "${BINARY} imports no DLL at all: objdump's listing was not understood")
endif()
set(foreign ${imported})
list(REMOVE_ITEM foreign ${system_dlls})
if(foreign)
  message(FATAL_ERROR "${BINARY} imports ${foreign}, which are not system DLLs (all imports: ${imported})")
endif()
message(STATUS "${BINARY} imports only system DLLs: ${imported}")
