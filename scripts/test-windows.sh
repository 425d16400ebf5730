#!/usr/bin/env bash
# Builds the Windows program with mingw-w64 and tests it under Wine: the
# 64-bit build (BUILD_DIR/cross64) and the shipped 32-bit build
# (BUILD_DIR/cross32), each with the unit tests of the Windows backends
# (cross-built, run under Wine through the toolchain's emulator, each case on
# its own) and the end-to-end smoke test of tervas-adjustor.exe on a
# pseudo-terminal (a native test program, BUILD_DIR/e2e*, that runs the .exe
# under Wine). The 32-bit tests need Wine's 32-bit loader (Debian: wine32 of
# the i386 architecture, on a kernel that runs 32-bit code); without one the
# 32-bit build is still built with every warning an error, and the script
# says that its tests were not run. Where the kernel runs 32-bit programs (a
# 93-byte 32-bit program that only exits is tried), the script adds the i386
# architecture to dpkg and installs wine32 when they are missing. Exits non-zero on any failure. Installs
# missing Debian packages with apt-get first.
#
#   scripts/test-windows.sh [BUILD_DIR]     (default: build-windows)
#
# BUILD_DIR/wineprefix is the Wine prefix all of them use (made once, quietly).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 wine64 wine)
build=$(mkdir -p "${1:-build-windows}" && cd "${1:-build-windows}" && pwd)

# True when the kernel runs a 32-bit x86 program: a hand-made ELF whose code
# is exit(0) through int 0x80. Tried in the build directory, which must allow
# running programs anyway (/tmp may not).
runs_32bit_programs() {
  local probe="$build/.probe-32bit" result=0
  local elf='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00'
  elf+='\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00'
  elf+='\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'
  elf+='\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'
  elf+='\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80'
  # shellcheck disable=SC2059  # the bytes are the format, written as escapes
  printf "$elf" >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null || result=1
  rm -f "$probe"
  return "$result"
}

if runs_32bit_programs; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding Debian's i386 architecture for wine32"
    if [ "$(id -u)" -eq 0 ]; then dpkg --add-architecture i386; else sudo dpkg --add-architecture i386; fi
  fi
  windows_packages+=(wine32:i386)
fi
adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" "${ADJUSTOR_TEST_PACKAGES[@]}" "${windows_packages[@]}"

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

cross_build 64 toolchain-mingw64.cmake "$wine64"
untested=
cross_build 32 toolchain-mingw32.cmake "$wine32" || untested=" (32-bit tests not run: no 32-bit Wine)"

echo "Windows builds and tests passed in $((SECONDS - started)) s$untested."
