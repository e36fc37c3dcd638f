#!/usr/bin/env python3
"""Compares a folder with the same folder read back from a disc image: every
file is on the disc with the same bytes, and the disc holds nothing else
(the hidden desktop files of the Mac side aside). Names are compared in one
Unicode form, as discs keep them composed.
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
            rel = os.path.relpath(path, root)
            if rel in DESKTOP_FILES:
                continue
            with open(path, "rb") as f:
                files[unicodedata.normalize("NFC", rel)] = hashlib.sha256(f.read()).hexdigest()
    return files


def main(folder, extracted):
    want, got = tree(folder), tree(extracted)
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
