#!/usr/bin/env python3
"""check-imports.py --objdump OBJDUMP --compiler CXX PROGRAM.exe

Fails (exit 1, one "refused: ..." line per fault) when a Windows program would not start on
Windows 7 SP1 (32- or 64-bit) as one self-contained file:
- it imports from a DLL outside the allow-list of DLLs that Windows 7 ships (which also
  refuses the mingw runtime DLLs and the api-ms-win-* sets);
- it imports a function that the Windows headers do not declare when compiled for Windows 7
  (_WIN32_WINNT=0x0601), checked by compiling a file that takes the address of each one;
- it imports a function on the deny list: newer than Windows 7, yet declared by the mingw-w64
  headers whatever _WIN32_WINNT says.
Prints the imports by DLL first, so the test log holds the whole list.
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

# DLLs of Windows 7 SP1 that the programs may import (names compared without case).
ALLOWED_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll",
    "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "advapi32.dll",
    "winspool.drv", "windowscodecs.dll", "version.dll", "psapi.dll", "uxtheme.dll", "oleacc.dll",
    # The C runtime that every Windows since 2000 carries; mingw-w64 links against it.
    "msvcrt.dll",
}

# The C runtime's own functions are not Windows API: the headers below do not declare them.
UNCHECKED_DLLS = {"msvcrt.dll"}

# Newer than Windows 7 SP1 (all Windows 8) but declared by the mingw-w64 headers even at
# _WIN32_WINNT=0x0601: refused by name. Found by compiling each candidate at that floor; the
# per-monitor DPI family (Windows 8.1 and 10) is hidden by the headers and needs no entry here.
DENIED_FUNCTIONS = {
    "GetSystemTimePreciseAsFileTime", "CopyFile2", "GetOverlappedResultEx",
    "WaitOnAddress", "WakeByAddressSingle", "WakeByAddressAll",
    "SetDefaultDllDirectories", "AddDllDirectory", "RemoveDllDirectory",
    "CreateFileMappingFromApp", "MapViewOfFileFromApp",
    "InitializeSynchronizationBarrier", "EnterSynchronizationBarrier",
    "DeleteSynchronizationBarrier",
}

# Headers that declare every Windows function the programs may use.
HEADERS = """
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#define UNICODE
#define _UNICODE
#define _WIN32_WINNT 0x0601
#define WINVER 0x0601
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <ole2.h>
#include <oleauto.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <winspool.h>
#include <wincodec.h>
#include <tlhelp32.h>
#include <psapi.h>
#include <uxtheme.h>
#include <oleacc.h>
#include <winver.h>
"""


def read_imports(objdump, program):
    """{dll name: [function names or '#ordinal']} from objdump -p."""
    text = subprocess.run([objdump, "-p", program], check=True, capture_output=True,
                          text=True).stdout
    imports = collections.OrderedDict()
    dll = None
    for line in text.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1)
            imports[dll] = []
            continue
        if dll is None:
            continue
        if not line.strip():
            continue
        if re.match(r"\s*vma:", line):
            continue
        # "\t<vma>\t<hint>  <name>" or, imported by ordinal, "\t<vma>\t<ordinal>  <none>"
        m = re.match(r"\t[0-9a-fA-F]+\t\s*([0-9]+)\s+(\S+)$", line)
        if m:
            imports[dll].append(m.group(2) if m.group(2) != "<none>" else "#" + m.group(1))
            continue
        # The table's summary line, or another table of the dump: this DLL's list has ended.
        dll = None
    return imports


def undeclared_functions(compiler, names):
    """The names that the Windows headers at _WIN32_WINNT=0x0601 do not declare."""
    if not names:
        return set()
    undeclared = set()
    remaining = sorted(set(names))
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "imports.cpp")
        # Each undeclared name is one error; compile again without them until the file is clean,
        # so that no error is lost to the compiler's error limit.
        for _ in range(20):
            with open(source, "w") as f:
                f.write(HEADERS)
                f.write("void take_addresses() {\n")
                for i, name in enumerate(remaining):
                    f.write(f"  auto a{i} = &::{name}; (void)a{i};\n")
                f.write("}\n")
            result = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", "-fmax-errors=0", source],
                                    capture_output=True, text=True,
                                    env=dict(os.environ, LC_ALL="C", LANG="C"))
            if result.returncode == 0:
                return undeclared
            found = set(re.findall(r"'::(\w+)' has not been declared", result.stderr))
            found |= set(re.findall(r"'(\w+)' is not a member of '::'", result.stderr))
            found &= set(remaining)
            if not found:
                sys.exit("check-imports: the header check failed for another reason:\n" + result.stderr)
            undeclared |= found
            remaining = [n for n in remaining if n not in found]
    sys.exit("check-imports: the header check did not settle")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--compiler", required=True)
    parser.add_argument("program")
    args = parser.parse_args()

    imports = read_imports(args.objdump, args.program)
    if not imports:
        sys.exit(f"check-imports: no import table found in {args.program}")
    faults = []
    checked = []
    for dll, functions in imports.items():
        print(f"{dll}: {' '.join(functions)}")
        if dll.lower() not in ALLOWED_DLLS:
            faults.append(f"{dll} is not a DLL of Windows 7 on the allow-list")
            continue
        if dll.lower() in UNCHECKED_DLLS:
            continue
        for name in functions:
            if name.startswith("#"):
                faults.append(f"{dll} {name}: imported by ordinal, which cannot be checked")
            elif name in DENIED_FUNCTIONS:
                faults.append(f"{dll} {name}: newer than Windows 7 (deny list)")
            else:
                checked.append(name)
    for name in sorted(undeclared_functions(args.compiler, checked)):
        faults.append(f"{name}: not declared by the Windows headers at _WIN32_WINNT=0x0601")

    count = sum(len(f) for f in imports.values())
    if faults:
        for fault in faults:
            print(f"refused: {fault}")
        print(f"{args.program}: {len(faults)} fault(s) in {count} imports")
        return 1
    print(f"{args.program}: {count} imports from {len(imports)} DLLs, all on Windows 7 SP1")
    return 0


if __name__ == "__main__":
    sys.exit(main())
