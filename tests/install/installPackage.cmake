# Installs the build BUILD_DIR into an emptied PREFIX and checks what a packager gets.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --config ${CONFIG}
  RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()
foreach(file
    include/hostkit/hostkit.h
    ${LIBDIR}/libhostkit.so
    ${LIBDIR}/cmake/hostkit/hostkitConfig.cmake
    ${LIBDIR}/cmake/hostkit/hostkitConfigVersion.cmake
    ${LIBDIR}/cmake/hostkit/hostkitTargets.cmake
    bin/hostkit
    ${MANDIR}/man1/hostkit.1)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "cmake --install put no ${file} into ${PREFIX}")
  endif()
endforeach()
# Only the public header: nothing of the library's own sources.
file(GLOB_RECURSE headers RELATIVE ${PREFIX}/include ${PREFIX}/include/*)
if(NOT headers STREQUAL "hostkit/hostkit.h")
  message(FATAL_ERROR "installed headers: ${headers}")
endif()
