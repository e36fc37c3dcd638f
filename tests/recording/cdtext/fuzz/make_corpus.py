#!/usr/bin/env python3
"""Writes the seed inputs of the CD-Text harness into corpus/: a block of
titles and performers, a block with a Japanese block after it, size
information whose extents pass the data, and a lone pack. Run it again after
changing it; the files it writes are kept in the repository."""
import binascii
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from fuzz_seeds import write_seeds  # noqa: E402


def pack(kind, track, sequence, block_byte, text):
    body = bytes([kind, track, sequence, block_byte]) + text.ljust(12, b"\0")[:12]
    return body + (binascii.crc_hqx(body, 0) ^ 0xFFFF).to_bytes(2, "big")


def block(strings, number=0, double=False, last_track=1):
    packs = []
    flags = (0x80 if double else 0) | number << 4
    for kind in (0x80, 0x81):
        data = b"".join(s + (b"\0\0" if double else b"\0") for s in strings[kind])
        for at in range(0, max(len(data), 1), 12):
            packs.append(pack(kind, 0, len(packs), flags, data[at:at + 12]))
    count = len(packs)
    size = bytearray(36)
    size[0] = 0x80 if double else 0
    size[1], size[2] = 1, last_track
    size[20 + number] = count + 2
    size[28 + number] = 0x69 if double else 0x09
    for i in range(3):
        packs.append(pack(0x8F, i, count + i, flags, bytes(size[12 * i:12 * i + 12])))
    return b"".join(packs)


def main():
    folder = os.path.join(HERE, "corpus")
    english = block({0x80: [b"Album", b"Song", b"\t"], 0x81: [b"Artist", b" ", b" "]}, last_track=2)
    japanese = block({0x80: [b"\x81\x40", "桜".encode("shift_jis")], 0x81: [b"\x81\x40", b"\x81\x40"]}, 1, True)
    wide = bytearray(english)
    wide[-2 * 18 + 4 + 8] = 250  # block 0's last sequence number, far past the data
    write_seeds(folder, {
        "english": english,
        "two-blocks": english + japanese,
        "extent-past-end": bytes(wide),
        "lone-pack": pack(0x80, 120, 0, 0, b"lost"),
    })


main()
