# add_native_test(name SOURCES ... LIBS ...): a GoogleTest program of the portable code.
# add_wine_test(name SOURCES ... LIBS ... [PREFIX name] [ENVIRONMENT ...] [FIXTURES ...]
#               [RESOURCE_LOCK name] [DEPENDS targets...] [TIMEOUT s]): a GoogleTest program built
# for Windows and, where RUN_WINDOWS_PROGRAMS is on, run under Wine (where it is off, the program
# is built but no test is registered); PREFIX gives it a Wine prefix of its own; FIXTURES names
# CTest fixtures its tests require (e.g. office_standins, test_printer); DEPENDS names programs it
# starts.
include(GoogleTest)

function(add_native_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

function(add_wine_test name)
  cmake_parse_arguments(ARG "" "PREFIX;TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;ENVIRONMENT;FIXTURES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} gtest_main)
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  if(NOT RUN_WINDOWS_PROGRAMS)
    return()
  endif()
  set(environment ${ARG_ENVIRONMENT})
  if(ARG_PREFIX)
    list(APPEND environment WINE_TEST_PREFIX=${ARG_PREFIX})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # gtest_discover_tests hands its properties on as one flat list, which keeps only the first
  # item of a list value; a script that CTest runs after the discovery sets them whole.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${script} "set_tests_properties(\${${name}_TESTS} PROPERTIES
    ENVIRONMENT [==[${environment}]==]
    FIXTURES_REQUIRED [==[${ARG_FIXTURES}]==]
    RESOURCE_LOCK [==[${ARG_RESOURCE_LOCK}]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
