#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing:
# as root directly, as a normal user through sudo; where neither is at hand,
# prints the one apt-get line to run as root and stops the calling script.
# Sourced by the other scripts: adjustor_install_missing pkg...
adjustor_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      # A normal user without sudo (Debian with a root password): nothing can
      # be installed from here, so say what root has to run, and stop.
      {
        echo "Missing Debian packages: ${missing[*]}"
        echo "There is no sudo and this is no root shell. Run this as root (for example after 'su -'),"
        echo "then start this script again:"
        echo
        echo "  apt-get install -y --no-install-recommends ${missing[*]}"
        echo
      } >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building the program needs.
ADJUSTOR_BUILD_PACKAGES=(g++ cmake make pkg-config)
# What the tests need on top.
ADJUSTOR_TEST_PACKAGES=(libgtest-dev libgmock-dev googletest libvterm-dev libbenchmark-dev strace tmux screen)
# What the fuzz targets need on top of building (clang's libFuzzer and
# sanitizer runtimes, the symbolizer for their reports, libvterm).
ADJUSTOR_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14 libvterm-dev pkg-config)
