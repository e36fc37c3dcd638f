#!/usr/bin/env python3
"""Writes the seed inputs of the session-records harness into corpus/.

Each seed is a mode byte and a small ISO 9660 volume from sector 16 on: the
primary descriptor, the terminator, the root folder holding one file, and
the path table, whose six bytes the file's data shares.
Run it again after changing it; the files it writes are kept in the
repository."""
import os
import struct

import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from fuzz_seeds import write_seed  # noqa: E402
SECTOR = 2048


def both16(v):
    return struct.pack("<H", v) + struct.pack(">H", v)


def both32(v):
    return struct.pack("<I", v) + struct.pack(">I", v)


def record(extent, size, name, folder):
    date = bytes([124, 1, 2, 3, 4, 5, 0])
    body = both32(extent) + both32(size) + date + bytes([2 if folder else 0, 0, 0]) + both16(1)
    body += bytes([len(name)]) + name
    if len(name) % 2 == 0:
        body += b"\0"  # the record's length is even
    return bytes([len(body) + 2, 0]) + body


def volume():
    root, table = 18, 19
    pvd = bytearray(SECTOR)
    pvd[0:8] = b"\x01CD001\x01\x00"
    pvd[8:40] = b"LINUX".ljust(32)
    pvd[40:72] = b"SEED".ljust(32)
    pvd[80:88] = both32(20)
    pvd[120:124] = both16(1)
    pvd[124:128] = both16(1)
    pvd[128:132] = both16(SECTOR)
    pvd[132:140] = both32(10)
    pvd[140:144] = struct.pack("<I", table)
    pvd[148:152] = struct.pack(">I", table)
    root_record = record(root, SECTOR, b"\0", True)
    pvd[156:156 + len(root_record)] = root_record
    pvd[881] = 1
    terminator = bytearray(SECTOR)
    terminator[0:7] = b"\xffCD001\x01"
    entries = (record(root, SECTOR, b"\0", True) + record(root, SECTOR, b"\1", True) +
               record(table, 6, b"README.TXT;1", False))
    root_sector = entries.ljust(SECTOR, b"\0")
    path_table = struct.pack("<BBIH", 1, 0, root, 1) + b"\0\0"
    return bytes(pvd) + bytes(terminator) + root_sector + path_table


def main():
    folder = os.path.join(HERE, "corpus")
    image = volume()
    # Mode bits: 0-1 the reading (import, import, append, rebuild), 2 Joliet,
    # 3 numbered session, 4 earlier session, 5 merge only.
    for name, mode in (("import", 0x00), ("import-joliet-numbered", 0x0C), ("append", 0x02), ("rebuild", 0x03)):
        write_seed(folder, name, bytes([mode]) + image)


if __name__ == "__main__":
    main()
