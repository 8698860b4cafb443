#!/usr/bin/env bash
# stop-wine.sh ROOT: ends the wine servers and the Xvfb displays that wine-run.sh started there.
root=$1
[ -d "$root" ] || exit 0
for prefix in "$root"/prefix*; do
  [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k 2>/dev/null
done
for pid_file in "$root"/xvfb*.pid; do
  [ -f "$pid_file" ] || continue
  kill "$(cat "$pid_file")" 2>/dev/null
  name=${pid_file##*/xvfb}
  rm -f "$pid_file" "$root/display${name%.pid}"
done
exit 0
