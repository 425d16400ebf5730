#!/bin/sh
# Makes the Wine prefix of the Windows tests once, quietly: wine-prefix.sh WINE PREFIX
set -eu
wine=$1
prefix=$2
[ -f "$prefix/system.reg" ] && exit 0
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot -i >/dev/null 2>&1 || true
# wineboot leaves the rest of its work to the server: the prefix is ready
# when the server has nothing more to do.
dir=$(dirname "$(command -v "$wine")")
for server in "$dir/wineserver64" "$dir/wineserver" wineserver; do
  if command -v "$server" >/dev/null 2>&1; then
    "$server" -w || true
    break
  fi
done
[ -f "$prefix/system.reg" ] || { echo "could not make the Wine prefix $prefix" >&2; exit 1; }
