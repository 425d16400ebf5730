#!/usr/bin/env bash
# Builds the release packages with CPack:
#   - tervas-adjustor-<version>-win32.zip: tervas-adjustor.exe (mingw-w64,
#     32-bit, linked statically, stripped), the players' README.txt and a sample
#     tervas-adjustor.ini;
#   - tervas-adjustor_<version>_<arch>.deb: the POSIX build, installing
#     /usr/bin/tervas-adjustor (stripped), its manual page and documentation;
#     checked with lintian, which must report no error and no warning.
# Fails, saying which, when a package is not made. Installs missing Debian
# packages with apt-get first.
#
#   scripts/package.sh [OUTPUT_DIR]     (default: build-package/out)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix \
  binutils-mingw-w64-i686 dpkg-dev file lintian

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
  rm -rf "$dir/packages"
  (cd "$dir" && cpack --config CPackConfig.cmake -B "$dir/packages" >/dev/null)
}

# The one package file matching pattern in directory, copied to the output;
# anything else (none, or several) stops the script.
deliver() {
  local dir=$1 pattern=$2
  local found=()
  shopt -s nullglob
  found=("$dir"/$pattern)
  shopt -u nullglob
  if [ ${#found[@]} -ne 1 ]; then
    echo "package.sh: expected one $pattern in $dir, found ${#found[@]}" >&2
    exit 1
  fi
  cp "${found[0]}" "$output"/
  delivered="$output/$(basename "${found[0]}")"
}

echo "== Windows zip"
package "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake"
deliver "$build/windows/packages" '*.zip'

echo "== Debian package"
package "$build/posix"
deliver "$build/posix/packages" '*.deb'
deb=$delivered

echo "== Checking $(basename "$deb")"
# Every file the package must hold, and a program that still knows its version
# after stripping.
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/tervas-adjustor ./usr/share/man/man1/tervas-adjustor.1.gz \
  ./usr/share/doc/tervas-adjustor/copyright ./usr/share/doc/tervas-adjustor/changelog.gz; do
  if ! grep -q " $path\$" <<<"$contents"; then
    echo "package.sh: $path is missing from $deb" >&2
    exit 1
  fi
done
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
if ! file "$unpacked/usr/bin/tervas-adjustor" | grep -q ', stripped'; then
  echo "package.sh: /usr/bin/tervas-adjustor in $deb is not stripped" >&2
  exit 1
fi
version=$("$unpacked/usr/bin/tervas-adjustor" --version)
if [ "$version" != "tervas-adjustor 1.02 (Build 111116)" ]; then
  echo "package.sh: the packaged program says '$version' for --version" >&2
  exit 1
fi
# No error and no warning; lintian's own note about running as root is no
# finding about the package.
status=0
findings=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
grep -v '^running with root privileges is not recommended!$' <<<"$findings" || true
if [ "$status" -ne 0 ]; then
  echo "package.sh: lintian reports errors or warnings for $deb (status $status)" >&2
  exit 1
fi
echo "lintian: no errors, no warnings"
ls -l "$output"
