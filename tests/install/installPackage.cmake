# Installs the build BUILD_DIR into an emptied PREFIX and checks what a packager gets:
# every file of INSTALLED, no two names differing only in letter case, only the public
# header, and, for each binary of STRIPPED, no debug sections but a link to the debug
# file installed beside it.
cmake_minimum_required(VERSION 3.21)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --config ${CONFIG}
  RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()
foreach(file IN LISTS INSTALLED)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "cmake --install put no ${file} into ${PREFIX}")
  endif()
endforeach()
# No two names that differ only in letter case: on a Windows file system one would
# overwrite the other.
file(GLOB_RECURSE tree LIST_DIRECTORIES true RELATIVE ${PREFIX} ${PREFIX}/*)
set(folded_names "")
foreach(path IN LISTS tree)
  string(TOLOWER "${path}" folded)
  if(folded IN_LIST folded_names)
    message(FATAL_ERROR "the install tree holds two names that differ only in letter case, one of them ${path}")
  endif()
  list(APPEND folded_names "${folded}")
endforeach()

# Only the public header: nothing of the library's own sources.
file(GLOB_RECURSE headers RELATIVE ${PREFIX}/include ${PREFIX}/include/*)
if(NOT headers STREQUAL "hostkit/hostkit.h")
  message(FATAL_ERROR "installed headers: ${headers}")
endif()

# The section names objdump -h lists, one per line of its table.
function(section_names file names_var)
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE table RESULT_VARIABLE dumped)
  if(NOT dumped EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -h ${file} failed (${dumped})")
  endif()
  string(REGEX MATCHALL "\n +[0-9]+ +[^ \n]+" rows "${table}")
  set(names "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE ".* " "" name "${row}")
    list(APPEND names ${name})
  endforeach()
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()

foreach(file IN LISTS STRIPPED)
  section_names(${PREFIX}/${file} sections)
  list(FILTER sections INCLUDE REGEX "^\\.debug|^\\.gnu_debuglink$")
  if(NOT sections STREQUAL ".gnu_debuglink")
    message(FATAL_ERROR "${file} should have no debug sections and a debug link, but has: ${sections}")
  endif()
  section_names(${PREFIX}/${file}.debug sections)
  if(NOT ".debug_info" IN_LIST sections)
    message(FATAL_ERROR "${file}.debug holds no .debug_info: ${sections}")
  endif()
endforeach()
