#!/usr/bin/env bash
# Builds the adjustor and the make-game-file tool (no tests), makes a demo game
# folder demo/ with a synthetic Main.exe and a copy of the adjustor beside it,
# and starts the adjustor there.
#
#   scripts/demo.sh           keeps demo/Main.exe from an earlier run, with
#                             whatever was saved into it
#   scripts/demo.sh --reset   starts again from a fresh synthetic Main.exe
#                             (and drops the backup Main.exe.bak of the old one)
#
# Installs what the build needs with apt-get when it is missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

reset=0
for arg in "$@"; do
  case $arg in
    --reset) reset=1 ;;
    -h | --help)
      sed -n '2,11p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "demo.sh: unknown option '$arg' (use --reset or --help)" >&2
      exit 2
      ;;
  esac
done

# shellcheck source=scripts/deps.sh
source scripts/deps.sh
adjustor_install_missing "${ADJUSTOR_BUILD_PACKAGES[@]}"

build=build-demo
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -DADJUSTOR_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs" --target tervas-adjustor make-game-file

demo=$root/demo
mkdir -p "$demo"
if [ "$reset" -eq 1 ] || [ ! -e "$demo/Main.exe" ]; then
  rm -f "$demo/Main.exe" "$demo/Main.exe.bak"
  "$build/tools/make-game-file" "$demo/Main.exe"
  echo "Made a fresh synthetic $demo/Main.exe"
else
  echo "Keeping $demo/Main.exe from an earlier run (scripts/demo.sh --reset makes a fresh one)"
fi

# Replace the program by renaming, so that a copy still running from an
# earlier demo does not stop the update.
cp "$build/app/tervas-adjustor" "$demo/.tervas-adjustor.new"
mv -f "$demo/.tervas-adjustor.new" "$demo/tervas-adjustor"

cd "$demo"
exec ./tervas-adjustor
