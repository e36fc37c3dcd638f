#!/usr/bin/env python3
"""Checks the places a CD Extra session's information files name.

usage: check_cdplus.py IMAGE [SESSION_START]

IMAGE holds the session's ISO 9660 volume, 2048 bytes a block, from
SESSION_START (0 when left out). INFO.CDP must start at block 75 of the
session; each language's record must give its SUB_INFO file's place and
size; every lyrics, MIDI and picture packet of the SUB_INFO files the place
and size of its file. Prints "ok" and the places checked, or what differs.
"""
import struct
import sys

BLOCK = 2048


def main():
    image = open(sys.argv[1], 'rb').read()
    base = int(sys.argv[2]) if len(sys.argv) > 2 else 0

    def block(number):
        at = (number - base) * BLOCK
        return image[at:at + BLOCK]

    def folder(extent, size):
        """Name (version cut off) -> (extent, data length) of a folder."""
        entries, data = {}, b''.join(block(extent + i) for i in range((size + BLOCK - 1) // BLOCK))
        at = 0
        while at < len(data):
            length = data[at]
            if length == 0:
                at = (at // BLOCK + 1) * BLOCK
                continue
            name = data[at + 33:at + 33 + data[at + 32]]
            if name not in (b'\0', b'\1'):
                entries[name.split(b';')[0].decode('latin-1')] = struct.unpack('<I', data[at + 2:at + 6])[0], \
                    struct.unpack('<I', data[at + 10:at + 14])[0]
            at += length
        return entries

    pvd = block(base + 16)
    assert pvd[1:6] == b'CD001', 'no volume descriptor'
    root = folder(struct.unpack('<I', pvd[158:162])[0], struct.unpack('<I', pvd[166:170])[0])
    cdplus, pictures = folder(*root['CDPLUS']), folder(*root['PICTURES'])
    errors, checked = [], 0

    def expect(what, found, wanted):
        nonlocal checked
        checked += 1
        if found != wanted:
            errors.append('%s: %s, expected %s' % (what, found, wanted))

    def read(place):
        extent, size = place
        return b''.join(block(extent + i) for i in range((size + BLOCK - 1) // BLOCK))[:size]

    expect('INFO.CDP block', cdplus['INFO.CDP'][0] - base, 75)
    info = read(cdplus['INFO.CDP'])
    assert info[:8] == b'CD_PLUS ', 'INFO.CDP'
    for i in range(info[32]):
        code = info[48 + 10 * i:50 + 10 * i].decode('latin-1')
        name = 'SUB_INFO.' + code.upper()
        expect(name + ' in INFO.CDP', struct.unpack('>II', info[50 + 10 * i:58 + 10 * i]), cdplus[name])
        sub = read(cdplus[name])
        at, digits = 46, '00'
        for _ in range(struct.unpack('>H', sub[44:46])[0]):
            kind, length = sub[at], sub[at + 1]
            data = sub[at + 2:at + 2 + length]
            if kind == 0x01:
                digits = data.decode('latin-1')
            elif kind == 0x21:
                expect('lyrics of track ' + digits, struct.unpack('>II', data[:8]), cdplus['LYRICS%s.%s' % (digits, code.upper())])
            elif kind == 0x40:
                expect('MIDI of track ' + digits, struct.unpack('>II', data[:8]), cdplus['TRACK%s.MID' % digits])
            elif kind == 0x30:
                jacket = 'JACKET01.%sJ' % digits
                expect('picture ' + jacket, struct.unpack('>II', data[2:10]), pictures[jacket])
                for entry, pair in zip(range(3), ('NP', 'TA', 'SL')):
                    kind_byte, start, size = struct.unpack('>BxII', data[10 + 10 * entry:20 + 10 * entry])
                    still = next((jacket[:-1] + c for c in pair if jacket[:-1] + c in pictures), None)
                    if still:
                        expect('still ' + still, (kind_byte, start), (entry + 1 + (3 if still[-1] == pair[1] else 0),
                                                                      pictures[still][0]))
            at += 2 + length + (length & 1)
    if errors:
        print('\n'.join(errors))
        return 1
    print('ok %d' % checked)
    return 0


if __name__ == '__main__':
    sys.exit(main())
