# add_native_test(name SOURCES ... LIBS ...): a GoogleTest program of the portable code.
# add_wine_test(name SOURCES ... LIBS ... [PREFIX name] [ENVIRONMENT ...] [FIXTURES ...]): a GoogleTest
# program built for Windows and run under Wine; PREFIX gives it a Wine prefix of its own; FIXTURES
# names CTest fixtures its tests require (e.g. office_standins).
include(GoogleTest)

function(add_native_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

function(add_wine_test name)
  cmake_parse_arguments(ARG "" "PREFIX;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gtest_main)
  set(environment ${ARG_ENVIRONMENT})
  if(ARG_PREFIX)
    list(APPEND environment WINE_TEST_PREFIX=${ARG_PREFIX})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(fixture_properties)
  if(ARG_FIXTURES)
    set(fixture_properties FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${ARG_TIMEOUT} ${fixture_properties})
endfunction()
