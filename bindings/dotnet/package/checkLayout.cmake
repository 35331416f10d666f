# The package as unzip lists it: exactly ENTRIES, a nuspec with this build's version,
# and in each runtime folder the native library of that platform, without debug
# sections (a DLL for the other processor would fail to load only on a user's machine).
#   cmake -DUNZIP=... -DPACKAGE=HostKit.<v>.nupkg -DENTRIES=a;b -DVERSION=... -DOBJDUMP=...
#         -DWORK_DIR=... -P checkLayout.cmake
execute_process(COMMAND ${UNZIP} -Z1 ${PACKAGE} OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "unzip -Z1 ${PACKAGE} failed (${listed})")
endif()
string(REPLACE "\n" ";" entries "${listing}")
# The packaging convention's own parts, which nuget adds to every package.
list(FILTER entries EXCLUDE REGEX "^(_rels/|package/services/|\\[Content_Types\\]\\.xml$)|^$")
list(SORT entries)
set(expected ${ENTRIES})
list(SORT expected)
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "${PACKAGE} holds\n  ${entries}\nexpected\n  ${expected}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${UNZIP} -q ${PACKAGE} -d ${WORK_DIR} RESULT_VARIABLE extracted)
if(NOT extracted EQUAL 0)
  message(FATAL_ERROR "unzip ${PACKAGE} failed (${extracted})")
endif()
file(READ ${WORK_DIR}/HostKit.nuspec nuspec)
if(NOT nuspec MATCHES "<version>${VERSION}</version>")
  message(FATAL_ERROR "the nuspec does not give version ${VERSION}:\n${nuspec}")
endif()

foreach(pair "win-x86/native/hostkit.dll=pei-i386" "win-x64/native/hostkit.dll=pei-x86-64"
             "linux-x64/native/libhostkit.so=elf64-x86-64")
  string(REGEX REPLACE "=.*" "" file "${pair}")
  string(REGEX REPLACE ".*=" "" format "${pair}")
  execute_process(COMMAND ${OBJDUMP} -h ${WORK_DIR}/runtimes/${file} OUTPUT_VARIABLE dump RESULT_VARIABLE dumped)
  if(NOT dumped EQUAL 0 OR NOT dump MATCHES "file format ${format}\n")
    message(FATAL_ERROR "runtimes/${file} is not ${format}:\n${dump}")
  endif()
  if(dump MATCHES " \\.debug_")
    message(FATAL_ERROR "runtimes/${file} has debug sections:\n${dump}")
  endif()
endforeach()
message(STATUS "${PACKAGE}: ${entries}")
