# Builds the layer probes, all in one build that keeps going past failures, and checks
# each one's outcome: a probe that "fails" must stop at its include for want of the
# header (not for any other error), one that "builds" must compile without an error.
#
#   cmake -DBUILD_DIR=dir -DPROBE_DIR=dir -DPROBES=target|header|fails|builds,... -P this file
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" probes "${PROBES}")
set(targets "")
foreach(probe IN LISTS probes)
  string(REGEX REPLACE "\\|.*" "" target "${probe}")
  list(APPEND targets ${target})
endforeach()
# -k 0: the build goes on past a failing probe. A failing probe has no object, so it is
# compiled again each time; one that builds is rebuilt whenever its header changes.
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_DIR}" --target ${targets} -- -k 0
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(mismatches "")
foreach(probe IN LISTS probes)
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 target)
  list(GET fields 1 header)
  list(GET fields 2 outcome)
  string(REGEX REPLACE "([.+])" "\\\\\\1" header_pattern "${header}")
  file(GLOB object "${PROBE_DIR}/CMakeFiles/${target}.dir/layerProbes/${target}.cpp.o*")
  if(outcome STREQUAL "fails")
    # GCC: "h: No such file or directory"; clang: "'h' file not found"
    if(NOT output MATCHES "${target}\\.cpp:1:[0-9]+: fatal error: '?${header_pattern}'?(: No such file| file not found)")
      string(APPEND mismatches "\n  ${target}: not stopped for want of ${header}")
    endif()
  elseif(output MATCHES "${target}\\.cpp:[0-9]+:[0-9]+: (fatal )?error"
         OR NOT object)
    string(APPEND mismatches "\n  ${target}: ${header} does not compile")
  endif()
endforeach()
if(mismatches)
  message(FATAL_ERROR "layer includes not as the order allows:${mismatches}\n${output}")
endif()
message(STATUS "every probe as the layers' order allows")
