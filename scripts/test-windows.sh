#!/usr/bin/env bash
# Builds the Windows program with mingw-w64 as it is shipped (32-bit,
# i686-w64-mingw32) and tests it under Wine: first the unit tests of the
# Windows backends (cross-built, run under Wine, each case on its own), then
# the end-to-end smoke test of tervas-adjustor.exe on a pseudo-terminal (a
# native test program that runs the .exe under Wine). Exits non-zero on any
# failure. Installs missing Debian packages with apt-get first; Wine's 32-bit
# part (wine32) is a package of Debian's i386 architecture, which is added to
# dpkg for it when missing.
#
#   scripts/test-windows.sh [BUILD_DIR]     (default: build-windows)
#
# BUILD_DIR/cross holds the Windows build, BUILD_DIR/e2e the native smoke
# test, BUILD_DIR/wineprefix the Wine prefix both use (made once, quietly).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
windows_packages=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386)
if ! dpkg --print-foreign-architectures | grep -qx i386 && ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null |
  grep -q "install ok installed"; then
  echo "Adding Debian's i386 architecture for wine32"
  if [ "$(id -u)" -eq 0 ]; then dpkg --add-architecture i386; else sudo dpkg --add-architecture i386; fi
fi
adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" "${ADJUSTOR_TEST_PACKAGES[@]}" "${windows_packages[@]}"

build=$(mkdir -p "${1:-build-windows}" && cd "${1:-build-windows}" && pwd)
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
echo "== Windows build (mingw-w64, 32-bit) and its unit tests under Wine"
cmake -S . -B "$build/cross" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADJUSTOR_WINEPREFIX="$prefix" >/dev/null
cmake --build "$build/cross" -j "$jobs"
ctest --test-dir "$build/cross" --output-on-failure -j "$jobs" --timeout 300

echo "== tervas-adjustor.exe under Wine on a pseudo-terminal"
cmake -S . -B "$build/e2e" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DADJUSTOR_WINDOWS_EXE="$build/cross/app/tervas-adjustor.exe" -DADJUSTOR_WINEPREFIX="$prefix" >/dev/null
cmake --build "$build/e2e" -j "$jobs" --target test_windows_e2e
ctest --test-dir "$build/e2e" --output-on-failure --timeout 600 -R '^(wine_prefix_e2e|test_windows_e2e)$'

echo "Windows build and tests passed in $((SECONDS - started)) s."
