# Cross build for 32-bit Windows with mingw-w64: the program for 32-bit
# Windows, shipped in the zip beside the 64-bit one as
# tervas-adjustor-32bit.exe (scripts/package.sh).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake
#
# Running its tests under Wine needs Wine's 32-bit part (Debian: wine32 of the
# i386 architecture; scripts/test-windows.sh installs it).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ADJUSTOR_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
