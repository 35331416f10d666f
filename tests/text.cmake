hostkit_add_test(gstringUtil_test gstringUtil_test.cpp)
hostkit_add_test(platformThreads_test platformThreads_test.cpp)
hostkit_add_test(codePageAgreement_test codePageAgreement_test.cpp codePageSamples.h)
hostkit_add_test(cApiText_test cApiText_test.cpp)
# The pool of iconv converters is the POSIX backend's.
if(NOT WIN32)
  hostkit_add_test(iconvPool_test iconvPool_test.cpp)
  target_link_libraries(iconvPool_test PRIVATE ${CMAKE_DL_LIBS})
endif()

# The committed code-page tables against the Windows converters they were measured from:
# regenerated and compared byte for byte, and the engine that reads them compared with
# the converters themselves. Elsewhere, the library's conversions against the tables.
hostkit_add_test(codePageTables_test codePageTables_test.cpp codePageTableData.cpp)
target_link_libraries(codePageTables_test PRIVATE hostkit_code_page_tables)
if(WIN32)
  hostkit_add_test(tableEngineWindows_test tableEngineWindows_test.cpp codePageTableData.cpp)
  target_link_libraries(tableEngineWindows_test PRIVATE hostkit_code_page_tables)
  string(REPLACE ";" "|" hostkit_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  add_test(NAME codePageTables.regenerated
    COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${hostkit_emulator}" -DDUMP=$<TARGET_FILE:codepage-dump>
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/regeneratedCodePageTables
      -DCOMMITTED=${PROJECT_SOURCE_DIR}/src/platform/codePageTables
      -P ${CMAKE_CURRENT_SOURCE_DIR}/regenerateCodePageTables.cmake)
  set_tests_properties(codePageTables.regenerated PROPERTIES FIXTURES_REQUIRED "${HOSTKIT_TEST_FIXTURES}")
endif()
