# The library under load and faults: threads meeting on everything it shares, and a log
# whose writer is killed.
hostkit_add_test_in(concurrency_test ${HOSTKIT_LOCALISATION_DIR}/concurrency
  concurrency_test.cpp catalogTestSupport.cpp logTestSupport.cpp testEnvironment.cpp)

# SIGKILL is POSIX: the durability of the log is tested on Linux.
if(NOT WIN32)
  add_executable(logFloodChild logFloodChild.cpp testEnvironment.cpp)
  target_link_libraries(logFloodChild PRIVATE hostkit_core hostkit_warnings)
  set_target_properties(logFloodChild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  hostkit_add_test(logDurability_test logDurability_test.cpp logTestSupport.cpp testEnvironment.cpp)
  target_compile_definitions(logDurability_test PRIVATE HOSTKIT_LOG_FLOOD_CHILD="$<TARGET_FILE_NAME:logFloodChild>")
  add_dependencies(logDurability_test logFloodChild)
endif()

# Signal dispositions are POSIX: the library changes none, and SIGXFSZ is the host's.
if(NOT WIN32)
  hostkit_add_test(signalDispositions_test signalDispositions_test.cpp testEnvironment.cpp)
endif()

# exit() under threads that log and translate, on every platform.
add_executable(exitRaceChild exitRaceChild.cpp testEnvironment.cpp)
target_link_libraries(exitRaceChild PRIVATE hostkit_core hostkit_warnings)
set_target_properties(exitRaceChild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
hostkit_add_test(exitRace_test SLOW "*" exitRace_test.cpp logTestSupport.cpp testEnvironment.cpp)
# A child that hangs at exit is ended by timeout where there is one (POSIX); under wine a
# hang runs into the test's own time limit.
if(WIN32)
  set(exit_race_time_limit "")
else()
  set(exit_race_time_limit "timeout 60")
endif()
target_compile_definitions(exitRace_test PRIVATE
  HOSTKIT_EXIT_RACE_CHILD="$<TARGET_FILE_NAME:exitRaceChild>"
  HOSTKIT_LOG_CATALOG="logCatalog/en.mo"
  HOSTKIT_TIME_LIMIT="${exit_race_time_limit}")
add_dependencies(exitRace_test exitRaceChild logCatalog)

# A host that converts with iconv at exit and unloads the library: dlopen is POSIX.
if(NOT WIN32)
  add_executable(exitConversionChild exitConversionChild.cpp testEnvironment.cpp)
  target_link_libraries(exitConversionChild PRIVATE hostkit_warnings ${CMAKE_DL_LIBS})
  target_include_directories(exitConversionChild PRIVATE ${PROJECT_SOURCE_DIR}/include)
  set_target_properties(exitConversionChild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  hostkit_add_test(exitConversion_test SLOW "*" exitConversion_test.cpp logTestSupport.cpp testEnvironment.cpp)
  target_compile_definitions(exitConversion_test PRIVATE
    HOSTKIT_EXIT_CONVERSION_CHILD="$<TARGET_FILE_NAME:exitConversionChild>"
    HOSTKIT_SHARED_LIBRARY="$<TARGET_FILE:hostkit>")
  add_dependencies(exitConversion_test exitConversionChild hostkit)
endif()

# A host that loads and unloads the shared library many times, as one that loads plug-ins
# does. Under wine a cycle takes about 10 ms, on Linux about 1 ms: fewer cycles there.
add_executable(unloadHostChild unloadHostChild.cpp testEnvironment.cpp)
target_link_libraries(unloadHostChild PRIVATE hostkit_warnings ${CMAKE_DL_LIBS})
set_target_properties(unloadHostChild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
if(WIN32)
  target_link_libraries(unloadHostChild PRIVATE psapi)
  # Loaded by name from the child's own directory, where it is copied.
  target_compile_definitions(unloadHostChild PRIVATE HOSTKIT_SHARED_LIBRARY="$<TARGET_FILE_NAME:hostkit>")
  add_custom_command(TARGET unloadHostChild POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:hostkit> $<TARGET_FILE_DIR:unloadHostChild>)
  set(unload_cycles 1000)
else()
  target_compile_definitions(unloadHostChild PRIVATE HOSTKIT_SHARED_LIBRARY="$<TARGET_FILE:hostkit>")
  set(unload_cycles 10000)
endif()
add_dependencies(unloadHostChild hostkit)
hostkit_add_test(unload_test SLOW "*" unload_test.cpp logTestSupport.cpp testEnvironment.cpp)
target_compile_definitions(unload_test PRIVATE
  HOSTKIT_UNLOAD_HOST_CHILD="$<TARGET_FILE_NAME:unloadHostChild>"
  HOSTKIT_LOG_CATALOG="logCatalog/en.mo"
  HOSTKIT_UNLOAD_CYCLES=${unload_cycles})
add_dependencies(unload_test unloadHostChild logCatalog)
