#!/usr/bin/env python3
"""Writes the seed inputs of the compressed-image harness into corpus/.

First byte 0: a small UDIF image (a raw and a zlib run, the partition list,
the resource-fork image and the 'koly' trailer); 1: an old-style 'bcem' chunk
list; 2: an ADC stream after its expected length. Run it again after changing
it; the files it writes are kept in the repository."""
import os
import struct
import zlib

import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from fuzz_seeds import resource_fork, write_seed  # noqa: E402


def run(kind, first, count, offset, length):
    return struct.pack(">IIQQQQ", kind, 0, first, count, offset, length)


def udif_image():
    raw = bytes(range(256)) * 2
    packed = zlib.compress(b"\x42" * 1024)
    data = raw + packed
    mish = struct.pack(">4sIQQQII", b"mish", 1, 0, 3, 0, 1024, 0) + b"\0" * (200 - 40) + struct.pack(">I", 3)
    mish += run(1, 0, 1, 0, 512) + run(0x80000005, 1, 2, 512, len(packed)) + run(0xFFFFFFFF, 3, 0, 0, 0)
    plst = b"\0" * 512 + b"\0" * 6 + struct.pack(">H", 1) + b"\0" * 512
    fork = resource_fork([(b"plst", 0, plst), (b"blkx", 0, mish)])
    trailer = bytearray(512)
    trailer[0:16] = struct.pack(">4sIII", b"koly", 4, 512, 1)
    trailer[24:56] = struct.pack(">QQQQ", 0, len(data), len(data), len(fork))
    trailer[56:64] = struct.pack(">II", 1, 1)
    trailer[488:500] = struct.pack(">IQ", 1, 3)
    return data + fork + bytes(trailer)


def bcem():
    body = bytearray(128)
    body[68:72] = struct.pack(">I", 8)
    body[124:128] = struct.pack(">I", 3)
    for first, kind, offset, length in ((0, 0x83, 0, 300), (4, 0x00, 300, 0), (8, 0xFF, 300, 0)):
        body += struct.pack(">III", first << 8 | kind, offset, length)
    return bytes(body)


def write(name, data):
    write_seed(os.path.join(HERE, "corpus"), name, data)


def main():
    write("udif-image", b"\0" + udif_image())
    write("bcem-list", b"\1" + bcem())
    write("adc-literal", b"\2" + struct.pack(">H", 5) + b"\x84hello")
    # "abc" as literals, then six bytes copied from three back.
    write("adc-copy", b"\2" + struct.pack(">H", 9) + b"\x82abc\x0c\x02")


if __name__ == "__main__":
    main()
