# cmake -DOBJCOPY=<objcopy> -DOBJDUMP=<objdump> -DFILE=<installed binary> [-DSOURCE_DIR=<tree>]
#       -P splitDebugFile.cmake
#
# Moves the debug sections of an installed binary into FILE.debug beside it and leaves
# the binary without them, with a link (name and checksum) by which a debugger finds
# the debug file again. Works for ELF and, with mingw-w64's objcopy, for PE files.
# An install over an earlier one may leave a binary in place that is stripped already:
# its debug file beside it is the one to keep.
#
# objcopy writes a PE file's time stamp anew, the current time unless SOURCE_DATE_EPOCH
# says otherwise, and the debug link's checksum covers the debug file's: both are given
# SOURCE_DATE_EPOCH when it is set, else the time of SOURCE_DIR's commit, else 0, so that
# one commit installs the same bytes at every build.
execute_process(COMMAND "${OBJDUMP}" -h "${FILE}" OUTPUT_VARIABLE sections RESULT_VARIABLE dumped)
if(NOT dumped EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -h ${FILE} failed (${dumped})")
endif()
if(NOT sections MATCHES " \\.debug_info ")
  message(STATUS "Up-to-date, stripped: ${FILE}")
  return()
endif()

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
  set(epoch 0)
  if(SOURCE_DIR)
    execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE logged ERROR_QUIET)
    if(logged EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
      set(epoch ${commit_time})
    endif()
  endif()
endif()

get_filename_component(directory "${FILE}" DIRECTORY)
get_filename_component(name "${FILE}" NAME)
foreach(step
    "--only-keep-debug;${name};${name}.debug"
    "--strip-unneeded;--add-gnu-debuglink=${name}.debug;${name}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=${epoch} "${OBJCOPY}" ${step}
    WORKING_DIRECTORY "${directory}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJCOPY} ${step} failed (${result})")
  endif()
endforeach()
# objcopy writes its output anew, with a mode of its own choosing: the binary keeps the
# mode an install gives it, the debug file is data.
file(CHMOD "${FILE}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
file(CHMOD "${FILE}.debug" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Stripped: ${FILE} (its debug sections are in ${name}.debug)")
