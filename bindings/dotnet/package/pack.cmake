# dotnet pack of the binding with the native libraries the release workflows tested:
# HostKit.<version>.nupkg and .snupkg in OUTPUT (and HostKit.Extensions' beside them).
# Each of WIN_X86, WIN_X64 and LINUX_X64 is the library as its release tree's install test
# installed it. That tree must have run its tests after the install, and every test of the
# tree must have passed at its latest run (a test that failed and passed when run again
# counts as passed; one that never ran does not): build once, test, then pack.
# Reproducible: the same sources and libraries give the same bytes, the time stamps
# inside being the commit's time.
#   cmake -DDOTNET=... -DPROJECT=HostKit.Net.csproj -DSOURCE_DIR=... -DARTIFACTS=... -DOUTPUT=...
#         -DWIN_X86=... -DWIN_X64=... -DLINUX_X64=... [-DEXTENSIONS=HostKit.Extensions.csproj]
#         [-DREPOSITORY_URL=...] [-DSAME_AS=<folder>] [-DTESTED=OFF] -P pack.cmake
# With SAME_AS, the packages must come out byte for byte as those in that folder. With
# TESTED=OFF the libraries are taken as they are, from anywhere: for a package that is
# only compared with one packed from tested libraries.
cmake_minimum_required(VERSION 3.21)
include(${SOURCE_DIR}/cmake/testOutcomes.cmake)

foreach(library IN ITEMS WIN_X86 WIN_X64 LINUX_X64)
  set(file ${${library}})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: run the release workflows (release, windows-x86-release, "
      "windows-x64-release) before the package")
  endif()
  if(DEFINED TESTED AND NOT TESTED)
    continue()
  endif()
  # <tree>/tests/install/prefix/<bin or lib>/<file>
  string(REGEX REPLACE "/tests/install/prefix/[^/]+/[^/]+$" "" tree ${file})
  set(tests_ran ${tree}/Testing/Temporary/LastTest.log)
  if(NOT EXISTS ${tests_ran} OR ${file} IS_NEWER_THAN ${tests_ran})
    message(FATAL_ERROR "${file} was installed after the last test run of ${tree}: test it before packing it")
  endif()
  hostkit_require_tests_passed(${tree} "not packing ${file}")
endforeach()

# The commit's time for the entries of the packages (SOURCE_DATE_EPOCH outside git).
set(timestamp "$ENV{SOURCE_DATE_EPOCH}")
execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE logged ERROR_QUIET)
if(logged EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
  set(timestamp ${commit_time})
endif()
set(deterministic_timestamp "")
if(timestamp)
  set(deterministic_timestamp -p:DeterministicTimestamp=${timestamp})
endif()

set(repository "")
if(REPOSITORY_URL)
  set(repository -p:RepositoryUrl=${REPOSITORY_URL} -p:PackageProjectUrl=${REPOSITORY_URL})
endif()

file(REMOVE_RECURSE ${ARTIFACTS} ${OUTPUT})
execute_process(
  COMMAND ${DOTNET} pack ${PROJECT} --configuration Release --nologo
    --artifacts-path ${ARTIFACTS} --output ${OUTPUT}
    -p:ContinuousIntegrationBuild=true ${deterministic_timestamp} ${repository}
    -p:HostKitNativeWinX86=${WIN_X86} -p:HostKitNativeWinX64=${WIN_X64} -p:HostKitNativeLinuxX64=${LINUX_X64}
  RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "dotnet pack ${PROJECT} failed (${packed})")
endif()
# HostKit.Extensions, which depends on the package above by its version.
if(EXTENSIONS)
  execute_process(
    COMMAND ${DOTNET} pack ${EXTENSIONS} --configuration Release --nologo
      --artifacts-path ${ARTIFACTS} --output ${OUTPUT}
      -p:ContinuousIntegrationBuild=true ${deterministic_timestamp} ${repository}
      -p:HostKitNativeWinX86=${WIN_X86} -p:HostKitNativeWinX64=${WIN_X64} -p:HostKitNativeLinuxX64=${LINUX_X64}
    RESULT_VARIABLE packed)
  if(NOT packed EQUAL 0)
    message(FATAL_ERROR "dotnet pack ${EXTENSIONS} failed (${packed})")
  endif()
endif()

if(SAME_AS)
  file(GLOB made RELATIVE ${OUTPUT} ${OUTPUT}/*.nupkg ${OUTPUT}/*.snupkg)
  foreach(package IN LISTS made)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/${package} ${SAME_AS}/${package}
      RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      message(FATAL_ERROR "a second pack gave another ${package} than ${SAME_AS}")
    endif()
  endforeach()
  if(NOT made)
    message(FATAL_ERROR "dotnet pack made no package in ${OUTPUT}")
  endif()
  message(STATUS "packed again: ${made}, byte for byte as in ${SAME_AS}")
endif()
