# add_windows_program(target [CONSOLE] [TEST_PROGRAM] [DESCRIPTION text] [ICON file.ico]
#                     SOURCES ... [LIBS ...])
# The one way a Windows program is made: a wWinMain (or, with CONSOLE, a wmain) program, in the
# build's bin/ folder. A shipped program (no TEST_PROGRAM) also gets the shared manifest
# (asInvoker, per-monitor DPI, common controls 6), a version resource, its icon as the first
# icon resource (the one Explorer and the taskbar show), its version as PROGRAM_VERSION_TEXT,
# and the import check: a test that fails when the .exe needs a function or DLL that Windows 7
# SP1 lacks, or a DLL of the mingw runtime (tools/check-imports.py), and the manifest check
# (tools/check-manifest.py). It ships without debugging information: that is kept beside it in
# bin/<target>.exe.debug, which the .exe names in its debug link, so that gdb and addr2line read
# a crash's module and offset back to a source line.
set(PROGRAM_VERSION 1.0.0)
if(WIN32)
  # Line tables and function names, enough to read an address back to its source line; -g does
  # not change the code that is generated.
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-g1>")
endif()
# The manifest's processorArchitecture: Windows refuses to start a program whose manifest names
# another architecture than the program's own.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  set(PROGRAM_ARCHITECTURE x86)
else()
  set(PROGRAM_ARCHITECTURE amd64)
endif()

function(add_windows_program target)
  cmake_parse_arguments(ARG "CONSOLE;TEST_PROGRAM" "DESCRIPTION;ICON" "SOURCES;LIBS" ${ARGN})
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
  set(PROGRAM_ICON_RESOURCE "")
  if(ARG_ICON)
    # Icon group 1: win32/program_icon.h loads it by that id.
    set(PROGRAM_ICON_RESOURCE "1 ICON \"${CMAKE_CURRENT_SOURCE_DIR}/${ARG_ICON}\"")
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS
                 ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_ICON})
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/win32/resources/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  target_compile_definitions(${target} PRIVATE "PROGRAM_VERSION_TEXT=L\"${PROGRAM_VERSION}\"")
  split_debugging_information(${target})
  add_import_check(${target}.imports_windows7 ${target})
  add_manifest_check(${target}.manifest ${target})
endfunction()

# split_debugging_information(target): after each link, the debugging information and the symbol
# table move from the .exe to <file>.debug beside it, and the .exe gets a debug link to that file
# (its name and CRC, both given by the content). objcopy would stamp the PE header with the time
# of the copy; SOURCE_DATE_EPOCH=0 keeps the linker's 0, so the program stays reproducible.
function(split_debugging_information target)
  set(program $<TARGET_FILE:${target}>)
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${program} ${program}.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${program}.debug ${program}
    VERBATIM)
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
