#!/usr/bin/env bash
# logon_recovery_test.sh SOURCE_DIR WINE_ROOT STEPS_PROGRAM: a Kestrow ended during its commit is
# started at the next logon by its logon entry, and nobody starts an update. The steps program
# makes the install and ends its Kestrow midway; then every process of the Wine prefix ends, as
# at a power cut; a restart of Wine alone recovers nothing; wineboot without arguments runs the
# current user's Run entries as a logon does; then the steps program checks the folder.
set -euo pipefail
source_dir=$1 root=$2 steps=$3
export WINE_TEST_PREFIX=logon-recovery
prefix=$root/prefix-$WINE_TEST_PREFIX
run() { "$source_dir/tools/wine-run.sh" "$root" "$@"; }

echo "== interrupt"
run "$steps" interrupt
echo "== every process of the prefix ends"
WINEPREFIX=$prefix wineserver -k || true
WINEPREFIX=$prefix wineserver -w
echo "== Wine started again"
run "$steps" still-interrupted
echo "== logon"
run wineboot.exe
echo "== check"
run "$steps" check
