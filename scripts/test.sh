#!/usr/bin/env bash
# Builds the adjustor and runs every test twice: once in a plain build, once
# with AddressSanitizer and UndefinedBehaviorSanitizer; then the Windows build
# under Wine, and the packages (scripts/package.sh, lintian included). Exits
# non-zero on any failure. Installs missing Debian packages with apt-get first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" "${ADJUSTOR_TEST_PACKAGES[@]}"

jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

# The soak takes a fixed seed, as the fuzz step does; ADJUSTOR_SOAK_SEED=random draws one (printed on failure).
export ADJUSTOR_SOAK_SEED=${ADJUSTOR_SOAK_SEED:-1}
echo "== plain build"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== sanitizer build (ASan + UBSan)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DADJUSTOR_SANITIZE=ON

echo "== fuzz targets, briefly"
# A fixed seed: the same paths on every run, so the result does not depend on
# luck; scripts/fuzz.sh without it explores further.
ADJUSTOR_FUZZ_SEED=1 bash scripts/fuzz.sh 20

echo "== Windows build (mingw-w64) under Wine"
bash scripts/test-windows.sh build-windows

# A few minutes: a release build of each platform, the Debian package checked
# by lintian (no errors, no warnings) and its stripped program's version.
echo "== packages (lintian)"
bash scripts/package.sh

echo "All tests passed."
