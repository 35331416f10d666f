# Makes every ctest run of this tree first fold the run before into the tree's record of
# each test's latest outcome (testOutcomes.cmake), which the package's guard reads.
set(hostkit_record_script ${PROJECT_BINARY_DIR}/recordTestOutcomes.cmake)
file(CONFIGURE OUTPUT ${hostkit_record_script} CONTENT [=[
include("@CMAKE_CURRENT_LIST_DIR@/testOutcomes.cmake")
hostkit_record_test_outcomes("@PROJECT_BINARY_DIR@")
]=] @ONLY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${hostkit_record_script})
