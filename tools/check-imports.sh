#!/usr/bin/env bash
# Fails when a Windows program imports a DLL of the mingw runtime instead of carrying it inside.
set -euo pipefail
dlls=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p')
echo "$dlls"
if echo "$dlls" | grep -iE 'libstdc\+\+|libgcc|libwinpthread|mingw'; then
  echo "imports a runtime DLL" >&2
  exit 1
fi
