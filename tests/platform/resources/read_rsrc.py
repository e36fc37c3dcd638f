#!/usr/bin/env python3
"""An independent reader of the classic resource-fork layout, for tests.

Prints the map attributes, then one line per resource in map order:
    <type as hex> <id> <attributes> <name as hex or -> <data as hex or ->
"""
import struct
import sys


def main(path):
    fork = open(path, "rb").read()
    data_off, map_off, _data_len, map_len = struct.unpack(">IIII", fork[:16])
    rmap = fork[map_off:map_off + map_len]
    attrs, type_list, name_list = struct.unpack(">HHH", rmap[22:28])
    print("map", attrs)
    type_count = (struct.unpack(">H", rmap[type_list:type_list + 2])[0] + 1) & 0xFFFF
    for t in range(type_count):
        entry = type_list + 2 + 8 * t
        code, count, refs = struct.unpack(">4sHH", rmap[entry:entry + 8])
        for r in range(count + 1):
            ref = type_list + refs + 12 * r
            rid, name_off, word = struct.unpack(">hHI", rmap[ref:ref + 8])
            name = b""
            if name_off != 0xFFFF:
                at = name_list + name_off
                name = rmap[at + 1:at + 1 + rmap[at]]
            at = data_off + (word & 0xFFFFFF)
            size = struct.unpack(">I", fork[at:at + 4])[0]
            body = fork[at + 4:at + 4 + size]
            print(code.hex(), rid, word >> 24, name.hex() or "-", body.hex() or "-")


if __name__ == "__main__":
    main(sys.argv[1])
