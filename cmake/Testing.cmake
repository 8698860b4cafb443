# add_native_test(name SOURCES ... LIBS ...): a GoogleTest program of the portable code.
# add_wine_test(name SOURCES ... LIBS ... [PREFIX name] [ENVIRONMENT ...] [FIXTURES ...]
#               [RESOURCE_LOCK name] [DEPENDS targets...] [TIMEOUT s]): a GoogleTest program built
# for Windows and, where RUN_WINDOWS_PROGRAMS is on, run under Wine (where it is off, the program
# is built but no test is registered). PREFIX gives it a Wine prefix and display of its own;
# FIXTURES names CTest fixtures its tests require (e.g. office_stand_ins, test_printer); DEPENDS
# names programs it starts.
#
# A test that does not name a print server (the test printer's fixture does) sees none: Wine would
# otherwise show it the printers of the machine's own print service, whatever that has.
#
# The suites run two tests at a time. What tests share is locked (RESOURCE_LOCK), so that they
# take turns: a Wine prefix (its registry, its printers, its running objects, its temporary
# folder), the test printer's list of jobs, and the Office stand-ins' class registrations.
include(GoogleTest)

# A print server that does not exist: nothing is ever made at this path.
set(NO_PRINT_SERVER ${CMAKE_BINARY_DIR}/no-print-server/cups.sock)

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
  if(NOT environment MATCHES "(^|;)CUPS_SERVER=")
    list(APPEND environment CUPS_SERVER=${NO_PRINT_SERVER})
  endif()
  if(ARG_PREFIX)
    list(APPEND environment WINE_TEST_PREFIX=${ARG_PREFIX})
  endif()
  wine_test_locks(locks PREFIX "${ARG_PREFIX}" FIXTURES ${ARG_FIXTURES})
  list(APPEND locks ${ARG_RESOURCE_LOCK})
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
    RESOURCE_LOCK [==[${locks}]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# wine_test_locks(out [PREFIX name] [FIXTURES ...]): the resource locks of a test run under Wine
# in that prefix (none: the build's default one) with those fixtures.
function(wine_test_locks out)
  cmake_parse_arguments(ARG "" "PREFIX" "FIXTURES" ${ARGN})
  if(ARG_PREFIX)
    set(locks wine-prefix-${ARG_PREFIX})
  else()
    set(locks wine-prefix-default)
  endif()
  if(test_printer IN_LIST ARG_FIXTURES)
    # Tests read the printer's jobs that came after a count taken at their start.
    list(APPEND locks test-printer-jobs)
  endif()
  if(office_stand_ins IN_LIST ARG_FIXTURES)
    # The stand-ins are registered under the Office names and found as the running Word.
    list(APPEND locks office-registrations)
  endif()
  set(${out} ${locks} PARENT_SCOPE)
endfunction()
