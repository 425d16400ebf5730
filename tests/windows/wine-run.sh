#!/usr/bin/env bash
# Runs a Windows program under Wine; the emulator of the cross builds
# (CMAKE_CROSSCOMPILING_EMULATOR), so every test and GoogleTest's test
# discovery go through it:
#
#   wine-run.sh PREFIX WINE [PROGRAM [ARGS...]]
#
# WINE is Wine's loader (wine64 for 64-bit programs, wine for 32-bit ones).
# PREFIX is the Wine prefix to use; the first run makes it, quietly, under a
# lock, so that tests started together do not both make it (without a
# program, that is all it does). Exits with the program's code.
#
# With ADJUSTOR_WINE_CONSOLE=1 the program runs on a pseudo-terminal of
# 80 x 25, where Wine gives it a real console for standard input and output;
# what it wrote to standard error (its report) is shown afterwards. The
# terminal's input side is held open and silent for the whole run: at the end
# of its own input, script(1) would type the terminal's end-of-file
# character, which the console takes for a key.
set -u
prefix=$1
wine=$2
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINELOADER="$wine"

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      "$wine" wineboot -i >/dev/null 2>&1 || true
      # wineboot leaves the rest of its work to the server: the prefix is
      # ready when the server has nothing more to do.
      for server in "$(dirname "$wine")/wineserver" wineserver; do
        if command -v "$server" >/dev/null 2>&1; then
          "$server" -w || true
          break
        fi
      done
    fi
  ) 9>"$prefix.lock"
  [ -f "$prefix/system.reg" ] || { echo "could not make the Wine prefix $prefix" >&2; exit 1; }
fi

[ $# -eq 0 ] && exit 0
if [ "${ADJUSTOR_WINE_CONSOLE:-0}" != 1 ]; then
  exec "$wine" "$@"
fi

dir=$(mktemp -d)
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/input"
sleep 86400 >"$dir/input" &
holder=$!
command="stty cols 80 rows 25 2>/dev/null; $(printf '%q' "$wine")"
for word in "$@"; do command+=" $(printf '%q' "$word")"; done
command+=" 2>$(printf '%q' "$dir/report")"
script -qec "$command" /dev/null <"$dir/input" >/dev/null
code=$?
cat "$dir/report"
exit "$code"
