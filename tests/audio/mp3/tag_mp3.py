#!/usr/bin/python3
"""Tags an MP3 for the reader's tests: tag_mp3.py FILE VERSION TITLE ARTIST.

VERSION 3 or 4 writes an ID3v2 tag of that version (UTF-16 text for 3,
UTF-8 for 4), keeping an ID3v1 tag the file has; "1" appends an ID3v1 tag
and keeps an ID3v2 tag the file has."""
import sys

from mutagen.id3 import ID3, TIT2, TPE1

path, version, title, artist = sys.argv[1:5]
if version == "1":
    def field(text, size):
        return text.encode("latin-1")[:size].ljust(size, b"\0")
    block = b"TAG" + field(title, 30) + field(artist, 30) + field("", 30) + field("", 4) + field("", 30) + b"\xff"
    with open(path, "ab") as out:
        out.write(block)
else:
    tags = ID3()
    encoding = 1 if version == "3" else 3
    tags.add(TIT2(encoding=encoding, text=title))
    if artist:
        tags.add(TPE1(encoding=encoding, text=artist))
    tags.save(path, v1=1, v2_version=int(version))
