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
# loader there) was installed starts no program afterwards ("could not load kernel32.dll"), and one
# made by another Wine holds that Wine's libraries.
wine32=no
[ -e /usr/lib/wine/wine ] && wine32=yes
stamp="$(wine --version) wine32 $wine32"

fail() { echo "wine-run.sh: $*" >&2; exit 1; }

# The template prefix, made once per ROOT by wineboot: about 1.3 GB, nearly all of it Wine's own
# libraries and programs copied in. Every prefix is a copy of it in which those files are hard
# links (nothing writes them), so eight prefixes cost about what one does.
template=$root/template-prefix

set_up_template() {
  export WINEPREFIX=$template
  # No printer in the template: each prefix sees the printers of its own tests' CUPS server.
  export CUPS_SERVER=$root/no-printer.sock
  wineboot -i || return 1
  # A crash ends the program with a report on stderr instead of waiting in a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || return 1
  # Chinese text in the windows needs a CJK font behind the names the programs ask for.
  local face
  for face in 宋体 SimSun 新宋体 NSimSun; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d 'WenQuanYi Zen Hei' /f || return 1
  done
  wineserver -w
}

make_template() {
  local log=$root/template-prefix.log
  WINEPREFIX=$template wineserver -k >/dev/null 2>&1 || true
  rm -rf "$template"
  (set_up_template) >"$log" 2>&1 8>&- 9>&- ||
    fail "could not make the Wine prefix $template ($(df -h --output=avail "$root" | tail -n 1 | tr -d ' ') free there); its last words: $(tail -n 5 "$log")"
  echo "$stamp" >"$template/.ready"
}

is_wine_binary() {
  case "${1,,}" in
    *.dll | *.exe | *.drv | *.sys | *.nls | *.acm | *.cpl | *.ocx | *.vxd | *.tlb | *.ax | *.com | *.ds | *.mod | *.msstyles) return 0 ;;
  esac
  return 1
}

make_prefix() {
  (
    flock 8
    [ "$(cat "$template/.ready" 2>/dev/null)" = "$stamp" ] || make_template
  ) 8>"$root/template-prefix.lock"
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  cp -a --link "$template" "$WINEPREFIX" || fail "could not copy the Wine prefix to $WINEPREFIX"
  rm "$WINEPREFIX/.ready"
  # The registry, the .ini files and whatever else Wine or a test may rewrite in place become
  # files of this prefix's own.
  local file
  while IFS= read -r -d '' file; do
    is_wine_binary "$file" && continue
    cp -p "$file" "$file.own" && mv -f "$file.own" "$file" || fail "could not copy $file"
  done < <(find "$WINEPREFIX" -type f -print0)
  echo "$stamp" >"$WINEPREFIX/.ready"
}

start_display() {
  if [ -f "$xvfb_pid_file" ] && kill -0 "$(cat "$xvfb_pid_file")" 2>/dev/null; then
    return
  fi
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 9>&- &
  echo $! >"$xvfb_pid_file"
  local number
  read -r -t 20 number <&"$fd" || fail "Xvfb gave no display number within 20 s"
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
  [ "$(cat "$WINEPREFIX/.ready" 2>/dev/null)" = "$stamp" ] || make_prefix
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
