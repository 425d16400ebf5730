#!/usr/bin/env bash
# The Debian packages each script needs, and how missing ones are installed.
# Sourced by the other scripts:
#
#   adjustor_install_missing pkg...
#
# installs the packages named that are missing: as root directly, as a normal
# user through sudo; where neither is at hand, prints the one line that root
# has to run and stops the calling script. A package of the i386 architecture
# (wine32:i386) brings `dpkg --add-architecture i386` along when dpkg does not
# know that architecture yet. A script that runs others (test.sh) names the
# packages of the whole run at once, so that the line comes once, before
# anything is built.
adjustor_install_missing() {
  local missing=()
  local pkg
  local -A seen=()
  for pkg in "$@"; do
    # Several scripts' lists name the same package: each is named once.
    [ -z "${seen[$pkg]:-}" ] || continue
    seen[$pkg]=1
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local add_i386=0
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    add_i386=1
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      # A normal user without sudo (Debian with a root password): nothing can
      # be installed from here, so say what root has to run, and stop.
      local line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
      [ "$add_i386" -eq 0 ] || line="dpkg --add-architecture i386 && $line"
      {
        echo "Missing Debian packages: ${missing[*]}"
        echo "There is no sudo and this is no root shell. Run this as root (for example after 'su -'),"
        echo "then start this script again:"
        echo
        echo "  $line"
        echo
      } >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  if [ "$add_i386" -eq 1 ]; then
    echo "Adding Debian's i386 architecture"
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# True when the kernel runs a 32-bit x86 program: a hand-made ELF whose code
# is exit(0) through int 0x80, tried in DIR, which must allow running programs
# (a build directory: /tmp may not). A DIR made for the probe goes again with
# it, so a run stopped before its build leaves no empty folder.
#
#   adjustor_runs_32bit_programs DIR
adjustor_runs_32bit_programs() {
  local probe="$1/.probe-32bit" result=0 made=0
  [ -d "$1" ] || { mkdir "$1" && made=1; }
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
  [ "$made" -eq 0 ] || rmdir "$1"
  return "$result"
}

# The Windows builds' packages; wine32 of the i386 architecture too where the
# kernel runs 32-bit programs (tried in DIR).
#
#   adjustor_windows_packages DIR    (fills ADJUSTOR_WINDOWS_PACKAGES)
adjustor_windows_packages() {
  ADJUSTOR_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 wine64 wine)
  if adjustor_runs_32bit_programs "$1"; then
    ADJUSTOR_WINDOWS_PACKAGES+=(wine32:i386)
  fi
}

# What building the program needs.
ADJUSTOR_BUILD_PACKAGES=(g++ cmake make pkg-config)
# What the tests need on top.
ADJUSTOR_TEST_PACKAGES=(libgtest-dev libgmock-dev googletest librapidcheck-dev libvterm-dev libbenchmark-dev strace tmux screen)
# Real terminals for the emulator tests: xterm on a virtual X server (the
# modes and title it gets back), dash as a second job-control shell.
ADJUSTOR_TEST_PACKAGES+=(xterm xvfb dash)
# The compiler cache: rebuilds after a small change, or in a second build
# directory of the same sources, take seconds instead of minutes.
ADJUSTOR_TEST_PACKAGES+=(ccache)
# What the fuzz targets need on top of building (clang's libFuzzer and
# sanitizer runtimes, the symbolizer for their reports, libvterm).
ADJUSTOR_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14 libvterm-dev pkg-config)
# What the release packages need on top of building (both cross compilers of
# the Windows zip, unzip to check it, lintian and its helpers for the .deb).
ADJUSTOR_PACKAGE_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 dpkg-dev file unzip lintian)
