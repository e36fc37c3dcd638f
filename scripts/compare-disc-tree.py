#!/usr/bin/env python3
"""Compares a folder with the same folder read back from a disc image: every
file is on the disc with the same bytes, and the disc holds nothing else
(the hidden desktop files of the Mac side aside). Names are compared in one
Unicode form, as discs keep them composed, a byte that is no UTF-8 standing
as U+FFFD; a name longer than the 64
characters a Joliet name holds may stand on the disc cut to its first 64.
Usage: compare-disc-tree.py FOLDER EXTRACTED"""
import hashlib
import os
import sys
import unicodedata

DESKTOP_FILES = {"Desktop DB", "Desktop DF"}


def tree(root):
    files = {}
    for folder, dirs, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).encode("utf-8", "surrogateescape").decode("utf-8", "replace")
            if rel in DESKTOP_FILES:
                continue
            with open(path, "rb") as f:
                files[unicodedata.normalize("NFC", rel)] = hashlib.sha256(f.read()).hexdigest()
    return files


JOLIET_UNITS = 64


def cut_names(want, got):
    """Pairs each long name of the folder with the disc's name cut from it."""
    for name in [n for n in want if n not in got]:
        parts = name.split("/")
        cut = "/".join(p.encode("utf-16-be")[: 2 * JOLIET_UNITS].decode("utf-16-be", "ignore") for p in parts)
        if cut != name and cut in got and cut not in want:
            got[name] = got.pop(cut)


def main(folder, extracted):
    want, got = tree(folder), tree(extracted)
    cut_names(want, got)
    missing = sorted(set(want) - set(got))
    extra = sorted(set(got) - set(want))
    differ = sorted(name for name in set(want) & set(got) if want[name] != got[name])
    for label, names in (("missing from the disc", missing), ("not in the folder", extra),
                         ("different on the disc", differ)):
        for name in names:
            print(f"{label}: {name}", file=sys.stderr)
    if missing or extra or differ:
        return 1
    print(f"{len(want)} files equal")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
