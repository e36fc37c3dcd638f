#!/usr/bin/env python3
"""Writes the seed inputs of the movie atom harness into corpus/.

First byte 0: a 'moov' atom (plain, with 64-bit times, compressed with zlib);
1: a movie file's data fork (media data, then the movie atom with a sound
track and an edit list). Run it again after changing it; the files it writes
are kept in the repository."""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
from fuzz_seeds import write_seeds  # noqa: E402


def atom(kind, body):
    return struct.pack(">I", 8 + len(body)) + kind + body


def header(kind, wide, scale, duration):
    times = struct.pack(">QQ", 0, 0) if wide else struct.pack(">II", 0, 0)
    length = struct.pack(">Q", duration) if wide else struct.pack(">I", duration)
    return atom(kind, bytes([1 if wide else 0, 0, 0, 0]) + times + struct.pack(">I", scale) + length)


def track(wide, edits):
    times = struct.pack(">QQ", 0, 0) if wide else struct.pack(">II", 0, 0)
    tkhd = atom(b"tkhd", bytes([1 if wide else 0, 0, 0, 1]) + times + struct.pack(">II", 1, 0) +
                (struct.pack(">Q", 2500) if wide else struct.pack(">I", 2500)) + bytes(60))
    elst = atom(b"elst", struct.pack(">II", 0, len(edits)) + b"".join(struct.pack(">IiI", *e) for e in edits))
    hdlr = atom(b"hdlr", struct.pack(">I4s4s", 0, b"mhlr", b"soun") + bytes(12) + b"\x0cSoundHandler")
    mdia = atom(b"mdia", header(b"mdhd", wide, 44100, 110250) + hdlr)
    tref = atom(b"tref", atom(b"twen", struct.pack(">I", 2)))
    return atom(b"trak", tkhd + atom(b"edts", elst) + tref + mdia)


def movie(wide=False, edits=((2500, 1024, 0x10000),)):
    return atom(b"moov", header(b"mvhd", wide, 1000, 2500) + bytes(80) + track(wide, edits))


def compressed(moov):
    packed = zlib.compress(moov)
    return atom(b"moov", atom(b"cmov", atom(b"dcom", b"zlib") +
                              atom(b"cmvd", struct.pack(">I", len(moov)) + packed)))


def main():
    mdat = atom(b"mdat", bytes(range(251)) * 4)
    seeds = {
        "moov-plain": b"\0" + movie(),
        "moov-wide": b"\0" + movie(wide=True),
        "moov-compressed": b"\0" + compressed(movie()),
        "file-one-edit": b"\1" + atom(b"ftyp", b"qt  " + bytes(4)) + mdat + movie(),
        "file-two-edits": b"\1" + mdat + movie(edits=((1000, 0, 0x10000), (50, 90000, 0x10000))),
        "file-compressed": b"\1" + mdat + compressed(movie()),
    }
    write_seeds(os.path.join(HERE, "corpus"), seeds)


if __name__ == "__main__":
    main()
