#!/usr/bin/env bash
# Builds the release packages with CPack:
#   - tervas-adjustor-<version>-win32.zip: tervas-adjustor.exe (mingw-w64,
#     32-bit, linked statically, stripped), README.md and a sample
#     tervas-adjustor.ini;
#   - tervas-adjustor_<version>_<arch>.deb: the POSIX build, installing
#     /usr/bin/tervas-adjustor and its documentation.
# Installs missing Debian packages with apt-get first.
#
#   scripts/package.sh [OUTPUT_DIR]     (default: build-package/out)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix \
  binutils-mingw-w64-i686 dpkg-dev file

output=$(mkdir -p "${1:-build-package/out}" && cd "${1:-build-package/out}" && pwd)
build="$root/build-package"
jobs=$(nproc 2>/dev/null || echo 2)
# The packaging rules come in through the project's include hook, so they
# apply whether or not the top-level CMakeLists.txt includes them too.
common=(-DCMAKE_BUILD_TYPE=Release -DADJUSTOR_BUILD_TESTS=OFF -DCMAKE_PROJECT_INCLUDE="$root/cmake/Packaging.cmake")

package() {
  local dir=$1; shift
  cmake -S . -B "$dir" "${common[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target tervas-adjustor
  (cd "$dir" && cpack --config CPackConfig.cmake -B "$dir/packages" >/dev/null)
  cp "$dir"/packages/*.zip "$dir"/packages/*.deb "$output"/ 2>/dev/null || true
}

echo "== Windows zip"
package "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake"
echo "== Debian package"
package "$build/posix"
ls -l "$output"
