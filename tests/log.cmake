# The error log. Its units are tested in-process; the file tests start a small program
# that uses the log and ends, then read the file it left behind.
hostkit_add_test(logHeader_test logHeader_test.cpp)
hostkit_add_test(tempDirectory_test tempDirectory_test.cpp testEnvironment.cpp)
hostkit_add_test(logStreamExit_test logStreamExit_test.cpp logTestSupport.cpp testEnvironment.cpp)
hostkit_add_test(crLfWriter_test crLfWriter_test.cpp)

# logChild uses the log as the library's code does; logHostChild as a host does, through
# the shared library's C interface. Both live next to the tests that start them.
add_executable(logChild logChild.cpp testEnvironment.cpp)
target_link_libraries(logChild PRIVATE hostkit_core hostkit_warnings)
add_executable(logHostChild logHostChild.cpp testEnvironment.cpp)
target_link_libraries(logHostChild PRIVATE hostkit::hostkit hostkit_warnings)
set_target_properties(logChild logHostChild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
if(WIN32)
  add_custom_command(TARGET logHostChild POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:hostkit> $<TARGET_FILE_DIR:logHostChild>)
endif()

# The header's words in a catalogue of code page 1252, as the translator reads "en".
find_program(HOSTKIT_MSGFMT msgfmt REQUIRED)
find_program(HOSTKIT_MSGCONV msgconv REQUIRED)
set(log_catalog_dir ${CMAKE_CURRENT_BINARY_DIR}/logCatalog)
add_custom_command(OUTPUT ${log_catalog_dir}/en.mo
  COMMAND ${CMAKE_COMMAND} -E make_directory ${log_catalog_dir}
  COMMAND ${HOSTKIT_MSGCONV} --to-code=CP1252 -o ${log_catalog_dir}/en.po ${CMAKE_CURRENT_SOURCE_DIR}/logHeaderWords.po
  COMMAND ${HOSTKIT_MSGFMT} -o ${log_catalog_dir}/en.mo ${log_catalog_dir}/en.po
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/logHeaderWords.po
  VERBATIM)
add_custom_target(logCatalog DEPENDS ${log_catalog_dir}/en.mo)

set(log_file_tests logFile_test cApiLog_test)
if(NOT WIN32)
  list(APPEND log_file_tests logFilePosix_test)
else()
  list(APPEND log_file_tests logFileWindows_test)
endif()
set(cApiLog_test_slow CApiLog.ExitUnderLongReportsLeavesThemWholeAndTheEndMarkerOnItsOwnLine)
foreach(test IN LISTS log_file_tests)
  hostkit_add_test(${test} SLOW "${${test}_slow}" ${test}.cpp logTestSupport.cpp testEnvironment.cpp)
  target_compile_definitions(${test} PRIVATE
    HOSTKIT_LOG_CHILD="$<TARGET_FILE_NAME:logChild>"
    HOSTKIT_LOG_HOST_CHILD="$<TARGET_FILE_NAME:logHostChild>"
    HOSTKIT_LOG_CATALOG="logCatalog/en.mo")
  add_dependencies(${test} logChild logHostChild logCatalog)
endforeach()

if(NOT WIN32)
  # logPosixChild forks, cancels threads and meets a file size limit, as a POSIX host may.
  add_executable(logPosixChild logPosixChild.cpp testEnvironment.cpp)
  target_link_libraries(logPosixChild PRIVATE hostkit::hostkit hostkit_warnings)
  set_target_properties(logPosixChild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_compile_definitions(logFilePosix_test PRIVATE
    HOSTKIT_LOG_POSIX_CHILD="$<TARGET_FILE_NAME:logPosixChild>")
  add_dependencies(logFilePosix_test logPosixChild)
endif()

if(WIN32)
  # logWindowsChild holds and shares the log file as other Windows programs do.
  add_executable(logWindowsChild logWindowsChild.cpp testEnvironment.cpp)
  target_link_libraries(logWindowsChild PRIVATE hostkit_core hostkit_warnings)
  set_target_properties(logWindowsChild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_compile_definitions(logFileWindows_test PRIVATE
    HOSTKIT_LOG_WINDOWS_CHILD="$<TARGET_FILE_NAME:logWindowsChild>")
  add_dependencies(logFileWindows_test logWindowsChild)

  # logPluginHostChild is a host of plug-ins that each bring the library (a second copy as
  # hostkit2.dll), and a host that ends or kills threads in the middle of their reports.
  add_executable(logPluginHostChild logPluginHostChild.cpp testEnvironment.cpp)
  target_link_libraries(logPluginHostChild PRIVATE hostkit::hostkit hostkit_warnings)
  set_target_properties(logPluginHostChild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  add_custom_command(TARGET logPluginHostChild POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:hostkit> $<TARGET_FILE_DIR:logPluginHostChild>
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:hostkit>
      $<TARGET_FILE_DIR:logPluginHostChild>/hostkit2.dll)
  target_compile_definitions(logFileWindows_test PRIVATE
    HOSTKIT_LOG_PLUGIN_HOST_CHILD="$<TARGET_FILE_NAME:logPluginHostChild>")
  add_dependencies(logFileWindows_test logPluginHostChild)

  # The same log under a system code page without U+00E9: wine takes the code page from
  # the locale, made here from the system's locale sources (Debian's "locales") and
  # handed to wine by cmake/wine-run.sh.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(HOSTKIT_LOCALEDEF localedef REQUIRED)
    set(locale_dir ${CMAKE_CURRENT_BINARY_DIR}/locales)
    file(MAKE_DIRECTORY ${locale_dir})
    add_test(NAME wine_locale_ru_RU COMMAND ${HOSTKIT_LOCALEDEF} -i ru_RU -f UTF-8 ${locale_dir}/ru_RU.UTF-8)
    set_tests_properties(wine_locale_ru_RU PROPERTIES FIXTURES_SETUP wineRussianLocale LABELS slow)
    add_executable(logFileCodePage_test logFileCodePage_test.cpp logTestSupport.cpp testEnvironment.cpp)
    target_link_libraries(logFileCodePage_test PRIVATE hostkit_core hostkit_warnings hostkit_gtest)
    target_compile_definitions(logFileCodePage_test PRIVATE
      HOSTKIT_LOG_CHILD="$<TARGET_FILE_NAME:logChild>"
      HOSTKIT_LOG_HOST_CHILD="$<TARGET_FILE_NAME:logHostChild>")
    add_dependencies(logFileCodePage_test logChild logHostChild)
    # One test case: run whole, so that the environment reaches it.
    add_test(NAME LogFileCodePage.AFolderNameTheCodePageLacksIsNotTakenForAnother
      COMMAND logFileCodePage_test WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(LogFileCodePage.AFolderNameTheCodePageLacksIsNotTakenForAnother PROPERTIES
      ENVIRONMENT "HOSTKIT_WINE_LOCALE=ru_RU.UTF-8;LOCPATH=${locale_dir}"
      FIXTURES_REQUIRED "wine;wineRussianLocale")
  endif()
endif()
