# Cross build for 64-bit Windows with mingw-w64, for development on a machine
# without Wine's 32-bit part; the shipped build is the 32-bit one
# (toolchain-mingw32.cmake).
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ADJUSTOR_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)
