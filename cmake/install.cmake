# cmake --install: the C header, the shared library (on Windows the DLL, its import
# library and hostkit.def for MSVC), the command-line tool, the CMake package that
# find_package(hostkit) reads, hostkit.pc for pkg-config, and the license.
include(CMakePackageConfigHelpers)

set(HOSTKIT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/hostkit)

# The shared library is the component "library" (what the NuGet package takes); the rest
# has no component of its own.
install(TARGETS hostkit EXPORT hostkitTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/hostkit/hostkit.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/hostkit)
install(TARGETS hostkit-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Release installs: the binaries leave their debug sections in a file beside them.
if(HOSTKIT_SPLIT_DEBUG)
  if(WIN32)
    set(library_dir ${CMAKE_INSTALL_BINDIR})
  else()
    set(library_dir ${CMAKE_INSTALL_LIBDIR})
  endif()
  set(library_binary "${library_dir}/$<TARGET_FILE_NAME:hostkit>")
  set(tool_binary "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:hostkit-cli>")
  foreach(binary IN ITEMS library tool)
    set(component Unspecified)
    if(binary STREQUAL "library")
      set(component library)
    endif()
    install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" -DOBJCOPY=${CMAKE_OBJCOPY} -DOBJDUMP=${CMAKE_OBJDUMP}
        \"-DFILE=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${${binary}_binary}\" -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
        -P \"${CMAKE_CURRENT_LIST_DIR}/splitDebugFile.cmake\"
        COMMAND_ERROR_IS_FATAL ANY)" COMPONENT ${component})
  endforeach()
endif()

# hostkit.def, written from the header at build time, so that it lists every function of
# the interface and nothing else: "lib /def:hostkit.def /machine:x86" (or /machine:x64)
# makes an MSVC import library of it.
if(WIN32)
  set(HOSTKIT_DEF_FILE ${PROJECT_BINARY_DIR}/hostkit.def)
  set(header ${PROJECT_SOURCE_DIR}/include/hostkit/hostkit.h)
  add_custom_command(OUTPUT ${HOSTKIT_DEF_FILE}
    COMMAND ${CMAKE_COMMAND} -DHEADER=${header} -DOUTPUT=${HOSTKIT_DEF_FILE} -DLIBRARY_NAME=$<TARGET_FILE_NAME:hostkit>
      -P ${CMAKE_CURRENT_LIST_DIR}/writeDefFile.cmake
    DEPENDS ${header} ${CMAKE_CURRENT_LIST_DIR}/writeDefFile.cmake ${CMAKE_CURRENT_LIST_DIR}/headerExports.cmake
    COMMENT "Writing hostkit.def from hostkit.h"
    VERBATIM)
  add_custom_target(hostkit_def ALL DEPENDS ${HOSTKIT_DEF_FILE})
  install(FILES ${HOSTKIT_DEF_FILE} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# hostkit.pc finds the tree it lies in from its own place, wherever the install went: the
# way up from its folder, worked out on the relative install paths alone.
set(HOSTKIT_PC_PREFIX_FROM_PCFILEDIR .)
cmake_path(RELATIVE_PATH HOSTKIT_PC_PREFIX_FROM_PCFILEDIR BASE_DIRECTORY ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
cmake_path(NORMAL_PATH HOSTKIT_PC_PREFIX_FROM_PCFILEDIR)
string(REGEX REPLACE "/$" "" HOSTKIT_PC_PREFIX_FROM_PCFILEDIR "${HOSTKIT_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/hostkit.pc.in ${PROJECT_BINARY_DIR}/hostkit.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/hostkit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(EXPORT hostkitTargets
  NAMESPACE hostkit::
  FILE hostkitTargets.cmake
  DESTINATION ${HOSTKIT_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/hostkitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/hostkitConfig.cmake
  INSTALL_DESTINATION ${HOSTKIT_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/hostkitConfigVersion.cmake
  COMPATIBILITY ${HOSTKIT_PACKAGE_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/hostkitConfig.cmake ${PROJECT_BINARY_DIR}/hostkitConfigVersion.cmake
  DESTINATION ${HOSTKIT_PACKAGE_DIR})
