# add_windows_program(target DESCRIPTION text SOURCES ...): a GUI .exe with the shared manifest
# (asInvoker, per-monitor DPI, common controls 6) and a version resource, plus a test that the
# .exe imports no mingw runtime DLL.
set(PROGRAM_VERSION 1.0.0)

function(add_windows_program target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "SOURCES" ${ARGN})
  set(PROGRAM_NAME ${target})
  set(PROGRAM_DESCRIPTION "${ARG_DESCRIPTION}")
  string(REPLACE "." "," PROGRAM_VERSION_COMMAS "${PROGRAM_VERSION},0")
  set(PROGRAM_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
  configure_file(${CMAKE_SOURCE_DIR}/win32/resources/app.manifest ${PROGRAM_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/win32/resources/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)

  add_executable(${target} WIN32 ${ARG_SOURCES} ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_options(${target} PRIVATE -municode)

  add_test(NAME ${target}.imports_no_runtime_dll
           COMMAND ${CMAKE_SOURCE_DIR}/tools/check-imports.sh $<TARGET_FILE:${target}>)
endfunction()
