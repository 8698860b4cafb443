#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building and testing. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  clang libclang-rt-14-dev clang-format
  wine wine64 xvfb xauth x11-utils
  locales fonts-wqy-zenhei
  cups cups-client cups-filters cups-ppdc xz-utils ghostscript poppler-utils
  imagemagick python3
)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Wine's 32-bit side, for the windows-x86 tests, only where the kernel runs 32-bit programs:
# elsewhere it would break every Wine run. (Test prefixes made before it came are made again by
# tools/wine-run.sh.) Without libcups2:i386, 32-bit programs see no printer.
if "$(dirname "$0")/runs-32bit.sh"; then
  missing=()
  for p in wine32:i386 libcups2:i386; do
    installed "$p" || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
else
  echo "This machine cannot run 32-bit programs: Wine's 32-bit side is left out, and the windows-x86 tests are skipped."
  if installed wine32:i386; then
    echo "warning: wine32:i386 is installed, yet 32-bit programs cannot run here; it breaks Wine runs (apt-get remove wine32:i386)." >&2
  fi
fi

# Code page 936 under Wine needs the zh_CN.UTF-8 locale to exist.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  $SUDO localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

# The PPDs of the real printers that the picture tests print through, from Debian's packages
# (downloaded and unpacked under build/, never installed).
"$(dirname "$0")/fetch-printer-ppds.sh"
