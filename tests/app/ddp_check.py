#!/usr/bin/python3
"""Reads a DDP master tape as the emulated tape drive keeps it (a run of
4-byte big-endian words: 0xFFFFFFFF a file mark, else the length of the record
that follows) and checks its ANSI labels and DDP files. Writes MAIN.DAT's data
to the path given, prints "ok" and exits 0, or prints what is wrong and exits 1.

    ddp_check.py TAPE MAIN_OUT
"""
import struct
import sys

MARK = 0xFFFFFFFF


def entries(path):
    data = open(path, 'rb').read()
    at = 0
    while at < len(data):
        (word,) = struct.unpack('>I', data[at:at + 4])
        at += 4
        if word == MARK:
            yield None
        else:
            yield data[at:at + word]
            at += word


def fail(text):
    print(text)
    sys.exit(1)


def check_file(tape, name, record, block):
    """HDR1 HDR2 mark data mark EOF1 EOF2 mark; the data records."""
    hdr1, hdr2, mark = next(tape), next(tape), next(tape)
    if hdr1[:4] != b'HDR1' or hdr1[4:21].decode().rstrip() != name or len(hdr1) != 80:
        fail('%s: HDR1 is %r' % (name, hdr1))
    if hdr2[:5] != b'HDR2F' or int(hdr2[5:10]) != block or int(hdr2[10:15]) != record:
        fail('%s: HDR2 is %r' % (name, hdr2))
    if mark is not None:
        fail('%s: no mark after the header labels' % name)
    blocks = []
    for entry in tape:
        if entry is None:
            break
        if len(entry) != block:
            fail('%s: a block of %d bytes' % (name, len(entry)))
        blocks.append(entry)
    eof1, eof2, mark = next(tape), next(tape), next(tape)
    if eof1[:4] != b'EOF1' or eof1[4:21].decode().rstrip() != name:
        fail('%s: EOF1 is %r' % (name, eof1))
    if eof2[:5] != b'EOF2F' or mark is not None:
        fail('%s: EOF2 or its mark missing' % name)
    if eof1[21:53] != b'DVD   00010001000101000000000000':
        fail('%s: EOF1 fields %r' % (name, eof1[21:53]))
    return blocks, int(eof1[54:60])


def main():
    tape = entries(sys.argv[1])
    vol1 = next(tape)
    if vol1 != b'VOL1KAVOR ' + b' ' * 69 + b'4':
        fail('VOL1 is %r' % vol1)
    ddpid, count = check_file(tape, 'DDPID', 128, 128)
    if len(ddpid) != 3 or count != 3:
        fail('DDPID: %d blocks, EOF1 counts %d' % (len(ddpid), count))
    ident, control_map, main_map = ddpid
    if ident[:8] != b'DDV 1.00' or ident[87:98] != b'DV1010IB00V' or ident[98:102] != b'0000':
        fail('DDPID identifier %r' % ident)
    size = int(main_map[14:22])
    if control_map[:6] != b'VVVMD2' or int(control_map[14:22]) != 16 or int(control_map[22:30]) != 0x2F200:
        fail('CONTROL.DAT map %r' % control_map)
    if main_map[:6] != b'VVVMD0' or int(main_map[22:30]) != 0x30000 or size % 16:
        fail('MAIN.DAT map %r' % main_map)
    if control_map[74:91].rstrip() != b'CONTROL.DAT' or main_map[74:91].rstrip() != b'MAIN.DAT':
        fail('map names %r %r' % (control_map[74:91], main_map[74:91]))
    control, count = check_file(tape, 'CONTROL.DAT', 2048, 32768)
    if len(control) != 1 or count != 1:
        fail('CONTROL.DAT: %d blocks, EOF1 counts %d' % (len(control), count))
    (first, last) = struct.unpack('>II', control[0][4:12])
    if control[0][:4] != b'\x01\x00\x01\x00' or first != 0x30000 or last != 0x30000 + size - 1:
        fail('control data %r' % control[0][:16])
    if control[0][16:].strip(b'\0'):
        fail('control data beyond its fields')
    main_blocks, count = check_file(tape, 'MAIN.DAT', 2048, 32768)
    if count != size // 16 or len(main_blocks) != count:
        fail('MAIN.DAT: %d blocks, EOF1 counts %d, map %d sectors' % (len(main_blocks), count, size))
    if next(tape, 'end') is not None:
        fail('no extra mark at the end')
    if next(tape, 'end') != 'end':
        fail('more after the extra mark')
    with open(sys.argv[2], 'wb') as out:
        out.write(b''.join(main_blocks))
    print('ok')


main()
