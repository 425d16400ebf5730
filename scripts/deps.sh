#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are missing.
# Sourced by the other scripts: adjustor_install_missing pkg...
adjustor_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building the program needs.
ADJUSTOR_BUILD_PACKAGES=(g++ cmake make pkg-config)
# What the tests need on top.
ADJUSTOR_TEST_PACKAGES=(libgtest-dev libgmock-dev googletest libvterm-dev libbenchmark-dev)
# What the fuzz targets need on top of building (clang's libFuzzer and
# sanitizer runtimes, the symbolizer for their reports, libvterm).
ADJUSTOR_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14 libvterm-dev pkg-config)
