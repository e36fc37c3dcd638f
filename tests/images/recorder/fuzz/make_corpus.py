#!/usr/bin/env python3
"""Writes the seed inputs of this folder's harnesses into corpus/<harness>/.

The seeds are small, valid inputs the fuzzer starts from: resource forks in the
classic layout (an audio disc image's resources among them), the same forks
inside AppleDouble partners, and the tail of an encrypted image. Run it again
after changing it; the files it writes are kept in the repository."""
import os
import struct

import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from fuzz_seeds import resource_fork, write_seed  # noqa: E402


def pstr(text):
    return bytes([len(text)]) + text


def apple_double(fork):
    finder = b"Sd2fZAv3" + b"\0" * 24
    header = struct.pack(">II", 0x00051607, 0x00020000) + b"\0" * 16 + struct.pack(">H", 2)
    first = len(header) + 24
    entries = struct.pack(">III", 9, first, 32) + struct.pack(">III", 2, first + 32, len(fork))
    return header + entries + finder + fork


def regions(count):
    body = struct.pack(">HIII", 1, 12, 56, 0) + struct.pack(">I", count + 1)
    for i in range(1, count + 1):
        name = pstr(b"Track %d" % i).ljust(32, b"\0")
        body += struct.pack(">iiiiii", i, (i - 1) * 176400, i * 176400, (i - 1) * 176400, 0, 0) + name
    return body


def markers(names):
    body = struct.pack(">HIH", 1, 0, len(names))
    for i, name in enumerate(names, 1):
        body += struct.pack(">HHiIHHI", 1, 1, i * 5000, 0, 0x5F6E, i, len(name)) + name
    return body


def audio_image(tracks, upc=pstr(b"0123456789012"), size=b"2", rate=b"44100", channels=b"2"):
    res = [(b"STR ", 1000, pstr(size)), (b"STR ", 1001, pstr(rate)), (b"STR ", 1002, pstr(channels))]
    for i in range(1, tracks + 1):
        res.append((b"KAit", i, bytes([i & 1, 0]) + pstr(b"USABC120000%d" % i)))
    res += [(b"KAid", 0, upc), (b"KAat", 0, pstr(b"Disc")), (b"ddRL", 1000, regions(tracks)),
            (b"sdML", 1000, markers([b"Track Start", b"index 2"]))]
    return resource_fork(res)


def write(harness, name, data):
    write_seed(os.path.join(HERE, "corpus", harness), name, data)


def main():
    two = audio_image(2)
    short_code = audio_image(1, upc=b"\x0d012345")
    odd_format = audio_image(1, size=b"1e45", rate=b"nan", channels=b"-inf")
    generic = resource_fork([(b"TEXT", 128, b"hello"), (b"TEXT", 129, b""), (b"STR#", 600, b"\0\1\3one")])

    write("ResourceFork", "audio-image", two)
    write("ResourceFork", "generic", generic)
    write("ResourceFork", "empty", b"")

    # First byte: bit 0 whole partner, the rest the track count.
    write("ImageResources", "two-tracks", bytes([2 << 1]) + two)
    write("ImageResources", "short-disc-code", bytes([1 << 1]) + short_code)
    write("ImageResources", "odd-format", bytes([1 << 1]) + odd_format)
    write("ImageResources", "partner", bytes([2 << 1 | 1]) + apple_double(two))

    # First byte: 4096-byte blocks before the tail. The tail is an encrypted
    # image's 1276-byte header: signatures, version and sizes as written, the
    # wrapped keys and MACs filler, so the pass phrase is refused.
    crypt = bytearray(b"\x5a" * 1276)
    fields = {16: 4096, 24: 7, 28: 6, 32: 192, 36: 8, 40: 103, 44: 34, 48: 1000, 52: 20, 88: 16, 92: 6,
              96: 0x80000001, 100: 128, 136: 48, 396: 0x80000002, 400: 160, 436: 48, 696: 0x80000002,
              700: 160, 736: 48, 996: 20, 1264: 1}
    for at, value in fields.items():
        crypt[at:at + 4] = struct.pack(">I", value)
    crypt[1256:1264] = struct.pack(">Q", 4096)
    crypt[1268:1276] = b"cdsaencr"
    write("EncryptedHeader", "one-block", bytes([1]) + bytes(crypt))
    write("EncryptedHeader", "header-alone", bytes([0]) + bytes(crypt))

if __name__ == "__main__":
    main()
