# The shared library exports exactly the functions hostkit.h declares, on every platform.
add_test(NAME hostkit_exports_only_the_c_interface
  COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:hostkit> -DHEADER=${PROJECT_SOURCE_DIR}/include/hostkit/hostkit.h
          -DOBJDUMP=${CMAKE_OBJDUMP} -P ${PROJECT_SOURCE_DIR}/cmake/checkExports.cmake)
