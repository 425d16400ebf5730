# Cross build for 64-bit Windows with mingw-w64:
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
#
# The -posix variants of the compilers are used because their C++ library has
# std::thread and std::mutex (GoogleTest needs them). Executables are linked
# statically, the C++ and GCC runtime and winpthreads included, so that a
# Windows machine runs them with nothing else installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ADJUSTOR_MINGW_TRIPLET x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${ADJUSTOR_MINGW_TRIPLET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ADJUSTOR_MINGW_TRIPLET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ADJUSTOR_MINGW_TRIPLET}-windres REQUIRED)

# Headers, libraries and packages come from the cross environment only; the
# build machine's own programs (cmake, wine) stay usable.
set(CMAKE_FIND_ROOT_PATH /usr/${ADJUSTOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
