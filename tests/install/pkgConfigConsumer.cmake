# Builds the C consumer with the flags pkg-config gives for the installed hostkit.pc
# alone, and runs it against the installed library.
#   cmake -DPKG_CONFIG=... -DCC=... -DPC_DIR=... -DLIBRARY_DIR=... -DVERSION=...
#         -DSOURCE=consumer.c -DWORK_DIR=... -P pkgConfigConsumer.cmake
if(NOT PKG_CONFIG)
  message("pkg-config is absent: the pkg-config consumer test is skipped")
  return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(ask_pkg_config output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${PC_DIR} PKG_CONFIG_LIBDIR=${PC_DIR}
      ${PKG_CONFIG} ${ARGN} hostkit
    OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config ${ARGN} hostkit failed (${result})")
  endif()
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

ask_pkg_config(version --modversion)
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "hostkit.pc gives version ${version}, the build ${VERSION}")
endif()
ask_pkg_config(flags --cflags --libs)
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND ${CC} ${SOURCE} ${flags} -o ${WORK_DIR}/consumer RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "${CC} ${SOURCE} ${flags} failed (${compiled})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${LIBRARY_DIR} ${WORK_DIR}/consumer
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the consumer built with pkg-config's flags failed (${ran})")
endif()
