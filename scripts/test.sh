#!/usr/bin/env bash
# Builds the adjustor and runs every test twice: once in a plain build, once
# with AddressSanitizer and UndefinedBehaviorSanitizer; then the fuzz targets
# briefly, the Windows build under Wine, and the packages (scripts/package.sh,
# lintian included). Exits non-zero on any failure. Installs the missing Debian
# packages of the whole run with apt-get first, before anything is built.
#
#   scripts/test.sh           everything (what CI runs)
#   scripts/test.sh --quick   the plain build and its unit and end-to-end
#                             tests only (CTest labels unit and e2e): the
#                             loop while developing
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

quick=0
for arg in "$@"; do
  case $arg in
    --quick) quick=1 ;;
    -h | --help)
      sed -n '2,11p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "test.sh: unknown option '$arg' (use --quick or --help)" >&2
      exit 2
      ;;
  esac
done

# The tests compare what a terminal shows and Wine names files through the
# locale: the same UTF-8 locale whatever the caller's environment has.
export LC_ALL=C.UTF-8

# shellcheck source=scripts/deps.sh
source scripts/deps.sh
if [ "$quick" -eq 1 ]; then
  adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" "${ADJUSTOR_TEST_PACKAGES[@]}"
else
  adjustor_windows_packages build-windows
  adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" "${ADJUSTOR_TEST_PACKAGES[@]}" \
    "${ADJUSTOR_FUZZ_PACKAGES[@]}" "${ADJUSTOR_WINDOWS_PACKAGES[@]}" "${ADJUSTOR_PACKAGE_PACKAGES[@]}"
fi

# Every build of the run through the compiler cache (a configured build
# directory keeps the launcher it was first configured with).
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

jobs=$(nproc 2>/dev/null || echo 2)
started=$SECONDS

# run_suite DIR [CTEST_ARGS...] -- [CMAKE_ARGS...]
run_suite() {
  local dir=$1; shift
  local tests=()
  while [ "$1" != -- ]; do tests+=("$1"); shift; done
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 "${tests[@]}"
}

# The soak takes a fixed seed, as the fuzz step does; ADJUSTOR_SOAK_SEED=random draws one (printed on failure).
export ADJUSTOR_SOAK_SEED=${ADJUSTOR_SOAK_SEED:-1}

if [ "$quick" -eq 1 ]; then
  echo "== plain build, unit and end-to-end tests"
  run_suite build -L '^(unit|e2e)$' -- -DCMAKE_BUILD_TYPE=RelWithDebInfo
  echo "Quick tests passed in $((SECONDS - started)) s (no soak, sanitizers, fuzzing, Windows or packages)."
  exit 0
fi

echo "== plain build"
run_suite build -- -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== sanitizer build (ASan + UBSan)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_suite build-sanitize -- -DCMAKE_BUILD_TYPE=Debug -DADJUSTOR_SANITIZE=ON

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

echo "All tests passed in $((SECONDS - started)) s."
