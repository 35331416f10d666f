# Runs the command after "--" and checks what it did:
#   cmake -DEXPECT_EXIT=N [-DEXPECT_STDOUT=regex] [-DEXPECT_STDERR=regex]
#         [-DREJECT_OUTPUT=regex] [-DWORKING_DIRECTORY=dir] [-DEXPECT_LOG=regex]
#         [-DINPUT_FILE=file]
#         -P runTool.cmake -- COMMAND ARG...
# Line ends are compared as "\n" on every platform. EXPECT_LOG is matched against the
# file named by the last line of standard output (the log's path), read after the
# command has exited; every line of it must end in "\r\n", which the regex sees as "\n".
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/readLogFile.cmake)

set(command)
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(seen_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_separator TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "runTool.cmake: no command after --")
endif()
if(NOT DEFINED WORKING_DIRECTORY)
  set(WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

set(input)
if(DEFINED INPUT_FILE)
  set(input INPUT_FILE ${INPUT_FILE})  # standard input; otherwise the caller's
endif()
execute_process(COMMAND ${command}
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  ${input}
  RESULT_VARIABLE exit_code
  OUTPUT_VARIABLE stdout
  ERROR_VARIABLE stderr)
string(REPLACE "\r\n" "\n" stdout "${stdout}")
string(REPLACE "\r\n" "\n" stderr "${stderr}")

set(failures)
if(NOT exit_code STREQUAL EXPECT_EXIT)
  list(APPEND failures "exit status ${exit_code}, expected ${EXPECT_EXIT}")
endif()
if(DEFINED EXPECT_STDOUT AND NOT stdout MATCHES "${EXPECT_STDOUT}")
  list(APPEND failures "standard output does not match: ${EXPECT_STDOUT}")
endif()
if(DEFINED EXPECT_STDERR AND NOT stderr MATCHES "${EXPECT_STDERR}")
  list(APPEND failures "standard error does not match: ${EXPECT_STDERR}")
endif()
if(DEFINED REJECT_OUTPUT AND "${stdout}${stderr}" MATCHES "${REJECT_OUTPUT}")
  list(APPEND failures "the output matches what it must not: ${REJECT_OUTPUT}")
endif()
if(DEFINED EXPECT_LOG)
  string(REGEX MATCH "[^\n]+\n?$" log_path "${stdout}")
  string(STRIP "${log_path}" log_path)
  if(DEFINED LOG_PATH_COMMAND)
    # The command shows the path as its platform writes it (wine: C:\...); ask for ours.
    execute_process(COMMAND ${LOG_PATH_COMMAND} "${log_path}" OUTPUT_VARIABLE log_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT EXISTS "${log_path}")
    list(APPEND failures "no log file at \"${log_path}\"")
  else()
    hostkit_read_log_file("${log_path}" log crlf)
    if(NOT log MATCHES "${EXPECT_LOG}")
      list(APPEND failures "the log does not match: ${EXPECT_LOG}\nlog: ${log}")
    endif()
    if(NOT crlf)
      list(APPEND failures "a line of the log does not end in CR LF")
    endif()
  endif()
endif()

if(failures)
  string(REPLACE ";" "\n  " failures "${failures}")
  message(FATAL_ERROR "${command}\n  ${failures}\n--- standard output:\n${stdout}--- standard error:\n${stderr}")
endif()
