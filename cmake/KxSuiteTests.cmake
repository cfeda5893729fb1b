# Run after a test program is built (see kx_add_test): lists its tests and writes one CTest test
# per test suite, which runs the whole suite in one process.
#   cmake -DPROGRAM=<program> -DWORKING_DIRECTORY=<folder> -DOUTPUT=<file>
#         [-DOCCUPIES=<more properties, space-separated>] -P KxSuiteTests.cmake
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# A suite's line starts in the first column and ends its name with a dot ("Suite." or, for a
# parameterised one, "Instance/Suite.  # TypeParam = ..."); its tests' lines are indented.
string(REPLACE "\n" ";" lines "${listing}")
set(tests "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    # The disabled tests run too, as they do one test per process.
    string(APPEND tests
      "add_test([=[${suite}]=] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==]"
      " --gtest_also_run_disabled_tests)\n"
      "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] ENVIRONMENT QT_QPA_PLATFORM=offscreen"
      " TIMEOUT 1200 ${OCCUPIES})\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${tests}")
