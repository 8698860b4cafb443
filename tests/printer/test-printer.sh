#!/usr/bin/env bash
# test-printer.sh VERB DIR [ARGS]: a private print server whose virtual printers keep every job,
# for the tests. Never touches the machine's own print service.
#
#   start DIR [PPD...]  start the server (configuration, spool and logs under DIR), add the
#                    printer "GravelinTest" (A4, 300 dpi PostScript) and make it the default;
#                    add a printer of each PPD given (a real printer's), named after the file
#                    without ".ppd", set to A4
#   stop DIR         stop that server
#   env DIR          print CUPS_SERVER=DIR/cups.sock: the variable a Wine process needs to see
#                    the printer (Wine takes the server's default printer as its own)
#   jobs DIR         list the kept jobs, oldest first: "ID<TAB>FILE<TAB>TITLE" per line; FILE is
#                    the PostScript as Wine sent it, TITLE its %%Title line
#   render DIR FILE OUT DPI  render the first page of a job (FILE) to a PPM picture (Ghostscript)
#
# Each job's data is kept as DIR/spool/dNNNNN-001 (PreserveJobFiles); nothing is printed.
set -euo pipefail

verb=${1:-}
dir=${2:-}
[ -n "$verb" ] && [ -n "$dir" ] || { sed -n '2,18p' "$0" >&2; exit 2; }
dir=$(realpath -m "$dir")
printer=GravelinTest
socket=$dir/cups.sock

start() {
  stop_server
  rm -rf "$dir"
  mkdir -p "$dir"/{spool/tmp,cache,state,log,conf/ppd,conf/ssl}
  # cupsd runs its filters as lp: the folders above must be reachable for it.
  chmod 755 "$dir" "$dir"/conf "$dir"/log
  cat >"$dir/conf/cupsd.conf" <<CONF
Listen $socket
LogLevel warn
PreserveJobFiles Yes
PreserveJobHistory Yes
MaxJobs 0
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
DefaultPaperSize A4
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cat >"$dir/conf/cups-files.conf" <<CONF
User lp
Group lp
SystemGroup root
FileDevice Yes
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerRoot $dir/conf
CONF
  setsid cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" </dev/null >>"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 100); do
    [ -S "$socket" ] && CUPS_SERVER=$socket lpstat -r >/dev/null 2>&1 && break
    sleep 0.1
  done
  export CUPS_SERVER=$socket
  lpstat -r >/dev/null || { echo "print server did not start; see $dir/log" >&2; cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null; exit 1; }
  lpadmin -p "$printer" -E -v file:///dev/null -m drv:///sample.drv/generic.ppd -o PageSize=A4 -o media=A4
  lpadmin -d "$printer"
  local ppd
  for ppd in "$@"; do add_printer "$ppd"; done
  echo "CUPS_SERVER=$socket"
}

# A real printer's PPD, its filters left out: every job is kept as the PostScript that Wine sent,
# and the server need not have the vendor's filters to take it.
add_printer() {
  local ppd=$1 name
  name=$(basename "$ppd" .ppd)
  [ -f "$ppd" ] || { echo "no PPD $ppd: tools/fetch-printer-ppds.sh (which tools/setup.sh runs) fetches it" >&2; exit 1; }
  grep -v -E '^\*cupsFilter2?:' "$ppd" >"$dir/conf/$name.ppd"
  lpadmin -p "$name" -E -v file:///dev/null -P "$dir/conf/$name.ppd" -o PageSize=A4 -o media=A4
}

stop_server() {
  [ -f "$dir/cupsd.pid" ] || return 0
  local pid
  pid=$(cat "$dir/cupsd.pid")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$dir/cupsd.pid" "$socket"
}

jobs() {
  shopt -s nullglob
  local file
  for file in "$dir"/spool/d*-001; do
    local id=${file##*/d}
    id=$((10#${id%-001}))
    local title
    title=$(grep -a -m1 '^%%Title:' "$file" | sed 's/^%%Title: *//' | tr -d '\r') || true
    printf '%s\t%s\t%s\n' "$id" "$file" "$title"
  done
}

render() {
  local file=$3 out=$4 dpi=$5
  gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=ppmraw -r"$dpi" \
     -sOutputFile="$out" "$file"
}

case $verb in
  start) start "${@:3}" ;;
  stop) stop_server ;;
  env) echo "CUPS_SERVER=$socket" ;;
  jobs) jobs ;;
  render) render "$@" ;;
  *) echo "unknown verb $verb" >&2; exit 2 ;;
esac
