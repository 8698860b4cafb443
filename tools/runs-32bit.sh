#!/usr/bin/env bash
# runs-32bit.sh: exits 0 when this machine runs 32-bit x86 Linux programs, 1 when it does not.
#
# Machines of this kind differ: some kernels have 32-bit emulation switched off, and there Wine's
# 32-bit side must never be installed (it breaks every Wine run). The answer comes from running a
# 32-bit program: a static i386 ELF of 96 bytes, written here byte by byte (nothing downloaded,
# no compiler needed), whose only instructions are exit(42).
# ASSUME_NO_32BIT=1 answers "no" without asking, to try the path of a machine that cannot.
set -uo pipefail

[ "${ASSUME_NO_32BIT:-}" = 1 ] && exit 1

folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
program=$folder/exit42

{
  # ELF header: 32-bit, little-endian, executable, i386, entry 0x08048054, one program header.
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'
  printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'
  # Program header: the whole file loaded read and execute at 0x08048000.
  printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'
  printf '\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'
  # mov ebx, 42; mov eax, 1 (exit); int 0x80
  printf '\xbb\x2a\x00\x00\x00\xb8\x01\x00\x00\x00\xcd\x80'
} >"$program"
chmod +x "$program"

"$program" 2>/dev/null
[ $? -eq 42 ]
