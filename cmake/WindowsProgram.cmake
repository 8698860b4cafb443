# add_windows_program(target [CONSOLE] [TEST_PROGRAM] [DESCRIPTION text] SOURCES ... [LIBS ...])
# The one way a Windows program is made: a wWinMain (or, with CONSOLE, a wmain) program, in the
# build's bin/ folder. A shipped program (no TEST_PROGRAM) also gets the shared manifest
# (asInvoker, per-monitor DPI, common controls 6), a version resource and the import check:
# a test that fails when the .exe needs a function or DLL that Windows 7 SP1 lacks, or a DLL of
# the mingw runtime (tools/check-imports.py), and the manifest check (tools/check-manifest.py).
set(PROGRAM_VERSION 1.0.0)
# The manifest's processorArchitecture: Windows refuses to start a program whose manifest names
# another architecture than the program's own.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  set(PROGRAM_ARCHITECTURE x86)
else()
  set(PROGRAM_ARCHITECTURE amd64)
endif()

function(add_windows_program target)
  cmake_parse_arguments(ARG "CONSOLE;TEST_PROGRAM" "DESCRIPTION" "SOURCES;LIBS" ${ARGN})
  set(kind WIN32)
  if(ARG_CONSOLE)
    set(kind "")
  endif()
  add_executable(${target} ${kind} ${ARG_SOURCES})
  target_link_options(${target} PRIVATE -municode)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  if(ARG_TEST_PROGRAM)
    return()
  endif()

  set(PROGRAM_NAME ${target})
  set(PROGRAM_DESCRIPTION "${ARG_DESCRIPTION}")
  string(REPLACE "." "," PROGRAM_VERSION_COMMAS "${PROGRAM_VERSION},0")
  set(PROGRAM_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
  configure_file(${CMAKE_SOURCE_DIR}/win32/resources/app.manifest ${PROGRAM_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/win32/resources/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  add_import_check(${target}.imports_windows7 ${target})
  add_manifest_check(${target}.manifest ${target})
endfunction()

# add_manifest_check(test target [EXPECT_REFUSAL text]): the check of the manifest embedded in
# one .exe (tools/check-manifest.py) as a test; EXPECT_REFUSAL as for add_import_check.
function(add_manifest_check test target)
  cmake_parse_arguments(ARG "" "EXPECT_REFUSAL" "" ${ARGN})
  add_test(NAME ${test} COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/check-manifest.py $<TARGET_FILE:${target}>)
  set_tests_properties(${test} PROPERTIES LABELS manifest TIMEOUT 60)
  if(ARG_EXPECT_REFUSAL)
    set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "refused: [^\n]*${ARG_EXPECT_REFUSAL}")
  endif()
endfunction()

# add_import_check(test target [EXPECT_REFUSAL text]): the import check of one .exe as a test;
# with EXPECT_REFUSAL the test passes only when the check refuses the .exe naming that text.
function(add_import_check test target)
  cmake_parse_arguments(ARG "" "EXPECT_REFUSAL" "" ${ARGN})
  add_test(NAME ${test}
           COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/check-imports.py
                   --objdump ${CMAKE_OBJDUMP} --compiler ${CMAKE_CXX_COMPILER} $<TARGET_FILE:${target}>)
  set_tests_properties(${test} PROPERTIES LABELS imports TIMEOUT 120)
  if(ARG_EXPECT_REFUSAL)
    # The check prints "refused: <why>" for each fault and exits 1; the regular expression makes
    # the test pass only on that very refusal.
    set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "refused: [^\n]*${ARG_EXPECT_REFUSAL}")
  endif()
endfunction()
