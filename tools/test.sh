#!/usr/bin/env bash
# Sets up what is missing, builds both presets and runs every test: the native unit tests of
# the cores (with sanitizers) and the Windows tests under Wine and Xvfb.
# Extra arguments go to both ctest runs, e.g. tools/test.sh -R TextFile
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

cmake --preset native
cmake --build --preset native
ctest --preset native "$@"

cmake --preset windows
cmake --build --preset windows
trap 'tools/stop-wine.sh build/windows/wine' EXIT
ctest --preset windows "$@"
