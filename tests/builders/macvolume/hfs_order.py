#!/usr/bin/env python3
"""Prints the files of an HFS volume in the order their forks lie on it.

usage: hfs_order.py IMAGE OFFSET
OFFSET is the byte where the volume starts in IMAGE. Each line is the first
allocation block of the file's forks, a tab, and the file's name (a carriage
return in a name is printed as \\r).
"""
import struct
import sys


def main():
    image, offset = sys.argv[1], int(sys.argv[2])
    with open(image, "rb") as f:
        data = f.read()
    mdb = data[offset + 1024: offset + 1536]
    if mdb[0:2] != b"BD":
        sys.exit("not an HFS volume")
    block_size = struct.unpack(">I", mdb[20:24])[0]
    first_block = struct.unpack(">H", mdb[28:30])[0]
    start, count = struct.unpack(">HH", mdb[150:154])
    base = offset + first_block * 512 + start * block_size
    catalog = data[base: base + count * block_size]
    header = catalog[14:14 + 106]
    node_size = struct.unpack(">H", header[18:20])[0]
    leaf = struct.unpack(">I", header[10:14])[0]
    files = []
    while leaf:
        node = catalog[leaf * node_size: (leaf + 1) * node_size]
        forward, kind, records = struct.unpack(">I4xbxH", node[0:12])
        if kind != -1:
            sys.exit("damaged leaf chain")
        for i in range(records):
            at = struct.unpack(">H", node[node_size - 2 * (i + 1): node_size - 2 * i])[0]
            key_length = node[at]
            name = node[at + 7: at + 7 + node[at + 6]].decode("mac_roman")
            record = node[at + ((key_length + 2) & ~1):]
            if record[0] != 2:
                continue
            data_start, data_blocks = struct.unpack(">HH", record[74:78])
            res_start, res_blocks = struct.unpack(">HH", record[86:90])
            starts = [s for s, n in ((data_start, data_blocks), (res_start, res_blocks)) if n]
            if starts:
                files.append((min(starts), name))
        leaf = forward
    for first, name in sorted(files):
        print("%d\t%s" % (first, name.replace("\r", "\\r")))


if __name__ == "__main__":
    main()
