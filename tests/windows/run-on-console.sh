#!/usr/bin/env bash
# Runs a Windows program under Wine on a pseudo-terminal of 80 x 25, so that
# its standard input and output are a real console, and shows what it wrote
# to standard error (its report) afterwards. Exits with the program's code.
#   run-on-console.sh WINE PROGRAM [ARGS...]
#
# The terminal's input side is held open and silent for the whole run: at the
# end of its own input, script(1) would type the terminal's end-of-file
# character, which the console takes for a key.
set -u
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
command="stty cols 80 rows 25 2>/dev/null;"
for word in "$@"; do command+=" $(printf '%q' "$word")"; done
command+=" 2>$(printf '%q' "$dir/report")"
script -qec "$command" /dev/null <"$dir/input" >/dev/null
code=$?
cat "$dir/report"
exit "$code"
