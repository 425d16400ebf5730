#!/usr/bin/env bash
# Builds the release packages with CPack:
#   - tervas-adjustor-<version>-windows.zip: tervas-adjustor.exe (mingw-w64,
#     64-bit, the build the Wine tests run), tervas-adjustor-32bit.exe (the
#     32-bit build, for 32-bit Windows), both linked statically and stripped,
#     the players' README.txt and a sample tervas-adjustor.ini;
#   - tervas-adjustor_<version>_<arch>.deb: the POSIX build with the
#     distribution's hardening, installing /usr/bin/tervas-adjustor (stripped),
#     its manual page and documentation; checked with lintian, which must
#     report no error and no warning, and with readelf and nm for the
#     hardening.
# <version> is the first entry's in packaging/changelog. Then builds both
# again from a copy of the sources in another directory, under another time
# zone, umask and locale, and compares: the packages are the same bytes on any
# build machine. Only packages that passed every check reach OUTPUT_DIR; a
# failure says which check failed and leaves nothing new there. Installs
# missing Debian packages with apt-get first.
#
#   scripts/package.sh [OUTPUT_DIR]     (default: build-package/out)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" "${ADJUSTOR_PACKAGE_PACKAGES[@]}"

# Made only when the packages are delivered, so a stopped or failed run
# leaves no empty folder behind.
output=${1:-build-package/out}
case $output in /*) ;; *) output="$root/$output" ;; esac
build="$root/build-package"
jobs=$(nproc 2>/dev/null || echo 2)

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

# package SOURCE_DIR BUILD_DIR: the release builds of the program from
# SOURCE_DIR and their packages in BUILD_DIR/{windows,posix}/packages: the
# 32-bit Windows program first (stripped by its own install), then the 64-bit
# one, whose zip carries both, then the Debian package. The packaging rules
# come in through the project's include hook, before any target exists, so
# that their release flags reach every target; time stamps, time zone,
# locale, file modes and paths are fixed inside them, not here.
package() {
  local src=$1 dir=$2
  local common=(-DCMAKE_BUILD_TYPE=Release -DADJUSTOR_BUILD_TESTS=OFF
    -DCMAKE_PROJECT_INCLUDE="$src/cmake/Packaging.cmake")
  cmake -S "$src" -B "$dir/windows32" "${common[@]}" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw32.cmake" >/dev/null
  cmake --build "$dir/windows32" -j "$jobs" --target tervas-adjustor
  rm -rf "$dir/windows32/stage"
  cmake --install "$dir/windows32" --prefix "$dir/windows32/stage" >/dev/null
  cmake -S "$src" -B "$dir/windows" "${common[@]}" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw64.cmake" \
    -DADJUSTOR_PACKAGE_32BIT_EXE="$dir/windows32/stage/tervas-adjustor.exe" >/dev/null
  cmake --build "$dir/windows" -j "$jobs" --target tervas-adjustor
  cmake -S "$src" -B "$dir/posix" "${common[@]}" >/dev/null
  cmake --build "$dir/posix" -j "$jobs" --target tervas-adjustor
  local platform
  for platform in windows posix; do
    rm -rf "$dir/$platform/packages"
    cmake --build "$dir/$platform" --target release-packages >/dev/null
  done
}

# The one package file matching pattern in directory; anything else (none, or
# several) stops the script.
only() {
  local dir=$1 pattern=$2
  local found=()
  shopt -s nullglob
  found=("$dir"/$pattern)
  shopt -u nullglob
  [ ${#found[@]} -eq 1 ] || fail "expected one $pattern in $dir, found ${#found[@]}"
  echo "${found[0]}"
}

echo "== Building the Windows zip and the Debian package"
package "$root" "$build"
zip=$(only "$build/windows/packages" '*.zip')
deb=$(only "$build/posix/packages" '*.deb')

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT

echo "== Checking $(basename "$zip")"
(cd "$unpacked" && mkdir zip && cd zip && unzip -q "$zip")
members=$(cd "$unpacked/zip" && find . -type f | sort | tr '\n' ' ')
[ "$members" = "./LICENSE.txt ./README.txt ./tervas-adjustor-32bit.exe ./tervas-adjustor.exe ./tervas-adjustor.ini " ] ||
  fail "$(basename "$zip") holds $members"
# The main program is the 64-bit build, the other the 32-bit one; both stripped.
file "$unpacked/zip/tervas-adjustor.exe" | grep -q 'PE32+ executable (console) x86-64' ||
  fail "tervas-adjustor.exe in the zip is not the 64-bit console program: $(file -b "$unpacked/zip/tervas-adjustor.exe")"
file "$unpacked/zip/tervas-adjustor-32bit.exe" | grep -q 'PE32 executable (console) Intel 80386' ||
  fail "tervas-adjustor-32bit.exe is not the 32-bit console program: $(file -b "$unpacked/zip/tervas-adjustor-32bit.exe")"
for exe in tervas-adjustor.exe tervas-adjustor-32bit.exe; do
  if x86_64-w64-mingw32-objdump -h "$unpacked/zip/$exe" | grep -q '\.debug_'; then
    fail "$exe in the zip is not stripped"
  fi
done
unzip -l "$zip" | sed -n '4,7p'

echo "== Checking $(basename "$deb")"
# Every file the package must hold, and a program that still knows its version
# after stripping.
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/tervas-adjustor ./usr/share/man/man1/tervas-adjustor.1.gz \
  ./usr/share/doc/tervas-adjustor/copyright ./usr/share/doc/tervas-adjustor/changelog.gz \
  ./usr/share/doc/tervas-adjustor/README.md.gz; do
  grep -q " $path\$" <<<"$contents" || fail "$path is missing from $deb"
done
dpkg-deb --extract "$deb" "$unpacked/deb"
program="$unpacked/deb/usr/bin/tervas-adjustor"
file "$program" | grep -q ', stripped' || fail "/usr/bin/tervas-adjustor in $deb is not stripped"
version=$("$program" --version)
[ "$version" = "tervas-adjustor 1.02 (Build 111116)" ] || fail "the packaged program says '$version' for --version"
# The hardening, as the loader and the dynamic symbols show it: full RELRO
# (GNU_RELRO and BIND_NOW), a position-independent executable, the stack
# protector and fortified functions.
dynamic=$(readelf -d "$program")
headers=$(readelf -lW "$program")
symbols=$(nm -D "$program")
grep -q 'GNU_RELRO' <<<"$headers" || fail "no GNU_RELRO segment in the packaged program"
grep -q '(FLAGS) *BIND_NOW' <<<"$dynamic" || fail "the packaged program is not linked with BIND_NOW"
grep -q '(FLAGS_1) *Flags: NOW PIE' <<<"$dynamic" || fail "the packaged program is not a PIE linked with -z now"
grep -q ' U __stack_chk_fail' <<<"$symbols" || fail "the packaged program has no stack protector"
grep -q ' U __[a-z_]*_chk@' <<<"$symbols" || fail "the packaged program calls no fortified function"
grep -E '\(FLAGS|GNU_RELRO' <<<"$dynamic$headers" | sed 's/^ */readelf: /'
grep -E ' U __[a-z_]*chk' <<<"$symbols" | sed 's/^ */nm -D: /'
# No error and no warning; lintian's own note about running as root is no
# finding about the package.
status=0
findings=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
grep -v '^running with root privileges is not recommended!$' <<<"$findings" || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings for $deb (status $status)"
echo "lintian: no errors, no warnings"

# The same sources built again, in another directory, at another time (the
# copy's files all carry the present time), and under another time zone,
# umask and locale than the first build: the same bytes must come out. (The
# release builds use no compiler cache: Packaging.cmake drops the launcher.)
now_tz=${TZ:-}
other_tz=Asia/Shanghai
[ "$now_tz" != "$other_tz" ] || other_tz=America/Los_Angeles
other_umask=0077
[ "$(umask)" != "$other_umask" ] || other_umask=0022
now_locale=$(locale 2>/dev/null | sed -n 's/^LC_CTYPE="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p')
other_locale=C
case $now_locale in C | POSIX) other_locale=C.UTF-8 ;; esac
echo "== Building both again elsewhere (TZ=$other_tz, umask $other_umask, LC_ALL=$other_locale; first: TZ=${now_tz:-unset}, umask $(umask), $now_locale)"
again="$build/again"
rm -rf "$again"
mkdir -p "$again/src"
tar -C "$root" -c --exclude=./.git --exclude='./build*' --exclude=./demo . | tar -C "$again/src" -x -m
(
  umask "$other_umask"
  export TZ=$other_tz LC_ALL=$other_locale
  package "$again/src" "$again"
)
for first in "$zip" "$deb"; do
  case $first in *.zip) second="$again/windows/packages" ;; *) second="$again/posix/packages" ;; esac
  second="$second/$(basename "$first")"
  cmp "$first" "$second" || fail "$(basename "$first") differs between the two builds"
  echo "$(basename "$first"): the same bytes both times ($(sha256sum <"$first" | cut -c1-16)...)"
done

# Delivered only now, every check passed: under a temporary name first, so
# the output never holds half a package either.
mkdir -p "$output"
for made in "$zip" "$deb"; do
  cp "$made" "$output/.$(basename "$made").part"
  mv -f "$output/.$(basename "$made").part" "$output/$(basename "$made")"
done
ls -l "$output"
