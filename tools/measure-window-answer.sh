#!/usr/bin/env bash
# measure-window-answer.sh [BUILD_DIR]: how long Gravelin's main window takes to answer while it
# prints. Builds what it needs in BUILD_DIR (default build/windows, configured with the windows
# preset when it is not yet), makes two 24 MP pictures, starts the test printer, and runs
# window_answer_time.exe under Wine in a prefix of its own: an interactive run printing the two
# pictures, then one printing a document slowly through the Word stand-in, each with WM_NULL
# sent to the window every 20 ms. It prints per scenario the samples, the maximum and the 99th
# percentile of the round trips. Timings differ between machines: compare runs on one machine.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath -m "${1:-build/windows}")
work=$build/window-answer
pictures=$work/pictures
printer_dir=$work/printer

mkdir -p "$work"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset windows -B "$build" >/dev/null
fi
cmake --build "$build" -j3 --target window_answer_time >"$work/build.log" 2>&1 ||
  { tail -n 30 "$work/build.log" >&2; exit 1; }

# Photos as a camera takes them (6000 by 4000), made once; plasma gives them a photo's detail.
mkdir -p "$pictures"
for n in 1 2; do
  [ -s "$pictures/photo-$n.jpg" ] && continue
  convert -size 600x400 -seed "$n" plasma: -resize '6000x4000!' -quality 92 "jpg:$pictures/photo-$n.jpg.part"
  mv "$pictures/photo-$n.jpg.part" "$pictures/photo-$n.jpg"
done

cleanup() { tests/printer/test-printer.sh stop "$printer_dir" >/dev/null 2>&1 || true; }
trap cleanup EXIT
trap 'exit 130' INT TERM
tests/printer/test-printer.sh start "$printer_dir" >"$work/printer.log" 2>&1 ||
  { cat "$work/printer.log" >&2; exit 1; }

export CUPS_SERVER=$printer_dir/cups.sock
export TEST_PRINTER_DIR=$printer_dir
TEST_PRINTER_SCRIPT=$(realpath tests/printer/test-printer.sh)
export TEST_PRINTER_SCRIPT
# A prefix and display of its own, so that no test's programs or stand-in registrations meet it.
export WINE_TEST_PREFIX=window-answer WINE_TEST_XVFB=1

# Wine's drive Z: is the Unix root.
pictures_windows="Z:${pictures//\//\\}"
timeout 1800 tools/wine-run.sh "$build/wine" "$build/bin/window_answer_time.exe" "$pictures_windows"
