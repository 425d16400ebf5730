#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every target for SECONDS seconds, as
# many at a time as there are processors. Exits non-zero when a target finds
# a fault; the input that shows it is kept in BUILD_DIR/artifacts/.
# Installs missing Debian packages with apt-get first.
#
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]     (defaults: 600, build-fuzz)
#
# Each target keeps the inputs it found in BUILD_DIR/corpus/<target>, so a
# later run goes on from there; the committed seeds in fuzz/seeds/<target>
# are read but never written. scripts/test.sh runs this briefly, with
# ADJUSTOR_FUZZ_SEED set, so that its runs take the same random paths each
# time; unset, every run takes new ones.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/deps.sh
source scripts/deps.sh
# The same locale whatever the caller's environment has.
export LC_ALL=C.UTF-8
adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}" "${ADJUSTOR_FUZZ_PACKAGES[@]}"

seconds=${1:-600}
build=$(mkdir -p "${2:-build-fuzz}" && cd "${2:-build-fuzz}" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
targets=(number_rule text_codec screen ini_line elf_version key_decoder line_editor settings_reader)

CC=clang-14 CXX=clang++-14 cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

# The sanitizers stop at the first report; libFuzzer keeps the input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Reports with function names and lines (llvm-14 has the symbolizer).
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi

run_target() {
  local target=$1
  mkdir -p "$build/corpus/$target" "$build/artifacts" "$build/logs"
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    ${ADJUSTOR_FUZZ_SEED:+-seed="$ADJUSTOR_FUZZ_SEED"} \
    -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" "fuzz/seeds/$target" \
    >"$build/logs/$target.log" 2>&1
}

echo "== fuzzing ${#targets[@]} targets for ${seconds} s each, $jobs at a time"
declare -A pids
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$build/logs/$target.log")
    echo "fuzz_$target: ${runs:-finished}"
  else
    failed=1
    echo "fuzz_$target: FAILED (log: $build/logs/$target.log)"
    tail -n 40 "$build/logs/$target.log"
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "No fault found."
