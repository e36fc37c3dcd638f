#!/usr/bin/env python3
"""Writes album content files ('quac' atom trees) for the tests.

usage: make_quac.py FOLDER KIND...

Writes FOLDER/KIND.quac for each KIND: album (two languages, long title, lyrics, MIDI, genres), zero-size,
lang-outside, short-lyric, bad-code, many-languages, jacket (album with a front jacket picture, a PNG).
"""
import struct
import sys
import zlib

CONTAINERS = {b'quac', b'albm', b'alid', b'alin', b'bapc', b'cast', b'enco', b'frpc', b'inet', b'lgin', b'lren',
              b'pcin', b'role', b'trin'}


class Leaf:
    def __init__(self, kind, data=b'', raw=None):
        self.kind, self.data, self.raw = kind, data, raw


class Box:
    def __init__(self, kind, *children):
        self.kind, self.children = kind, list(children)


def size(node):
    if isinstance(node, Leaf):
        return 16 + len(node.data)
    return 8 + sum(size(child) for child in node.children)


def build(root):
    """Each leaf's data right after its 16-byte header; the file bytes."""
    positions, leaves = {}, []

    def place(node, at):
        positions[id(node)] = at
        if isinstance(node, Leaf):
            leaves.append(node)
            return at + size(node)
        at += 8
        for child in node.children:
            at = place(child, at)
        return at

    total = place(root, 0)
    offsets = {id(leaf): positions[id(leaf)] + 16 for leaf in leaves}
    out = bytearray(total)

    def write(node):
        at = positions[id(node)]
        if isinstance(node, Leaf):
            if node.raw is not None:
                out[at:at + 16] = node.raw(positions, offsets, total)
            else:
                out[at:at + 16] = struct.pack('>I4sII', size(node), node.kind, offsets[id(node)], len(node.data))
            out[at + 16:at + size(node)] = node.data
            return
        out[at:at + 8] = struct.pack('>I4s', size(node), node.kind)
        for child in node.children:
            write(child)

    write(root)
    return bytes(out)


def png(width, height):
    """A colour gradient as a PNG file."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + bytes(v for x in range(width) for v in (x * 255 // width, y * 255 // height, 128))
                    for y in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def lang(code, block):
    return Leaf(b'lang', raw=lambda positions, offsets, total: struct.pack('>I4sI2s2x', 16, b'lang',
                                                                          positions[id(block)], code))


def album(kind):
    long_title = bytes((ord('A') + i % 26) for i in range(300))
    blue = b'ENCO' * 4 + bytes(range(32))
    t1_lyrics = Leaf(b'lrin')
    jacket = [Box(b'frpc', Leaf(b'pict', png(64, 48)))] if kind == 'jacket' else []
    block1 = Box(b'albm',
                 Leaf(b'name', long_title),
                 *jacket,
                 Leaf(b'pupl', b'Label One'),
                 Box(b'enco', Leaf(b'blue', blue)),
                 Box(b'trin', Leaf(b'publ', b'Track Publisher'), Leaf(b'name', b'First Song'),
                     Leaf(b'genr', struct.pack('>HH', 3, 7)), t1_lyrics, Leaf(b'temp', b'\x78')),
                 Box(b'trin', Leaf(b'name', b'Second Song'), Leaf(b'midi', b'MThd\x00\x00\x00\x06midi-data'),
                     Leaf(b'key ', b'\x05')))
    block2 = Box(b'albm', Leaf(b'name', b'Deuxieme Album'), Leaf(b'publ', b'Not the album publisher'),
                 Box(b'trin', Leaf(b'name', b'Premiere')), Box(b'trin', Leaf(b'name', b'Seconde')))
    codes = [b'US', b'fr']
    if kind == 'bad-code':
        codes = [b'US', b'f/']
    languages = [lang(codes[0], block1), lang(codes[1], block2)]
    if kind == 'many-languages':
        languages = [lang(b'%02d' % (i % 100), block1) for i in range(201)]
    root = Box(b'quac', Leaf(b'upc ', b'0123456789012345678'), Leaf(b'nvol', b'\x00\x02'), Leaf(b'sseq', b'\x00\x01'),
               *languages, block1, block2)
    # Lyric records: size, 'llrc', time, text offset, text length; their
    # texts lie in the same data, after the records.
    texts = [(61999, b'Hello there'), (1000, b'Second line')]
    record = 17 if kind != 'short-lyric' else 12
    base_texts = 17 * len(texts)
    t1_lyrics.data = b'\0' * (base_texts + sum(len(t) for _, t in texts))
    out = bytearray(build(root))
    # Fill in the records now that the data's place is known.
    at = out.find(b'lrin')
    offset = struct.unpack('>I', out[at + 4:at + 8])[0]
    text_at = offset + base_texts
    for index, (time, text) in enumerate(texts):
        r = offset + 17 * index
        out[r:r + 17] = struct.pack('>I4sIIB', record, b'llrc', time, text_at, len(text))
        out[text_at:text_at + len(text)] = text
        text_at += len(text)
    if kind == 'zero-size':
        at = out.find(b'trin')
        out[at - 4:at] = b'\0\0\0\0'
    if kind == 'lang-outside':
        at = out.find(b'lang')
        out[at + 4:at + 8] = struct.pack('>I', len(out) + 100)
    return bytes(out)


if __name__ == '__main__':
    for kind in sys.argv[2:]:
        with open('%s/%s.quac' % (sys.argv[1], kind), 'wb') as f:
            f.write(album(kind))
