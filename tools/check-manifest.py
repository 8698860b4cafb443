#!/usr/bin/env python3
"""check-manifest.py PROGRAM.exe

Fails (exit 1, one "refused: ..." line per fault) when the application manifest embedded in a
Windows program (RT_MANIFEST resource 1) would not give it the start-up the programs rely on:
- the manifest is missing or is not well-formed XML;
- its assemblyIdentity names another processorArchitecture than the PE header (Windows then
  refuses to start the program: "side-by-side configuration is incorrect");
- it does not ask for asInvoker, Common Controls 6.0.0.0, every supportedOS id from Windows 7
  to Windows 10, or per-monitor DPI awareness (dpiAware true/pm and dpiAwareness PerMonitorV2).
Prints the manifest first, so the test log holds it.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_MANIFEST = 24
MACHINES = {0x014C: "x86", 0x8664: "amd64"}
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10",
}


class NotAProgram(Exception):
    pass


class PeFile:
    """The parts of a PE file that the check reads: machine, sections, resource directory."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise NotAProgram("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise NotAProgram("no PE header")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = self.u16(optional)
        if magic == 0x10B:
            directories = optional + 96
        elif magic == 0x20B:
            directories = optional + 112
        else:
            raise NotAProgram("unknown optional header 0x%x" % magic)
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<IIII", data, table + i * 40 + 8)
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_offset, raw_size))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset_of(self, rva):
        for virtual_address, size, raw_offset, raw_size in self.sections:
            if virtual_address <= rva < virtual_address + size:
                if rva - virtual_address >= raw_size:
                    break
                return raw_offset + rva - virtual_address
        raise NotAProgram("address 0x%x lies in no section" % rva)

    def directory_entries(self, directory_rva):
        """(id or name, is_directory, rva) of each entry of one resource directory."""
        offset = self.offset_of(directory_rva)
        named, numbered = struct.unpack_from("<HH", self.data, offset + 12)
        entries = []
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, offset + 16 + i * 8)
            key = None if name & 0x80000000 else name
            entries.append((key, bool(target & 0x80000000), self.resource_rva + (target & 0x7FFFFFFF)))
        return entries

    def resource(self, type_id, name_id):
        """The bytes of resource type_id/name_id (its first language), or None."""
        if not self.resource_rva:
            return None
        for type_key, type_is_directory, type_rva in self.directory_entries(self.resource_rva):
            if type_key != type_id or not type_is_directory:
                continue
            for name_key, name_is_directory, name_rva in self.directory_entries(type_rva):
                if name_key != name_id or not name_is_directory:
                    continue
                for _, is_directory, leaf_rva in self.directory_entries(name_rva):
                    if is_directory:
                        continue
                    data_rva, size = struct.unpack_from("<II", self.data, self.offset_of(leaf_rva))
                    start = self.offset_of(data_rva)
                    return self.data[start:start + size]
        return None


def local(tag):
    """An element's name without its XML namespace."""
    return tag.rsplit("}", 1)[-1]


def elements(root, name):
    return [element for element in root.iter() if local(element.tag) == name]


def listed(values):
    return ", ".join(str(value) for value in values) or "missing"


def faults_of(manifest, architecture):
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as error:
        return ["the manifest is not well-formed XML (%s)" % error]
    faults = []

    own = [element for element in root if local(element.tag) == "assemblyIdentity"]
    named = own[0].get("processorArchitecture") if own else None
    if named != architecture:
        faults.append("the manifest names processorArchitecture %s, the program is %s" % (named, architecture))

    levels = [element.get("level") for element in elements(root, "requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        faults.append("requestedExecutionLevel is %s, not asInvoker" % listed(levels))

    controls = [identity for identity in elements(root, "assemblyIdentity")
                if identity.get("name") == "Microsoft.Windows.Common-Controls"]
    if not any(identity.get("version") == "6.0.0.0" for identity in controls):
        faults.append("no dependency on Common Controls 6.0.0.0")

    ids = {(element.get("Id") or "").lower() for element in elements(root, "supportedOS")}
    for os_id, system in SUPPORTED_OS.items():
        if os_id not in ids:
            faults.append("supportedOS %s (%s) is missing" % (system, os_id))

    aware = [(element.text or "").strip().lower() for element in elements(root, "dpiAware")]
    if aware != ["true/pm"]:
        faults.append("dpiAware is %s, not true/pm" % listed(aware))
    awareness = [(element.text or "").split(",")[0].strip() for element in elements(root, "dpiAwareness")]
    if awareness != ["PerMonitorV2"]:
        faults.append("dpiAwareness does not ask for PerMonitorV2 first (%s)" % listed(awareness))
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = sys.argv[1]
    with open(program, "rb") as file:
        pe = PeFile(file.read())
    architecture = MACHINES.get(pe.machine, "machine 0x%x" % pe.machine)
    manifest = pe.resource(RT_MANIFEST, 1)
    print("%s: %s" % (program, architecture))
    if manifest is None:
        faults = ["no manifest (RT_MANIFEST resource 1)"]
    else:
        print(manifest.decode("utf-8", "replace"))
        faults = faults_of(manifest, architecture)
    for fault in faults:
        print("refused: " + fault)
    if faults:
        return 1
    print("manifest fits: %s, asInvoker, Common Controls 6, Windows 7 to 10, per-monitor DPI" % architecture)
    return 0


if __name__ == "__main__":
    sys.exit(main())
