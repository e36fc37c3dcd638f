#!/usr/bin/env python3
"""Writes the seed inputs of the desktop database harness into corpus/.

Each seed is a small database of 512-byte nodes: a header node with its map,
leaf nodes on the leaf chain holding file-id records (type 3) among others,
and a free node, the way the tests' own fixture lays it out. Run it again
after changing it; the files it writes are kept in the repository."""
import os
import struct

import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from fuzz_seeds import write_seeds  # noqa: E402
NODE = 512
GARBAGE = 0xAA


def file_id(number, payload):
    return bytes([5, 3]) + struct.pack(">I", number) + bytes(0x11 + i for i in range(payload))


def other(kind):
    return bytes([7, kind]) + b"ICN#" + bytes([0, 1, 0x55, 0x66])


def header(first_leaf, total, used):
    node = bytearray(NODE)
    node[8] = 1
    node[10:12] = struct.pack(">H", 3)
    node[14:16] = struct.pack(">H", 1)
    node[16:20] = struct.pack(">I", first_leaf)
    node[24:28] = struct.pack(">I", first_leaf)
    node[32:34] = struct.pack(">H", NODE)
    node[34:36] = struct.pack(">H", 37)
    node[36:40] = struct.pack(">I", total)
    for n in used:
        node[248 + n // 8] |= 0x80 >> (n % 8)
    for i, offset in enumerate((14, 120, 248, 504)):
        node[NODE - 2 * (i + 1):NODE - 2 * i] = struct.pack(">H", offset)
    return node


def leaf(forward, records):
    node = bytearray([GARBAGE] * NODE)
    node[0:14] = bytes(14)
    node[0:4] = struct.pack(">I", forward)
    node[8] = 0xFF
    node[9] = 1
    node[10:12] = struct.pack(">H", len(records))
    offset = 14
    for i, record in enumerate(records):
        node[NODE - 2 * (i + 1):NODE - 2 * i] = struct.pack(">H", offset)
        node[offset:offset + len(record)] = record
        offset += len(record)
    i = len(records)
    node[NODE - 2 * (i + 1):NODE - 2 * i] = struct.pack(">H", offset)
    return node


def database(nodes):
    data = header(1, nodes, range(3))
    data += leaf(2, [file_id(10, 10), other(0x02), file_id(20, 12)])
    data += leaf(0, [file_id(30, 8), file_id(40, 0)])
    for _ in range(nodes - 3):
        data += bytes([GARBAGE] * NODE)
    return bytes(data)


def main():
    write_seeds(os.path.join(HERE, "corpus"), (("two-leaves", database(4)), ("no-free-node", database(3))))


if __name__ == "__main__":
    main()
