#!/usr/bin/env python3
"""Edits the movie atom of a movie file whose movie atom comes last (as ffmpeg
writes it), for tests of programs that read movie atoms. Each job copies
SOURCE to TARGET (unless they are the same) and edits TARGET; jobs are
separated by "+" and run in order, so that one run makes many files.

  movie_atoms.py SOURCE TARGET edits DURATION:MEDIATIME:RATE [...] [+ ...]
      gives the first sound track an edit list: each entry's track duration
      and media time in seconds, its rate as a number; the track and the
      movie last as long as the entries together.
  movie_atoms.py SOURCE TARGET compress TYPE [+ ...]
      replaces the movie atom by a compressed one ('cmov') whose compressor
      is TYPE; the data is compressed with zlib whatever TYPE says.
"""
import shutil
import struct
import sys
import zlib

CONTAINERS = {b"moov", b"trak", b"mdia", b"edts"}


def atoms(data, start, end):
    at = start
    while end - at >= 8:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8 or at + size > end:
            raise SystemExit("malformed atom at %d" % at)
        yield kind, data[at + 8:at + size], at
        at += size


def parse(kind, body):
    if kind in CONTAINERS:
        return [kind, [parse(k, b) for k, b, _ in atoms(body, 0, len(body))]]
    return [kind, body]


def serialize(node):
    kind, body = node
    if isinstance(body, list):
        body = b"".join(serialize(child) for child in body)
    return struct.pack(">I4s", len(body) + 8, kind) + body


def child(node, kind):
    return next((c for c in node[1] if c[0] == kind), None)


def timescale(body):
    version = body[0]
    at = 4 + (16 if version == 1 else 8)
    return struct.unpack(">I", body[at:at + 4])[0]


def set_duration(atom, duration):
    """Sets the duration of a 'mvhd' or 'tkhd' body (version 0 or 1)."""
    body = bytearray(atom[1])
    wide = body[0] == 1
    at = 4 + (16 if wide else 8) + (4 if atom[0] == b"mvhd" else 8)
    body[at:at + (8 if wide else 4)] = struct.pack(">Q" if wide else ">I", duration)
    atom[1] = bytes(body)


def sound_track(moov):
    for trak in moov[1]:
        if trak[0] != b"trak":
            continue
        mdia = child(trak, b"mdia")
        hdlr = child(mdia, b"hdlr") if mdia else None
        if hdlr and hdlr[1][8:12] == b"soun":
            return trak, mdia
    raise SystemExit("no sound track")


def read_movie(path):
    data = open(path, "rb").read()
    found = [(k, b, at) for k, b, at in atoms(data, 0, len(data)) if k == b"moov"]
    if not found:
        raise SystemExit("no movie atom")
    kind, body, at = found[0]
    if at + 8 + len(body) != len(data):
        raise SystemExit("the movie atom is not last")
    return data[:at], parse(kind, body)


def set_edits(path, specs):
    head, moov = read_movie(path)
    movie_scale = timescale(child(moov, b"mvhd")[1])
    trak, mdia = sound_track(moov)
    media_scale = timescale(child(mdia, b"mdhd")[1])
    entries = b""
    total = 0
    for spec in specs:
        duration, media_time, rate = (float(x) for x in spec.split(":"))
        total += round(duration * movie_scale)
        entries += struct.pack(">IiI", round(duration * movie_scale), round(media_time * media_scale),
                               round(rate * 65536))
    # The track and the movie last as long as their edits.
    set_duration(child(trak, b"tkhd"), total)
    set_duration(child(moov, b"mvhd"), total)
    elst = [b"elst", struct.pack(">II", 0, len(specs)) + entries]
    edts = child(trak, b"edts")
    if edts:
        edts[1] = [elst]
    else:
        trak[1].insert(1, [b"edts", [elst]])
    open(path, "wb").write(head + serialize(moov))


def compress(path, compressor):
    head, moov = read_movie(path)
    plain = serialize(moov)
    packed = zlib.compress(plain)
    dcom = struct.pack(">I4s4s", 12, b"dcom", compressor.encode().ljust(4)[:4])
    cmvd = struct.pack(">I4sI", 12 + len(packed), b"cmvd", len(plain)) + packed
    cmov = struct.pack(">I4s", 8 + len(dcom) + len(cmvd), b"cmov") + dcom + cmvd
    open(path, "wb").write(head + struct.pack(">I4s", 8 + len(cmov), b"moov") + cmov)


def run(job):
    if len(job) < 3:
        raise SystemExit(__doc__)
    source, target, command, *rest = job
    if source != target:
        shutil.copyfile(source, target)
    if command == "edits":
        set_edits(target, rest)
    elif command == "compress":
        compress(target, rest[0])
    else:
        raise SystemExit(__doc__)


def main():
    job = []
    for argument in sys.argv[1:] + ["+"]:
        if argument == "+":
            run(job)
            job = []
        else:
            job.append(argument)


if __name__ == "__main__":
    main()
