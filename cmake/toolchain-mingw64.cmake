# Cross build for 64-bit Windows with mingw-w64: the zip's main program
# tervas-adjustor.exe, for Windows 10 and 11 and any other 64-bit Windows, and
# the build whose tests run under Wine on every machine (Wine's 64-bit part
# needs nothing of 32 bits).
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ADJUSTOR_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
