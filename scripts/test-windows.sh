#!/usr/bin/env bash
# Builds the Windows program with mingw-w64 and tests it under Wine: the
# 64-bit build (BUILD_DIR/cross64), the zip's main program, and the 32-bit
# build (BUILD_DIR/cross32), shipped beside it for 32-bit Windows, each with
# the unit tests of the Windows backends (cross-built, run under Wine through
# the toolchain's emulator, each case on its own) and the end-to-end smoke
# test of tervas-adjustor.exe on a pseudo-terminal (a native test program,
# BUILD_DIR/e2e*, that runs the .exe under Wine), and the smoke test once more
# on the exe the zip ships (BUILD_DIR/release64: the Release build, stripped
# as the package strips it). The 32-bit tests need Wine's 32-bit loader (Debian: wine32 of
# the i386 architecture, on a kernel that runs 32-bit code); without one the
# 32-bit build is still built with every warning an error, and the script
# says that its tests were not run. Where the kernel runs 32-bit programs (a
# 93-byte 32-bit program that only exits is tried), the script adds the i386
# architecture to dpkg and installs wine32 when they are missing. Exits
# non-zero on any failure. Installs missing Debian packages with apt-get
# first (scripts/deps.sh).
#
#   scripts/test-windows.sh [BUILD_DIR]     (default: build-windows)
#
# BUILD_DIR/wineprefix is the Wine prefix all of them use (made once, quietly).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
# The build directory is made only when the builds begin, so a run stopped
# before them (while packages install, say) leaves no empty folder behind.
build=${1:-build-windows}
case $build in /*) ;; *) build="$root/$build" ;; esac
# Wine names files through the locale: non-ASCII paths need a UTF-8 one,
# whatever the caller's environment has (C.UTF-8 is always there).
export LC_ALL=C.UTF-8

# The probe for 32-bit programs runs in the build directory, which must allow
# running programs anyway (/tmp may not).
adjustor_windows_packages "$build"
adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" "${ADJUSTOR_TEST_PACKAGES[@]}" \
  "${ADJUSTOR_WINDOWS_PACKAGES[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
prefix="$build/wineprefix"
export WINEDEBUG=-all WINEPREFIX="$prefix"

# The Wine server outlives the last Windows process for a while; end it with
# the run (only this prefix's server and processes).
stop_wine() {
  local server
  for server in /usr/lib/wine/wineserver wineserver; do
    if command -v "$server" >/dev/null 2>&1; then
      "$server" -k >/dev/null 2>&1 || true
      return
    fi
  done
}
trap stop_wine EXIT

started=$SECONDS
mkdir -p "$build"
# Debian's loaders themselves: its /usr/bin/wine would fall back to wine64,
# which cannot run a 32-bit program.
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine

# cross_build BITS TOOLCHAIN WINE: the cross build and, where Wine can run it, its
# unit tests and the smoke test. Answers 1 when its Wine could not run.
cross_build() {
  local bits=$1 toolchain=$2 wine=$3
  echo "== Windows build (mingw-w64, $bits-bit) and its unit tests under Wine"
  cmake -S . -B "$build/cross$bits" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADJUSTOR_WINEPREFIX="$prefix" >/dev/null
  cmake --build "$build/cross$bits" -j "$jobs"
  if ! [ -x "$wine" ] || ! "$wine" --version >/dev/null 2>&1; then
    echo "NOTE: $wine cannot run here: the $bits-bit Windows tests were not run."
    return 1
  fi
  ctest --test-dir "$build/cross$bits" --output-on-failure -j "$jobs" --timeout 300

  echo "== tervas-adjustor.exe ($bits-bit) under Wine on a pseudo-terminal"
  cmake -S . -B "$build/e2e$bits" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADJUSTOR_WINE="$wine" \
    -DADJUSTOR_WINDOWS_EXE="$build/cross$bits/app/tervas-adjustor.exe" -DADJUSTOR_WINEPREFIX="$prefix" >/dev/null
  cmake --build "$build/e2e$bits" -j "$jobs" --target test_windows_e2e
  ctest --test-dir "$build/e2e$bits" --output-on-failure --timeout 600 -R '^(wine_prefix_e2e|test_windows_e2e)$'
}

# release_smoke: the exe the zip ships (the 64-bit Release build with the
# packages' settings, installed, which strips it) driven by the same smoke
# test: stripping or the release's optimisation must not change a thing.
release_smoke() {
  echo "== The zip's tervas-adjustor.exe (64-bit Release, stripped) under Wine on a pseudo-terminal"
  cmake -S . -B "$build/release64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DADJUSTOR_BUILD_TESTS=OFF -DCMAKE_PROJECT_INCLUDE="$root/cmake/Packaging.cmake" >/dev/null
  cmake --build "$build/release64" -j "$jobs" --target tervas-adjustor
  rm -rf "$build/release64/staged"
  cmake --install "$build/release64" --prefix "$build/release64/staged" >/dev/null
  cmake -S . -B "$build/e2e-release64" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADJUSTOR_WINE="$wine64" \
    -DADJUSTOR_WINDOWS_EXE="$build/release64/staged/tervas-adjustor.exe" -DADJUSTOR_WINEPREFIX="$prefix" >/dev/null
  cmake --build "$build/e2e-release64" -j "$jobs" --target test_windows_e2e
  ctest --test-dir "$build/e2e-release64" --output-on-failure --timeout 600 -R '^(wine_prefix_e2e|test_windows_e2e)$'
}

cross_build 64 toolchain-mingw64.cmake "$wine64"
release_smoke
untested=
cross_build 32 toolchain-mingw32.cmake "$wine32" || untested=" (32-bit tests not run: no 32-bit Wine)"

echo "Windows builds and tests passed in $((SECONDS - started)) s$untested."
