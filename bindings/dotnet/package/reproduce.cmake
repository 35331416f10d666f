# The package's native files and the package itself come out the same when their commit
# is built again: each release preset's library is built in a new tree of its own and
# installed, and must be byte for byte the library its release tree tested; the package
# packed from those libraries must be byte for byte the one in FEED.
#   cmake -DSOURCE_DIR=... -DWORK=... -DFEED=... -DPACK_COMMAND=<pack.cmake's command, ;-list>
#         -DLIBRARIES=<preset>=<tested file>;... -P reproduce.cmake
# PACK_COMMAND is run with -DWIN_X86, -DWIN_X64 and -DLINUX_X64 naming the new libraries.
cmake_minimum_required(VERSION 3.21)

file(REMOVE_RECURSE ${WORK})
set(pack_libraries "")
foreach(pair IN LISTS LIBRARIES)
  string(REGEX MATCH "^[^=]+" preset "${pair}")
  string(REGEX REPLACE "^[^=]+=" "" tested "${pair}")
  set(tree ${WORK}/${preset})
  foreach(step
      "${CMAKE_COMMAND};--preset;${preset};-B;${tree};-DHOSTKIT_BUILD_TESTS=OFF;-DHOSTKIT_BUILD_EXAMPLES=OFF"
      "${CMAKE_COMMAND};--build;${tree};--target;hostkit"
      "${CMAKE_COMMAND};--install;${tree};--component;library;--prefix;${tree}/prefix")
    execute_process(COMMAND ${step} WORKING_DIRECTORY ${SOURCE_DIR}
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${step} failed (${result}):\n${output}")
    endif()
  endforeach()
  # <prefix>/bin/hostkit.dll, <prefix>/lib/libhostkit.so
  get_filename_component(name ${tested} NAME)
  get_filename_component(folder ${tested} DIRECTORY)
  get_filename_component(folder ${folder} NAME)
  set(rebuilt ${tree}/prefix/${folder}/${name})
  file(SHA256 ${tested} tested_hash)
  file(SHA256 ${rebuilt} rebuilt_hash)
  if(NOT tested_hash STREQUAL rebuilt_hash)
    message(FATAL_ERROR "${preset}: the library built again (${rebuilt}, ${rebuilt_hash}) is not the "
      "tested one (${tested}, ${tested_hash})")
  endif()
  message(STATUS "${preset}: built again, byte for byte the tested library (${tested_hash})")
  if(preset MATCHES "x86")
    list(APPEND pack_libraries -DWIN_X86=${rebuilt})
  elseif(preset MATCHES "x64")
    list(APPEND pack_libraries -DWIN_X64=${rebuilt})
  else()
    list(APPEND pack_libraries -DLINUX_X64=${rebuilt})
  endif()
endforeach()

# (The binding is built in the artifacts folder of the first pack: the path of its
# symbols, which the assembly names, is the same.)
execute_process(COMMAND ${PACK_COMMAND} ${pack_libraries} -DTESTED=OFF -DOUTPUT=${WORK}/feed -DSAME_AS=${FEED}
  -P ${CMAKE_CURRENT_LIST_DIR}/pack.cmake RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "the package packed from the libraries built again differs from ${FEED}")
endif()
