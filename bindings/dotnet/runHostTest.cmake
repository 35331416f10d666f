# The .NET host test: compiles the binding and its test program with mcs, runs it with
# mono against the freshly built library, then reads the error log the managed process
# left behind.
#   cmake -DMCS=... -DMONO=... -DSOURCES=a.cs;b.cs -DLIBRARY_DIR=... -DWORK_DIR=...
#         -P runHostTest.cmake
# WORK_DIR holds en.mo; it is the current directory and TMPDIR of the managed process.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/readLogFile.cmake)

if(NOT MCS OR NOT MONO)
  message("Mono is absent (mcs and mono are needed): the .NET host test is skipped")
  return()
endif()

file(REMOVE ${WORK_DIR}/errors.txt)
execute_process(COMMAND ${MCS} -nologo -warnaserror -unsafe -target:exe -out:${WORK_DIR}/LibraryTest.exe ${SOURCES}
  RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "mcs failed (${compiled})")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LIBRARY_DIR} TMPDIR=${WORK_DIR}
    ${MONO} --debug ${WORK_DIR}/LibraryTest.exe
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE ran
  OUTPUT_VARIABLE output)
message("${output}")
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the managed test program failed (${ran})")
endif()

# After the managed process has exited: the header (its words translated by en.mo),
# both reports and the end marker, every line ended by CR LF.
set(log ${WORK_DIR}/errors.txt)
if(NOT EXISTS ${log})
  message(FATAL_ERROR "no error log at ${log}")
endif()
hostkit_read_log_file(${log} text crlf)
if(NOT crlf)
  message(FATAL_ERROR "a line of the log does not end in CR LF:\n${text}")
endif()
set(time "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]")
if(NOT text MATCHES "^Started:[0-9][0-9]/[0-9][0-9]/[0-9][0-9] at ${time}\n")
  message(FATAL_ERROR "the log does not start with the translated header line:\n${text}")
endif()
if(NOT text MATCHES "\nreport from the managed host\n")
  message(FATAL_ERROR "the log lacks the first report:\n${text}")
endif()
file(READ ${log} hex HEX)
# "caf" 0xE9 CR LF "-eof-" CR LF
if(NOT hex MATCHES "636166e90d0a2d656f662d0d0a$")
  message(FATAL_ERROR "the log does not end with the second report in code page 1252 and -eof-:\n${text}")
endif()
