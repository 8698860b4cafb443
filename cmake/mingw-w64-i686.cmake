# 32-bit Windows cross build (PE32): the same as the 64-bit one with the i686 compilers.
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
