# cmake --install: the C header, the shared library (on Windows the DLL and its import
# library), the command-line tool and the CMake package that find_package(hostkit)
# reads.
include(CMakePackageConfigHelpers)

set(HOSTKIT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/hostkit)

install(TARGETS hostkit EXPORT hostkitTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/hostkit/hostkit.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/hostkit)
install(TARGETS hostkit-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT hostkitTargets
  NAMESPACE hostkit::
  FILE hostkitTargets.cmake
  DESTINATION ${HOSTKIT_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/hostkitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/hostkitConfig.cmake
  INSTALL_DESTINATION ${HOSTKIT_PACKAGE_DIR})
# Until 1.0 a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/hostkitConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/hostkitConfig.cmake ${PROJECT_BINARY_DIR}/hostkitConfigVersion.cmake
  DESTINATION ${HOSTKIT_PACKAGE_DIR})
