#!/usr/bin/env bash
# The main job, shown end to end, under Wine (on Xvfb when there is no display) in a Wine prefix
# of its own:
#   part 1: Gravelin.exe shows a handed-over print list of Chinese file names; a screenshot of
#           its window goes to out/;
#   part 2: an automatic run prints a batch of pictures (and documents, where Word and Excel are
#           installed) on a virtual printer; every printed job is saved as PDF and PNG under out/;
#           a picture missing from the batch is reported by the notice at the end of the run,
#           from Gravelin's icon in the notification area (a screenshot of both goes to out/);
#   part 3: an interactive run, pressed and confirmed by a small driver: a screenshot while it
#           runs (progress) and one after it (an outcome per entry and the summary), then the
#           run record GravelinPrintLog.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${DEMO_BUILD_DIR:-build/windows}   # the windows preset's build folder
root=$build/wine                         # its Wine prefixes and Xvfb displays
export WINE_TEST_PREFIX=demo             # the demo's own prefix: no test stand-ins registered
out=out
mkdir -p "$out"

step() { printf '\n== %s\n' "$*"; }
wine_run() { tools/wine-run.sh "$root" "$@"; }

# Whatever ends the script (an error, Ctrl+C, a timeout), no Gravelin is left running and the
# print server is stopped.
gravelin=""
gravelin_started=""
printer_dir=""
cleanup() {
  if [ -n "$gravelin_started" ]; then
    wine_run taskkill.exe /f /im Gravelin.exe >/dev/null 2>&1 || true
  fi
  if [ -n "$gravelin" ] && kill -0 "$gravelin" 2>/dev/null; then
    kill "$gravelin" 2>/dev/null || true
    wait "$gravelin" 2>/dev/null || true
  fi
  if [ -n "$printer_dir" ]; then
    tests/printer/test-printer.sh stop "$printer_dir" >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Asks the running Gravelin to close, as the user would, and waits up to 10 s before ending it.
close_gravelin() {
  wine_run taskkill.exe /im Gravelin.exe >/dev/null 2>&1 || true
  for _ in $(seq 1 100); do
    kill -0 "$gravelin" 2>/dev/null || break
    sleep 0.1
  done
  kill "$gravelin" 2>/dev/null || true
  wait "$gravelin" 2>/dev/null || true
  gravelin=""
}

step "1. Set up what is missing"
tools/setup.sh

step "2. Build the windows preset"
cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" --target Gravelin demo_print_driver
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
gravelin_started=1
wine_run "$exe" &
gravelin=$!
# The plain pair is deleted once the window has loaded it at its first activation.
for _ in $(seq 1 300); do
  [ -e "$temp_folder/GravelinData.Dat" ] || break
  sleep 0.1
done
if [ -e "$temp_folder/GravelinData.Dat" ]; then
  echo "Gravelin did not load its hand-off files" >&2
  exit 1
fi
sleep 2  # let it paint

step "5. Screenshot"
display=${DISPLAY:-}
[ -n "$display" ] || display=$(cat "$root/display-$WINE_TEST_PREFIX")   # the demo prefix's own Xvfb
shot="$out/gravelin-main-window.png"
window=$(DISPLAY=$display xwininfo -root -tree | awk '/"连续打印"/ {print $1; exit}')
if [ -n "$window" ]; then
  DISPLAY=$display import -window "$window" "$shot"
else
  DISPLAY=$display import -window root "$shot"
fi
echo "saved $shot"

step "6. Close Gravelin"
close_gravelin
echo "closed"

step "7. A virtual printer: a private print server whose default printer keeps every job"
printer_dir=$(realpath -m "$build/demo-printer")
tests/printer/test-printer.sh start "$printer_dir"

step "8. A batch to print: pictures made here, documents beside them"
docs_unix="$temp_folder/演示文档"
rm -rf "$docs_unix"
mkdir -p "$docs_unix"
convert -size 1200x800 gradient:'#1e6fd9'-'#f2f7ff' -fill '#d93a1e' -draw 'circle 300,400 300,150' \
  -fill '#2e9b3a' -draw 'rectangle 700,200 1050,600' -quality 92 "$docs_unix/风景照片.jpg"
convert -size 800x1200 gradient:'#fff4d6'-'#e0a31e' -fill '#4a2a8c' -draw 'polygon 400,150 700,1000 100,1000' \
  -quality 92 "$docs_unix/人像照片.jpeg"
printf 'demo document\n' >"$docs_unix/年度工作报告.docx"
printf 'demo workbook\n' >"$docs_unix/财务报表.xlsx"
docs_windows="$temp_windows\\演示文档\\"
# Page settings: document folder, automatic run "1", left, top, width, height, page width and
# height in millimetres (A4 portrait).
printf '\xEF\xBB\xBF%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$docs_windows" 1 120 90 720 520 210 297 \
  >"$temp_folder/GravelinParaSP.Dat"
{ printf '\xEF\xBB\xBF'; printf '%s\r\n' \
  '   1  年度工作报告.docx' \
  '   2  风景照片.jpg' \
  '   1  财务报表.xlsx' \
  '   1  人像照片.jpeg' \
  '   1  丢失的照片.jpg'; } >"$temp_folder/GravelinDataSP.Dat"
cat "$temp_folder/GravelinDataSP.Dat"
office_missing=()
for prog_id in Word.Application Excel.Application; do
  wine_run reg.exe query "HKCR\\$prog_id" >/dev/null 2>&1 || office_missing+=("$prog_id")
done
if [ "${#office_missing[@]}" -gt 0 ]; then
  echo "Not installed here: ${office_missing[*]}. Microsoft Word and Excel are absent on this machine,"
  echo "so the documents in the list cannot be printed; Gravelin passes them over without a question, as it"
  echo "does wherever Office is missing, and names them in its notice. The pictures are printed by Gravelin itself."
fi

step "9. The automatic run: Gravelin prints everything, reports the missing picture and waits until that is seen"
record="$temp_folder/GravelinPrintLog.txt"
rm -f "$record"
CUPS_SERVER="$printer_dir/cups.sock" timeout 300 tools/wine-run.sh "$root" "$exe" &
automatic=$!
# The run has ended when its record says so; Gravelin then waits, hidden, for its notice.
for _ in $(seq 1 3000); do
  grep -q $'\tend\t' "$record" 2>/dev/null && break
  sleep 0.1
done
sleep 4  # Wine shows a notice two seconds after it was asked for
notice="$out/gravelin-automatic-notice.png"
DISPLAY=$display import -window root "$notice"
# The notification area and its notice lie around Wine's tray window; the rest of the screen is empty.
tray=$(DISPLAY=$display xwininfo -root -tree | awk '/"Wine System Tray"/ {print $(NF-1); exit}')
if [[ "$tray" =~ ^[0-9]+x[0-9]+\+(-?[0-9]+)\+(-?[0-9]+)$ ]]; then
  left=$((BASH_REMATCH[1] > 200 ? BASH_REMATCH[1] - 200 : 0))
  top=$((BASH_REMATCH[2] > 200 ? BASH_REMATCH[2] - 200 : 0))
  convert "$notice" -crop "640x320+$left+$top" +repage "$notice"
fi
echo "saved $notice"
# The icon stays until the user has seen the notice; the demo closes Gravelin as "关闭" would.
wine_run taskkill.exe /im Gravelin.exe >/dev/null 2>&1 || true
wait "$automatic" || { echo "the automatic run did not end" >&2; exit 1; }
rm -f "$temp_folder/GravelinParaSP.Dat" "$temp_folder/GravelinDataSP.Dat"

step "10. The printed jobs, as PDF and PNG"
rm -f "$out"/print-job-*.pdf "$out"/print-job-*.png
count=0
while IFS=$'\t' read -r id file title; do
  count=$((count + 1))
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile="$out/print-job-$count.pdf" "$file"
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -r50 -sOutputFile="$out/print-job-$count.png" "$file"
  # The title line is a PostScript string in the ANSI code page (GBK here).
  title=$(printf '%b' "$(sed 's/^(//; s/)$//; s/\\\([0-7]\{3\}\)/\\0\1/g' <<<"$title")" | iconv -f GBK -t UTF-8)
  echo "job $id \"$title\": $out/print-job-$count.pdf, $out/print-job-$count.png"
done < <(tests/printer/test-printer.sh jobs "$printer_dir")
echo "$count print jobs"
[ "$count" -gt 0 ] || { echo "nothing was printed" >&2; exit 1; }

step "11. An interactive run that the user can follow"
convert -size 4000x3000 gradient:'#0b3d91'-'#e8f0ff' -fill '#f2b705' -draw 'circle 2000,1500 2000,600' \
  -quality 92 "$docs_unix/大幅照片.jpg"
printf '\xEF\xBB\xBF%s\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$docs_windows" 120 90 720 520 >"$temp_folder/GravelinPara.Dat"
{ printf '\xEF\xBB\xBF'; printf '%s\r\n' \
  '   3  大幅照片.jpg' \
  '   1  已删除的照片.jpg' \
  '   1  年度工作报告.docx' \
  '   1  说明.txt' \
  '   1  人像照片.jpeg'; } >"$temp_folder/GravelinData.Dat"
cat "$temp_folder/GravelinData.Dat"
CUPS_SERVER="$printer_dir/cups.sock" wine_run "$exe" &
gravelin=$!
during="$out/gravelin-run-progress.png"
after="$out/gravelin-run-outcomes.png"
shoot() {
  local window
  window=$(DISPLAY=$display xwininfo -root -tree | awk '/"连续打印"/ {print $1; exit}')
  DISPLAY=$display import -window "${window:-root}" "$1"
  echo "saved $1"
}
# The driver makes the signal file once the run shows progress and waits until it is gone.
signal="$temp_folder/demo-running"
rm -f "$signal"
wine_run "$build/bin/demo_print_driver.exe" "$temp_windows\\demo-running" &
driver=$!
for _ in $(seq 1 600); do
  [ -e "$signal" ] && break
  sleep 0.1
done
[ -e "$signal" ] && shoot "$during"
rm -f "$signal"
wait "$driver" || { echo "the interactive run did not end" >&2; exit 1; }
sleep 1
shoot "$after"
close_gravelin

step "12. The run record"
cat "$temp_folder/GravelinPrintLog.txt"

echo "done: $shot, $notice, $during, $after and the printed pages under $out/"
