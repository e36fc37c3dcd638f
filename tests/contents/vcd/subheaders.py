#!/usr/bin/env python3
"""Compares the Mode 2 subheaders of two runs of raw 2352-byte sectors.

usage: subheaders.py OURS IMAGE START COUNT

Sector i of OURS (from its start) is compared with sector START + i of IMAGE
for COUNT sectors. Bits of the submode that mark the end of a record, a
trigger or the end of a file are left out: a track's content never sets them.
Both copies of each subheader in OURS must agree. Prints "same N" or the
first differences, and exits 1 when there are any.
"""
import sys

RAW = 2352
IGNORED_SUBMODE_BITS = 0x01 | 0x10 | 0x80  # end of record, trigger, end of file


def subheader(data, sector):
    at = sector * RAW + 16
    if at + 8 > len(data):
        return None
    file_number, channel, submode, coding = data[at:at + 4]
    return (file_number, channel, submode & ~IGNORED_SUBMODE_BITS, coding), data[at:at + 4] == data[at + 4:at + 8]


def main():
    ours_path, image_path, start, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    ours = open(ours_path, 'rb').read()
    image = open(image_path, 'rb').read()
    differences = []
    for i in range(count):
        mine, twice = subheader(ours, i)
        theirs, _ = subheader(image, start + i) or (None, None)
        if mine is None or theirs is None:
            differences.append('sector %d: missing' % i)
        elif mine != theirs or not twice:
            differences.append('sector %d: %s, expected %s%s' % (
                i, bytes(mine).hex(), bytes(theirs).hex(), '' if twice else ' (copies differ)'))
    if differences:
        print('\n'.join(differences[:20]))
        return 1
    print('same %d' % count)
    return 0


if __name__ == '__main__':
    sys.exit(main())
