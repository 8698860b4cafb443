#!/usr/bin/env bash
# Sets up what is missing, builds every preset and runs its tests, then checks the format:
#   native       the cores' unit tests, with sanitizers
#   fuzz         each fuzz target for 20 s, clang with ASan and UBSan
#   windows      the 64-bit programs and their tests under Wine and Xvfb
#   windows-x86  the 32-bit programs and the same tests under Wine's 32-bit side; where this
#                machine cannot run 32-bit programs, only their import and manifest checks, and
#                the stage times say that the tests were skipped
#   reproducible the shipped programs of both Windows builds built again in another folder and
#                compared byte for byte; their SHA-256 printed
# Extra arguments go to every ctest run, e.g. tools/test.sh -R TextFile
set -euo pipefail
cd "$(dirname "$0")/.."

timings=()
stage() {
  local name=$1 start=$SECONDS
  shift
  printf '\n== %s\n' "$name"
  "$@"
  timings+=("$(printf '%-24s %4d s' "$name" $((SECONDS - start)))")
}
report() { printf '\n== Stage times\n'; printf '%s\n' "${timings[@]}"; }
# The Windows tests run as on a machine whose own print service has a default printer: a print
# server of their own stands in for it, named by CUPS_SERVER as Wine finds one. A test meant to
# see no printer is pinned to a server that does not exist (cmake/Testing.cmake), so it sees none.
machine_print_service=build/machine-print-service
trap 'report; tools/stop-wine.sh build/windows/wine; tools/stop-wine.sh build/windows-x86/wine
      tests/printer/test-printer.sh stop $machine_print_service' EXIT

stage setup tools/setup.sh

# The builds and their Wine prefixes take about 3.3 GB; a full disk fails Wine tests at random.
mkdir -p build
free_kb=$(df --output=avail -k build | tail -n 1)
if [ "$free_kb" -lt $((4 * 1024 * 1024)) ]; then
  echo "warning: only $((free_kb / 1024)) MB free under build/; the builds and their Wine prefixes need about 3.3 GB" >&2
fi
# Where this machine cannot run 32-bit programs, the 32-bit build registers no Wine test at all
# (listing a test program's tests would start it under Wine): only its checks run.
x86_runs=ON
tools/runs-32bit.sh || x86_runs=OFF
tests/printer/test-printer.sh start "$machine_print_service" >/dev/null
for preset in native fuzz windows windows-x86; do
  options=""
  [ "$preset" = windows-x86 ] && options="-DRUN_WINDOWS_PROGRAMS=$x86_runs"
  stage "$preset build" bash -c "cmake --preset $preset $options >/dev/null && cmake --build --preset $preset"
  if [ "$preset" = windows-x86 ] && [ "$x86_runs" = OFF ]; then
    skipped="windows-x86 tests: skipped: this machine cannot run 32-bit programs"
    printf '\n%s\n' "$skipped"
    stage "$preset checks" ctest --preset "$preset" -L 'imports|manifest' "$@"
    timings+=("$skipped")
    continue
  fi
  stage "$preset tests" env CUPS_SERVER="$(realpath $machine_print_service)/cups.sock" ctest --preset "$preset" "$@"
done
stage reproducible tools/check-reproducible.sh windows windows-x86
stage format tools/check-format.sh
