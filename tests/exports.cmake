# The shared library exports exactly the functions hostkit.h declares, on every platform.
add_test(NAME hostkit_exports_only_the_c_interface
  COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:hostkit> -DHEADER=${PROJECT_SOURCE_DIR}/include/hostkit/hostkit.h
          -DOBJDUMP=${CMAKE_OBJDUMP} -P ${PROJECT_SOURCE_DIR}/cmake/checkExports.cmake)

if(WIN32)
  # What ships for Windows needs nothing but the system's DLLs: the runtimes are static.
  foreach(target hostkit hostkit-cli)
    add_test(NAME ${target}_imports_only_system_dlls
      COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:${target}> -DOBJDUMP=${CMAKE_OBJDUMP}
              -P ${PROJECT_SOURCE_DIR}/cmake/checkImports.cmake)
  endforeach()

  find_program(HOSTKIT_STRINGS strings REQUIRED)
  add_test(NAME hostkit_dll_version_resource
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:hostkit> -DSTRINGS=${HOSTKIT_STRINGS}
            -DVERSION=${PROJECT_VERSION} "-DDESCRIPTION=${PROJECT_DESCRIPTION}" "-DCOPYRIGHT=${HOSTKIT_COPYRIGHT}"
            -P ${PROJECT_SOURCE_DIR}/cmake/checkVersionResource.cmake)

  # hostkit.def as an MSVC user takes it: an import library made from the .def alone
  # (dlltool here, as "lib /def:" there) links the C consumer, which then runs against
  # the DLL. A function the .def lacked, or a name it spelt other than the DLL does,
  # fails the link or the load.
  set(def_import ${CMAKE_CURRENT_BINARY_DIR}/defImport)
  add_custom_command(OUTPUT ${def_import}/hostkit_from_def.lib
    COMMAND ${CMAKE_COMMAND} -E make_directory ${def_import}
    COMMAND ${CMAKE_DLLTOOL} -d ${HOSTKIT_DEF_FILE} -l ${def_import}/hostkit_from_def.lib
    DEPENDS ${HOSTKIT_DEF_FILE} hostkit_def
    COMMENT "Making an import library from hostkit.def"
    VERBATIM)
  add_custom_target(hostkit_def_import DEPENDS ${def_import}/hostkit_from_def.lib)
  add_executable(defConsumer ${CMAKE_CURRENT_SOURCE_DIR}/install/consumer/consumer.c)
  target_include_directories(defConsumer PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(defConsumer PRIVATE ${def_import}/hostkit_from_def.lib hostkit_warnings)
  add_dependencies(defConsumer hostkit_def_import hostkit)
  set_target_properties(defConsumer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${def_import})
  # The DLL beside the program, where Windows looks first.
  add_custom_command(TARGET defConsumer POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:hostkit> ${def_import}
    VERBATIM)
  add_test(NAME hostkit_def_makes_an_import_library COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:defConsumer>)
  set_tests_properties(hostkit_def_makes_an_import_library PROPERTIES FIXTURES_REQUIRED "${HOSTKIT_TEST_FIXTURES}")
endif()

if(HOSTKIT_GLIBC_BASELINE)
  # It loads on glibc 2.28 (RHEL 8, Debian 11, Ubuntu 20.04) and needs no system libstdc++.
  add_test(NAME hostkit_needs_glibc_2_28_at_most
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:hostkit> -DOBJDUMP=${CMAKE_OBJDUMP}
            -P ${PROJECT_SOURCE_DIR}/cmake/checkSymbolVersions.cmake)
endif()
