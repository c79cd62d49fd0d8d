#!/usr/bin/env python3
"""Checks that a Windows executable declares itself aware of each monitor's scaling.

  manifestcheck.py PROGRAM.exe

Reads the application manifest the system reads when it starts the program (resource 1 of
the manifest type, 24) out of the executable's resource section, and requires the
per-monitor settings in it: dpiAwareness naming PerMonitorV2 (Windows 10 on) and dpiAware
"true/pm" (the older systems' word). Without them a screen scaled to 150 % would be shown
to the program as a smaller desktop, and its picture enlarged and blurred by the system.
Exit code 0 when both are there, 1 when not (one line saying what is missing), 2 for a
file that is no executable with resources.
"""

import re
import struct
import sys

RESOURCE_DIRECTORY = 2  # index of the resource table among the data directories
MANIFEST_TYPE = 24
MANIFEST_ID = 1
SUBDIRECTORY = 0x80000000


class BadInput(Exception):
    """No executable, or one without the resource wanted."""


def sections(data):
    """(resource table's address, [(address, size, file offset)] of the sections)."""
    if data[:2] != b"MZ":
        raise BadInput("not an executable (no MZ header)")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise BadInput("not a PE executable")
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    address, _ = struct.unpack_from("<II", data, directories + 8 * RESOURCE_DIRECTORY)
    if address == 0:
        raise BadInput("the executable has no resources")
    table = []
    for i in range(count):
        header = optional + optional_size + 40 * i
        size, virtual, raw_size, raw = struct.unpack_from("<IIII", data, header + 8)
        table.append((virtual, max(size, raw_size), raw))
    return address, table


def file_offset(table, address):
    for virtual, size, raw in table:
        if virtual <= address < virtual + size:
            return raw + address - virtual
    raise BadInput(f"address 0x{address:x} lies in no section")


def entries(data, base, offset):
    """(id, target) of each entry of one resource directory with numbered entries."""
    named, numbered = struct.unpack_from("<HH", data, offset + 12)
    for i in range(named + numbered):
        name, target = struct.unpack_from("<II", data, offset + 16 + 8 * i)
        yield name, target


def manifest(path):
    with open(path, "rb") as f:
        data = f.read()
    address, table = sections(data)
    base = file_offset(table, address)
    offset = base
    for wanted in (MANIFEST_TYPE, MANIFEST_ID, None):
        for name, target in entries(data, base, offset):
            if wanted is None or name == wanted:
                break
        else:
            raise BadInput(f"no manifest resource ({MANIFEST_TYPE}/{MANIFEST_ID})")
        if wanted is None:
            break
        if not target & SUBDIRECTORY:
            raise BadInput("resource table is not laid out as type, name, language")
        offset = base + (target & ~SUBDIRECTORY)
    if target & SUBDIRECTORY:
        raise BadInput("manifest resource has no data")
    data_address, size = struct.unpack_from("<II", data, base + target)
    start = file_offset(table, data_address)
    return data[start:start + size].decode("utf-8", "replace")


def check(text):
    """What is missing from the manifest's text, or None."""
    awareness = re.search(r"<dpiAwareness[^>]*>([^<]*)</dpiAwareness>", text)
    if awareness is None or "permonitorv2" not in awareness.group(1).replace(" ", "").lower().split(","):
        return "no dpiAwareness naming PerMonitorV2"
    aware = re.search(r"<dpiAware[^>]*>([^<]*)</dpiAware>", text)
    if aware is None or aware.group(1).strip().lower() != "true/pm":
        return 'no dpiAware "true/pm"'
    return None


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        missing = check(manifest(argv[1]))
    except (BadInput, OSError, struct.error) as error:
        print(f"manifestcheck: {argv[1]}: {error}", file=sys.stderr)
        return 2
    if missing:
        print(f"manifestcheck: {argv[1]}: {missing}", file=sys.stderr)
        return 1
    print("manifest: aware of each monitor's scaling (PerMonitorV2, true/pm)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
