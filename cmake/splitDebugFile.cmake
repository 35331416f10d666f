# cmake -DOBJCOPY=<objcopy> -DFILE=<installed binary> -P splitDebugFile.cmake
#
# Moves the debug sections of an installed binary into FILE.debug beside it and leaves
# the binary without them, with a link (name and checksum) by which a debugger finds
# the debug file again. Works for ELF and, with mingw-w64's objcopy, for PE files.
get_filename_component(directory "${FILE}" DIRECTORY)
get_filename_component(name "${FILE}" NAME)
foreach(step
    "--only-keep-debug;${name};${name}.debug"
    "--strip-unneeded;--add-gnu-debuglink=${name}.debug;${name}")
  execute_process(COMMAND "${OBJCOPY}" ${step} WORKING_DIRECTORY "${directory}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJCOPY} ${step} failed (${result})")
  endif()
endforeach()
message(STATUS "Stripped: ${FILE} (its debug sections are in ${name}.debug)")
