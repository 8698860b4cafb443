# 32-bit Windows cross build (PE32): the same as the 64-bit one with the i686 compilers.
set(MINGW_ARCH i686)
# Floating point in SSE2 registers, as in the 64-bit build: the x87 unit keeps wider intermediate
# results, so the same sum came out differently (60000 * 0.05 a hair above 3000, a 3 s Office limit
# shown as 4 s). Every processor that Windows 8 and later accept has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
