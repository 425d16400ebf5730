# Cross build for 32-bit Windows with mingw-w64, the build that is shipped: a
# 32-bit console program runs on 32-bit and 64-bit Windows alike.
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake
#
# Running its tests under Wine needs Wine's 32-bit part (Debian: wine32 of the
# i386 architecture; scripts/test-windows.sh installs it).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ADJUSTOR_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
