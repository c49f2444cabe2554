# Run after a test program is linked: lists its tests and writes one CTest test per suite, each
# running that suite's tests in one process. A process per test cost far more in start-up
# (sanitizer set-up, load-time work of a large program) than the tests themselves.
# Arguments: PROGRAM, PREFIX, CTEST_FILE, LABELS, ENVIRONMENT (both ';'-separated, '|' for ';').
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${status})")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  # Suite lines stand at the start of the line ("Suite." or "Prefix/Suite.  # TypeParam = ...").
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
string(REPLACE "|" ";" labels "${LABELS}")
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
set(out "")
foreach(suite IN LISTS suites)
  set(name "${PREFIX}/${suite}")
  string(APPEND out "add_test([=[${name}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n")
  string(APPEND out "set_tests_properties([=[${name}]=] PROPERTIES LABELS [=[${labels}]=] ENVIRONMENT [=[${environment}]=])\n")
endforeach()
if(NOT suites)
  string(APPEND out "message(WARNING [=[${PROGRAM} lists no tests]=])\n")
endif()
file(WRITE "${CTEST_FILE}" "${out}")
