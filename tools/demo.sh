#!/usr/bin/env bash
# The main job, shown end to end: build Gravelin.exe, hand it a print list of Chinese file names
# through its temporary folder, start it under Wine (on Xvfb when there is no display), save a
# screenshot of its window under out/ and close it again.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${DEMO_BUILD_DIR:-build/windows}   # the windows preset's build folder
root=$build/wine                         # its Wine prefix and Xvfb display
out=out
mkdir -p "$out"

step() { printf '\n== %s\n' "$*"; }
wine_run() { tools/wine-run.sh "$root" "$@"; }

step "1. Set up what is missing"
tools/setup.sh

step "2. Build the windows preset"
cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" --target Gravelin
exe=$build/bin/Gravelin.exe

step "3. Hand-off files in the program's temporary folder"
temp_windows=$(wine_run cmd.exe /c 'echo %TEMP%' | tr -d '\r' | tail -n 1)
temp_folder=$(wine_run winepath.exe -u "$temp_windows" | tr -d '\r' | tail -n 1)
mkdir -p "$temp_folder"
echo "temporary folder: $temp_windows ($temp_folder)"
# Settings: document folder, left, top, width, height (screen pixels of the outer window).
printf '\xEF\xBB\xBF%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' 'D:\公文\二〇二四\' 120 90 720 520 \
  >"$temp_folder/GravelinPara.Dat"
# The list: copies (four characters), a two-character gap, the file under the document folder.
{ printf '\xEF\xBB\xBF'; printf '%s\r\n' \
  '   1  年度工作报告.docx' \
  '   2  财务报表\第一季度.xlsx' \
  '   1  合同扫描件.jpg' \
  '   3  会议纪要.doc' \
  '   1  施工现场照片.jpeg' \
  '   1  说明.txt'; } >"$temp_folder/GravelinData.Dat"
cat "$temp_folder/GravelinData.Dat"

step "4. Start Gravelin.exe under Wine"
wine_run "$exe" &
gravelin=$!
# The plain pair is deleted once the window has loaded it at its first activation.
for _ in $(seq 1 300); do
  [ -e "$temp_folder/GravelinData.Dat" ] || break
  sleep 0.1
done
if [ -e "$temp_folder/GravelinData.Dat" ]; then
  echo "Gravelin did not load its hand-off files" >&2
  kill "$gravelin" 2>/dev/null || true
  exit 1
fi
sleep 2  # let it paint

step "5. Screenshot"
display=${DISPLAY:-}
[ -n "$display" ] || display=$(cat "$root/display")
shot="$out/gravelin-main-window.png"
window=$(DISPLAY=$display xwininfo -root -tree | awk '/"连续打印"/ {print $1; exit}')
if [ -n "$window" ]; then
  DISPLAY=$display import -window "$window" "$shot"
else
  DISPLAY=$display import -window root "$shot"
fi
echo "saved $shot"

step "6. Close Gravelin"
wine_run taskkill.exe /im Gravelin.exe >/dev/null 2>&1 || true
for _ in $(seq 1 100); do
  kill -0 "$gravelin" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$gravelin" 2>/dev/null; then
  kill "$gravelin" 2>/dev/null || true
fi
wait "$gravelin" 2>/dev/null || true
echo "done: $shot"
