# Run by CTest before the tests (through the test folder's TEST_INCLUDE_FILES):
# lists the cases of one GoogleTest program and writes a CTest file that runs
# each test suite as one process, and each case of an isolated suite as one
# process of its own. A program starts in a fraction of a second but thousands
# of starts add up to most of the tests' time; a suite shares its fixtures'
# set-up, so it is also the natural unit for order faults to show up in.
#
# Input variables: TEST_TARGET, TEST_EXECUTABLE, CTEST_FILE, ISOLATED_SUITES
# (a list), LAUNCHED_SUITES (a list of suites that only their launcher runs), TEST_PROPERTIES (a list of extra property names and values),
# CASE_TIMEOUT (seconds one case may take), SUITE_TIMEOUT (seconds one suite
# may take at least).

function(kavor_write_suite_tests)
  execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    TIMEOUT 120
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${output}${errors}")
  endif()

  # Cases of a parameterised test carry their parameter after '#'; brackets
  # and semicolons would upset CMake's lists, and no case name holds them.
  string(REGEX REPLACE "[][;]" "_" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites)
  set(suite)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line STREQUAL "")
      continue()
    elseif(line MATCHES "^  +(.+)$")
      list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite})
    endif()
  endforeach()

  set(script "")
  set(total 0)
  foreach(suite IN LISTS suites)
    list(LENGTH cases_${suite} count)
    math(EXPR total "${total} + ${count}")
    # list(FIND), not IN_LIST: CTest reads this file under its old policies.
    list(FIND ISOLATED_SUITES "${suite}" isolated)
    list(FIND LAUNCHED_SUITES "${suite}" launched)
    if(launched GREATER -1)
      continue()
    elseif(isolated GREATER -1)
      foreach(case IN LISTS cases_${suite})
        kavor_add_suite_test("${TEST_TARGET}.${suite}.${case}" "${suite}.${case}" 1 ${CASE_TIMEOUT})
      endforeach()
    else()
      math(EXPR timeout "${CASE_TIMEOUT} * ${count} / 2")
      if(timeout LESS SUITE_TIMEOUT)
        set(timeout ${SUITE_TIMEOUT})
      endif()
      kavor_add_suite_test("${TEST_TARGET}.${suite}" "${suite}.*" ${count} ${timeout})
    endif()
  endforeach()
  if(total EQUAL 0)
    string(APPEND script "add_test([==[${TEST_TARGET}_HAS_NO_CASES]==] ${TEST_TARGET}_HAS_NO_CASES)\n")
  endif()
  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()

# One CTest test for the COUNT cases FILTER selects, ended after TIMEOUT
# seconds: a suite's time limit grows with its number of cases. Its cost (the
# number of cases) makes CTest start the longest suites first, so that a
# parallel run does not end on one of them.
# A test whose cases were all skipped exits 77 (tests/support/TestMain.cpp)
# and is reported skipped; one skipped case among others is seen in the output.
macro(kavor_add_suite_test name filter count timeout)
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${timeout} COST ${count} SKIP_RETURN_CODE 77")
  foreach(property IN LISTS TEST_PROPERTIES)
    string(APPEND script " [==[${property}]==]")
  endforeach()
  string(APPEND script ")\n")
endmacro()

kavor_write_suite_tests()
