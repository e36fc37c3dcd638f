#!/usr/bin/env python3
"""Writes the seed inputs of the MP3 harness into corpus/.

First byte 0: an ID3v2.3 tag with title, artist and genre frames and an
unsynchronised one; 1: the 125 bytes of an ID3v1 block after "TAG"; 2: an
MP3 file: silent MPEG-1 Layer III frames, once between an ID3v2 and an
ID3v1 tag. Run it again after changing it; the
files it writes are kept in the repository."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from fuzz_seeds import write_seeds  # noqa: E402


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame(fid, text):
    data = b"\x00" + text
    return fid + struct.pack(">I", len(data)) + b"\x00\x00" + data


def id3v2(frames, flags=0):
    body = b"".join(frames) + b"\x00" * 16
    return b"ID3\x03\x00" + bytes([flags]) + syncsafe(len(body)) + body


def id3v1(title, artist, genre):
    def field(text, size):
        return text[:size].ljust(size, b"\x00")
    return b"TAG" + field(title, 30) + field(artist, 30) + field(b"", 30) + b"2004" + field(b"", 30) + bytes([genre])


# 128 kbit/s, 44100 Hz, joint stereo, no padding: 417 bytes, silent.
SILENT_FRAME = b"\xff\xfb\x90\x64" + b"\x00" * 413

TAG = id3v2([frame(b"TIT2", b"Song"), frame(b"TPE1", b"Artist"), frame(b"TCON", b"(17)"),
             frame(b"TLEN", b"245000")])

write_seeds(os.path.join(HERE, "corpus"), {
    "id3v2-frames": b"\x00" + TAG,
    "id3v2-unsync": b"\x00" + id3v2([frame(b"TIT2", b"A\xff\x00\xe0B")], flags=0x80),
    "id3v1-block": b"\x01" + id3v1(b"Old Song", b"Old Artist", 17)[3:],
    "stream-tagged": b"\x02" + TAG + SILENT_FRAME * 12 + id3v1(b"Old Song", b"Old Artist", 17),
    "stream-plain": b"\x02" + SILENT_FRAME * 4,
})
