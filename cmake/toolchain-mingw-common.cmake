# The part of the mingw-w64 cross builds that does not depend on the target
# processor; toolchain-mingw32.cmake and toolchain-mingw64.cmake set
# ADJUSTOR_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR, then include this file.
#
# The -posix variants of the compilers are used because their C++ library has
# std::thread and std::mutex (GoogleTest needs them). Executables are linked
# statically, the C++ and GCC runtime and winpthreads included, so that a
# Windows machine runs them with nothing else installed.
set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_C_COMPILER NAMES ${ADJUSTOR_MINGW_TRIPLET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ADJUSTOR_MINGW_TRIPLET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ADJUSTOR_MINGW_TRIPLET}-windres REQUIRED)
# The packages strip the shipped program with the cross tool, which knows PE files.
find_program(CMAKE_STRIP NAMES ${ADJUSTOR_MINGW_TRIPLET}-strip REQUIRED)

# Headers, libraries and packages come from the cross environment only; the
# build machine's own programs (cmake, wine) stay usable.
set(CMAKE_FIND_ROOT_PATH /usr/${ADJUSTOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No link time in the PE header: two builds of the same sources give the same
# .exe, so the Windows package is reproducible.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")

# On a Linux build machine the tests and GoogleTest's test discovery run the
# Windows executables under Wine, through a launcher that keeps one quiet Wine
# prefix (by default in the build directory). A 32-bit build needs Wine's
# 32-bit loader, which runs only where the machine runs 32-bit code (Debian:
# wine32 of the i386 architecture, and a kernel with 32-bit support). Without
# a loader that works the tests are built but not registered.
if(NOT CMAKE_HOST_WIN32)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    find_program(ADJUSTOR_WINE NAMES wine64 wine HINTS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  elseif(EXISTS /usr/lib/wine)
    # Debian's /usr/bin/wine falls back to wine64 when wine32 is missing,
    # which cannot run a 32-bit program: only the 32-bit loader itself counts.
    find_program(ADJUSTOR_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
  else()
    find_program(ADJUSTOR_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
  endif()
  set(ADJUSTOR_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix of the Windows tests")
  if(ADJUSTOR_WINE)
    execute_process(COMMAND ${ADJUSTOR_WINE} --version RESULT_VARIABLE adjustor_wine_result
                    OUTPUT_QUIET ERROR_QUIET)
    if(adjustor_wine_result EQUAL 0)
      get_filename_component(adjustor_wine_run ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run.sh ABSOLUTE)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${adjustor_wine_run} ${ADJUSTOR_WINEPREFIX} ${ADJUSTOR_WINE})
    endif()
  endif()
endif()
