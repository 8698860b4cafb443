#!/usr/bin/env bash
# wine-run.sh ROOT PROGRAM [ARGS...]: runs a Windows program under Wine for the tests.
#
# ROOT (a folder of the build tree) holds the Wine prefix and the Xvfb display, both made on
# first use and shared by later runs. WINE_TEST_PREFIX=NAME gives a test a prefix of its own
# (ROOT/prefix-NAME), for tests that stop processes by name. The Chinese locale gives the
# programs the ANSI code page 936 that the suite's users have.
set -euo pipefail

root=$(realpath -m "$1")
shift
mkdir -p "$root"

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export WINEPREFIX="$root/prefix${WINE_TEST_PREFIX:+-$WINE_TEST_PREFIX}"

make_prefix() {
  wineboot -i >/dev/null 2>&1
  # A crash ends the program with a report on stderr instead of waiting in a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # Chinese text in the windows needs a CJK font behind the names the programs ask for.
  for face in 宋体 SimSun 新宋体 NSimSun; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d 'WenQuanYi Zen Hei' /f >/dev/null 2>&1
  done
  wineserver -w
  touch "$WINEPREFIX/.ready"
}

start_display() {
  if [ -f "$root/xvfb.pid" ] && kill -0 "$(cat "$root/xvfb.pid")" 2>/dev/null; then
    return
  fi
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 9>&- &
  echo $! >"$root/xvfb.pid"
  local number
  read -r -t 20 number <&"$fd"
  exec {fd}<&-
  echo ":$number" >"$root/display"
}

use_xvfb() { [ -z "${DISPLAY:-}" ] || [ -n "${WINE_TEST_XVFB:-}" ]; }

(
  flock 9
  # The display comes first: a prefix whose desktop started without one cannot make windows
  # for a while.
  if use_xvfb; then
    start_display
    export DISPLAY
    DISPLAY=$(cat "$root/display")
  fi
  [ -f "$WINEPREFIX/.ready" ] || make_prefix
  # A wine server, and Wine's own background programs, that outlive each test program save
  # their start-up on every test; started here, they hold none of the test's output pipes.
  wineserver -p60 </dev/null >/dev/null 2>&1 9>&- || true
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&- || true
) 9>"$root/setup.lock"

if use_xvfb; then
  export DISPLAY
  DISPLAY=$(cat "$root/display")
fi

exec wine "$@"
