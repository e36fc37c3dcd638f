#!/usr/bin/env python3
"""Reads the sub-channel a raw disc-at-once write sent, independently of the
program: every block's Q from bit 6 of its 96 bytes (or the first 12 of a
16-byte P-Q block), checked by its CRC; the table of contents from the
lead-in's position records; then the index, positions and P flag of every
block of the program area and lead-out against that table.

usage: subcode_toc.py SUBFILE BLOCKSIZE FIRSTADDRESS
Prints "track N LSN", "leadout LSN" and "errors N" (then the first errors)."""
import binascii
import sys


def bcd(b):
    return (b >> 4) * 10 + (b & 15)


def lba(m, s, f):
    frames = m * 4500 + s * 75 + f
    if m >= 90:
        frames -= 450000
    return frames - 150


def q_of(block, size):
    """The Q record, the P flag and whether the block is well formed."""
    if size == 16:
        return block[:12], (block[15] & 0x80) != 0, True
    q = bytearray(12)
    for i in range(96):
        if block[i] & 0x40:
            q[i // 8] |= 0x80 >> (i % 8)
    p = {(b >> 7) & 1 for b in block}
    crc = binascii.crc_hqx(bytes(q[:10]), 0) ^ 0xFFFF
    return bytes(q), 1 in p, len(p) == 1 and crc == int.from_bytes(q[10:12], "big")


def main():
    path, size, first = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    data = open(path, "rb").read()
    blocks = [data[i:i + size] for i in range(0, len(data) - size + 1, size)]
    errors = []
    starts, leadout = {}, None
    records = []
    for n, block in enumerate(blocks):
        q, p, good = q_of(block, size)
        address = first + n
        if not good:
            errors.append("block %d: bad CRC or P bits" % address)
        records.append((address, q, p))
        if address < -150 and q[0] & 15 == 1:
            point = q[2]
            where = lba(bcd(q[7]), bcd(q[8]), bcd(q[9]))
            if point == 0xA2:
                leadout = where
            elif 1 <= bcd(point) <= 99 and point < 0xA0:
                starts[bcd(point)] = where
    tracks = sorted(starts)
    for t in tracks:
        print("track %d %d" % (t, starts[t]))
    print("leadout %d" % leadout)
    # Program area and lead-out, block by block.
    for address, q, p in records:
        if address < -150:
            continue
        if address >= leadout:
            offset = address - leadout
            want_p = offset >= 150 and (offset - 150) % 74 < 37
            if q[1] != 0xAA or q[2] != 1 or p != want_p:
                errors.append("lead-out block %d" % address)
            continue
        before = [k for k in tracks if starts[k] <= address]
        after = [k for k in tracks if starts[k] > address]
        if q[2] == 0:
            track, index = (after[0] if after else None), 0
        else:
            track, index = (before[-1] if before else None), 1
        if track is None or bcd(q[1]) != track or q[2] > 1:
            errors.append("block %d: track %02x index %d" % (address, q[1], q[2]))
            continue
        absolute = lba(bcd(q[7]), bcd(q[8]), bcd(q[9]))
        relative = bcd(q[3]) * 4500 + bcd(q[4]) * 75 + bcd(q[5])
        if absolute != address or relative != abs(address - starts[track]):
            errors.append("block %d: position" % address)
        last = track == tracks[-1]
        want_p = index == 0 or address == starts[track]
        if last:
            want_p = want_p or address >= leadout - 150
        else:
            want_p = want_p or address >= starts[tracks[tracks.index(track) + 1]] - 150
        if p != want_p:
            errors.append("block %d: P %s" % (address, p))
    print("errors %d" % len(errors))
    for e in errors[:10]:
        print(e)


main()
