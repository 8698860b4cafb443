#!/usr/bin/env bash
# wine-run.sh ROOT PROGRAM [ARGS...]: runs a Windows program under Wine for the tests.
#
# ROOT (a folder of the build tree) holds the Wine prefixes and their Xvfb displays, each made on
# first use and shared by later runs. WINE_TEST_PREFIX=NAME gives a test a prefix of its own
# (ROOT/prefix-NAME) with a display of its own, for tests that stop processes by name or that
# run beside the others. The Chinese locale gives the programs the ANSI code page 936 that the
# suite's users have.
set -euo pipefail

root=$(realpath -m "$1")
shift
mkdir -p "$root"

suffix=${WINE_TEST_PREFIX:+-$WINE_TEST_PREFIX}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export WINEPREFIX="$root/prefix$suffix"
display_file=$root/display$suffix
xvfb_pid_file=$root/xvfb$suffix.pid

# What a prefix was made with: a prefix made before Wine's 32-bit side (Debian's wine32 puts its
# loader there) was installed starts no program afterwards ("could not load kernel32.dll").
wine_sides() {
  if [ -e /usr/lib/wine/wine ]; then echo "wine32 yes"; else echo "wine32 no"; fi
}

make_prefix() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # A crash ends the program with a report on stderr instead of waiting in a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # Chinese text in the windows needs a CJK font behind the names the programs ask for.
  for face in 宋体 SimSun 新宋体 NSimSun; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d 'WenQuanYi Zen Hei' /f >/dev/null 2>&1
  done
  wineserver -w
  wine_sides >"$WINEPREFIX/.ready"
}

start_display() {
  if [ -f "$xvfb_pid_file" ] && kill -0 "$(cat "$xvfb_pid_file")" 2>/dev/null; then
    return
  fi
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 9>&- &
  echo $! >"$xvfb_pid_file"
  local number
  read -r -t 20 number <&"$fd"
  exec {fd}<&-
  echo ":$number" >"$display_file"
}

use_xvfb() { [ -z "${DISPLAY:-}" ] || [ -n "${WINE_TEST_XVFB:-}" ]; }

# Wine's own programs named without a path (taskkill.exe, reg.exe, cmd.exe) run 64-bit, as from
# the prefix's system32: where Wine's 32-bit side is installed, plain "wine" would start their
# 32-bit copies, and a 32-bit taskkill finds no 64-bit process. A program given as a file runs
# as what its header says.
loader=wine
if [ -x /usr/lib/wine/wine64 ] && [ ! -e "$1" ] && [[ "$1" != */* && "$1" != *\\* ]]; then
  loader=/usr/lib/wine/wine64
fi

(
  flock 9
  # The display comes first: a prefix whose desktop started without one cannot make windows
  # for a while.
  if use_xvfb; then
    start_display
    export DISPLAY
    DISPLAY=$(cat "$display_file")
  fi
  [ "$(cat "$WINEPREFIX/.ready" 2>/dev/null)" = "$(wine_sides)" ] || make_prefix
  # A wine server, and Wine's own background programs, that outlive each test program save
  # their start-up on every test; started here, they hold none of the test's output pipes.
  wineserver -p60 </dev/null >/dev/null 2>&1 9>&- || true
  "$loader" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
) 9>"$root/setup$suffix.lock"

if use_xvfb; then
  export DISPLAY
  DISPLAY=$(cat "$display_file")
fi

exec "$loader" "$@"
