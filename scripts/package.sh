#!/usr/bin/env bash
# Builds the release packages with CPack:
#   - tervas-adjustor-<version>-win32.zip: tervas-adjustor.exe (mingw-w64,
#     32-bit, linked statically, stripped), the players' README.txt and a sample
#     tervas-adjustor.ini;
#   - tervas-adjustor_<version>_<arch>.deb: the POSIX build, installing
#     /usr/bin/tervas-adjustor (stripped), its manual page and documentation;
#     checked with lintian, which must report no error and no warning.
# Then builds both again from a copy of the sources in another directory and
# compares: the packages are reproducible, byte for byte (SOURCE_DATE_EPOCH
# from the last commit). Fails, saying which, when a package is not made or
# differs. Installs missing Debian packages with apt-get first.
#
#   scripts/package.sh [OUTPUT_DIR]     (default: build-package/out)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
# The same locale whatever the caller's environment has.
export LC_ALL=C.UTF-8
adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" "${ADJUSTOR_PACKAGE_PACKAGES[@]}"

output=$(mkdir -p "${1:-build-package/out}" && cd "${1:-build-package/out}" && pwd)
build="$root/build-package"
jobs=$(nproc 2>/dev/null || echo 2)

# Reproducible packages: every time stamp that reaches them (the members of
# the .zip and the .deb, the gzip'd documents) is the time of the last commit,
# or the caller's SOURCE_DATE_EPOCH; outside a git clone, the changelog's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || stat -c %Y packaging/changelog)
fi
export SOURCE_DATE_EPOCH

# package SOURCE_DIR BUILD_DIR [CMAKE_ARGS...]: the release build of the
# program from SOURCE_DIR and its package in BUILD_DIR/packages. The packaging
# rules come in through the project's include hook, so they apply whether or
# not the top-level CMakeLists.txt includes them too. The source and build
# directories are mapped to fixed names so that neither reaches the program.
package() {
  local src=$1 dir=$2; shift 2
  cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DADJUSTOR_BUILD_TESTS=OFF \
    -DCMAKE_PROJECT_INCLUDE="$src/cmake/Packaging.cmake" -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$src=. -ffile-prefix-map=$dir=build" \
    "$@" >/dev/null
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
package "$root" "$build/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake"
deliver "$build/windows/packages" '*.zip'
zip=$delivered

echo "== Debian package"
package "$root" "$build/posix"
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

# The same sources built again, in another directory and at another time
# (the copy's files all carry the present time), must give the same bytes.
echo "== Building both packages again elsewhere: the same bytes?"
again="$build/again"
rm -rf "$again"
mkdir -p "$again/src"
tar -C "$root" -c --exclude=./.git --exclude='./build*' --exclude=./demo . | tar -C "$again/src" -x -m
package "$again/src" "$again/windows" -DCMAKE_TOOLCHAIN_FILE="$again/src/cmake/toolchain-mingw32.cmake"
package "$again/src" "$again/posix"
for pair in "$zip:$again/windows/packages" "$deb:$again/posix/packages"; do
  first=${pair%%:*}
  second="${pair#*:}/$(basename "$first")"
  if ! cmp "$first" "$second"; then
    echo "package.sh: $(basename "$first") differs between two builds of the same sources" >&2
    exit 1
  fi
  echo "$(basename "$first"): the same bytes both times ($(sha256sum <"$first" | cut -c1-16)...)"
done
ls -l "$output"
