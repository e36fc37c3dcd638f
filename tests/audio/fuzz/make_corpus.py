#!/usr/bin/env python3
"""Writes the seed inputs of the sound file harness into corpus/.

First byte 0: an AIFF or AIFF-C file; 1: the resource fork of a Sound
Designer II file (format texts, a region list and a marker list). Run it again
after changing it; the files it writes are kept in the repository."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
from fuzz_seeds import resource_fork, write_seeds  # noqa: E402

RATE_44100 = bytes([0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0])


def chunk(cid, body):
    pad = b"\0" if len(body) % 2 else b""
    return cid + struct.pack(">I", len(body)) + body + pad


def aiff(form, compression=b"", extra=b""):
    samples = bytes(range(40))
    comm = struct.pack(">hIh", 2, 10, 16) + RATE_44100 + compression
    ssnd = struct.pack(">II", 0, 0) + samples
    body = form + extra + chunk(b"COMM", comm) + chunk(b"SSND", ssnd)
    return b"FORM" + struct.pack(">I", len(body)) + body


def pstring(text):
    return bytes([len(text)]) + text


def sd2_fork():
    regions = struct.pack(">hII", 1, 12, 56) + b"\0" * 8
    for number, first, end, name in ((1, 0, 1000, b"One"), (3, 1000, 90000, b"Three")):
        record = struct.pack(">III", number, first, end) + b"\0" * 12 + pstring(name)
        regions += record.ljust(56, b"\0")
    markers = struct.pack(">hIh", 1, 0, 2)
    for kind, position, text in ((1, 2000, b"a"), (2, 1500, b"second")):
        markers += struct.pack(">hhI", kind, 1, position) + b"\0" * 8 + struct.pack(">I", len(text)) + text
    return resource_fork([
        (b"STR ", 1000, pstring(b"2")),
        (b"STR ", 1001, pstring(b"44100.000")),
        (b"STR ", 1002, pstring(b"2")),
        (b"ddRL", 1000, regions),
        (b"sdML", 1000, markers),
    ])


write_seeds(os.path.join(HERE, "corpus"), {
    "aiff": b"\0" + aiff(b"AIFF"),
    "aifc-sowt": b"\0" + aiff(b"AIFC", b"sowt"),
    "aiff-odd-chunk": b"\0" + aiff(b"AIFF", extra=chunk(b"NAME", b"abc")),
    "sd2-fork": b"\1" + sd2_fork(),
})
