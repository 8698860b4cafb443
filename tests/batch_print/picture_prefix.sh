#!/usr/bin/env bash
# picture_prefix.sh ROOT NAME: makes the Wine prefix NAME of the picture printing tests under
# ROOT on the tests' own display. A prefix made without a display starts a desktop that cannot
# show windows for the next half minute or so, and those tests show message boxes.
set -euo pipefail
tools=$(dirname "$0")/../../tools
root=$1
"$tools/wine-run.sh" "$root" cmd.exe /c exit  # starts the display when there is none yet
DISPLAY=${DISPLAY:-$(cat "$root/display")} WINE_TEST_PREFIX=$2 "$tools/wine-run.sh" "$root" cmd.exe /c exit
