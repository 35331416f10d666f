# The package's guard judges a build tree by each test's latest outcome: a toy tree whose
# tests fail, are run again and pass, fail in one run and are not run in the next, or
# have never run.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -P testOutcomes_test.cmake
include(${SOURCE_DIR}/cmake/testOutcomes.cmake)

# Run again with TREE, this script is the guard itself.
if(DEFINED TREE)
  hostkit_require_tests_passed(${TREE} "not packing")
  return()
endif()


set(source ${WORK_DIR}/source)
set(tree ${WORK_DIR}/tree)
set(flag ${WORK_DIR}/b-passes)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${source})

function(write_project)
  file(WRITE ${source}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(toy NONE)
enable_testing()
include(${SOURCE_DIR}/cmake/recordTestOutcomes.cmake)
add_test(NAME a COMMAND ${CMAKE_COMMAND} -E echo \"Test Failed.\")
add_test(NAME b COMMAND ${CMAKE_COMMAND} -E cat ${flag})
${ARGN}
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${tree} OUTPUT_QUIET RESULT_VARIABLE configured)
  if(NOT configured EQUAL 0)
    message(FATAL_ERROR "the toy tree does not configure")
  endif()
endfunction()

function(run_tests)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${tree} ${ARGN} OUTPUT_QUIET ERROR_QUIET)
endfunction()

# expect(WHAT PATTERN): the guard refuses with a message matching PATTERN, or accepts when
# PATTERN is "accepted".
function(expect what pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DTREE=${tree}
    -P ${CMAKE_CURRENT_LIST_FILE} guard
    RESULT_VARIABLE judged OUTPUT_VARIABLE said ERROR_VARIABLE said)
  string(REGEX REPLACE "[ \n]+" " " said "${said}")  # as one line, however CMake wrapped it
  if(pattern STREQUAL "accepted")
    if(NOT judged EQUAL 0)
      message(SEND_ERROR "${what}: refused: ${said}")
    endif()
  elseif(judged EQUAL 0 OR NOT said MATCHES "${pattern}")
    message(SEND_ERROR "${what}: ${judged}, not refused with \"${pattern}\": ${said}")
  endif()
endfunction()

write_project()
run_tests()
expect("b failed" "failed at their latest run \\(b\\)")

file(WRITE ${flag} "")
run_tests(--rerun-failed)
expect("b failed, then passed when run again" "accepted")

file(REMOVE ${flag})
run_tests(-R "^b$")
run_tests(-R "^a$")
expect("b failed in one run and was left out of the next" "failed at their latest run \\(b\\)")

file(WRITE ${flag} "")
run_tests(-N)
run_tests(-R "^b$")
expect("b passed after a listing" "accepted")

write_project("add_test(NAME c COMMAND ${WORK_DIR}/missing-program)")
expect("c never ran" "1 tests of .* have never run there, c among them")
run_tests(-R "^c$")
expect("c's program is missing" "failed at their latest run \\(c\\)")
