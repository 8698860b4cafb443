#!/usr/bin/env bash
# stop-wine.sh ROOT: ends the wine servers and the Xvfb display that wine-run.sh started there.
root=$1
[ -d "$root" ] || exit 0
for prefix in "$root"/prefix*; do
  [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k 2>/dev/null
done
if [ -f "$root/xvfb.pid" ]; then
  kill "$(cat "$root/xvfb.pid")" 2>/dev/null
  rm -f "$root/xvfb.pid" "$root/display"
fi
exit 0
