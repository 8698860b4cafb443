#!/usr/bin/env python3
"""Checks that the product code's includes keep to its layers, and prints what breaks them.

  - a core (any folder named core/) includes no Windows header and, of the project, only cores
    of its own program, its program's outside_names.h and common/;
  - common/ includes only common/; win32/ only win32/ and common/;
  - a program includes nothing of the other program;
  - a program's outside_names.h (its names seen from outside) includes nothing of the project, so
    it lies below every layer of its program;
  - no two folders include each other, directly or round a circle.

Run from anywhere: tools/check-layers.py [ROOT]. Exit status 1 when anything breaks them.
"""
import re
import sys
from pathlib import Path

PROGRAMS = ("batch_print", "updater")
PRODUCT = ("common", "win32") + PROGRAMS
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
# Headers of the Windows SDK that a window-free file must not need.
WINDOWS_HEADER = re.compile(
    r"^(windows|winbase|windef|winuser|wingdi|winspool|winreg|winerror|objbase|ole2|oleauto|oaidl|"
    r"unknwn|shellapi|shlobj|shlwapi|commctrl|tlhelp32|psapi|wincodec|processthreadsapi|"
    r"synchapi|fileapi|handleapi|combaseapi|oleacc)\.h$", re.I)


def product_files(root):
    for top in PRODUCT:
        for path in sorted((root / top).rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                yield path


def project_include(root, source, name):
    """The project file an include names (root-relative, or beside the including file), if any."""
    for candidate in (root / name, source.parent / name):
        if candidate.is_file():
            return candidate.resolve().relative_to(root.resolve())
    return None


def is_core(path):
    return "core" in path.parts[:-1]


def is_outside_names(path):
    return path.parts[0] in PROGRAMS and path == Path(path.parts[0], "outside_names.h")


def allowed(source, target):
    """Why an include of target from source breaks a layer, or None."""
    top, to_top = source.parts[0], target.parts[0]
    if is_outside_names(source):
        return "outside_names.h includes nothing of the project"
    if top == "common" and to_top != "common":
        return "common/ includes only common/"
    if top == "win32" and to_top not in ("win32", "common"):
        return "win32/ includes only win32/ and common/"
    if top in PROGRAMS and to_top in PROGRAMS and to_top != top:
        return "a program includes nothing of the other"
    own_core_or_names = to_top == top and (is_core(target) or is_outside_names(target))
    if is_core(source) and not (to_top == "common" or own_core_or_names):
        return "a core includes only cores of its program, its outside_names.h and common/"
    return None


def circles(edges):
    """Each circle of folders that include one another, once."""
    found, seen, done = [], set(), set()

    def walk(node, trail):
        for nxt in sorted(edges.get(node, ())):
            if nxt in trail:
                circle = trail[trail.index(nxt):]
                key = frozenset(circle)
                if key not in seen:
                    seen.add(key)
                    found.append(circle + [nxt])
            elif nxt not in done:
                walk(nxt, trail + [nxt])
        done.add(node)

    for start in sorted(edges):
        if start not in done:
            walk(start, [start])
    return found


def main():
    default_root = Path(__file__).resolve().parent.parent
    root = Path(sys.argv[1] if len(sys.argv) > 1 else default_root).resolve()
    faults, edges = [], {}
    files = list(product_files(root))
    for path in files:
        source = path.relative_to(root)
        text = path.read_text(encoding="utf-8")
        for kind, name in INCLUDE.findall(text):
            if is_core(source) and WINDOWS_HEADER.match(Path(name).name):
                faults.append(f"{source}: includes <{name}>: a core is window-free")
            target = project_include(root, path, name) if kind == '"' else None
            if target is None:
                continue
            reason = allowed(source, target)
            if reason:
                faults.append(f"{source}: includes {target}: {reason}")
            if source.parent != target.parent and not is_outside_names(target):
                edges.setdefault(str(source.parent), set()).add(str(target.parent))
    for circle in circles(edges):
        faults.append("folders include one another: " + " -> ".join(circle))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"layers kept: {len(files)} files, {len(edges)} folders that include others")
    return 0


if __name__ == "__main__":
    sys.exit(main())
