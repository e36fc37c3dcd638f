#!/usr/bin/env python3
"""Writes the seed inputs of the CoreFoundation input harness into corpus/.

The first byte picks the reader (its value modulo 4) and, above that, the
format or encoding; the rest is the reader's input. Run it again after
changing it; the files it writes are kept in the repository."""
import os

import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from fuzz_seeds import write_seeds  # noqa: E402

PLIST = b"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
\t<key>name</key><string>caf\xc3\xa9 &amp; more</string>
\t<key>count</key><integer>-42</integer>
\t<key>ratio</key><real>0.5</real>
\t<key>on</key><true/>
\t<key>when</key><date>2024-01-02T03:04:05Z</date>
\t<key>bytes</key><data>AAEC/w==</data>
\t<key>list</key><array><string>a</string><dict/></array>
</dict>
</plist>
"""

SEEDS = {
    "plist-xml": bytes([0]) + PLIST,
    "bytes-utf8": bytes([1 | 4 << 2]) + "Caf\u00e9 \U0001F600 e\u0301".encode("utf-8"),
    "bytes-utf16be": bytes([1 | 6 << 2]) + "Caf\u00e9 \U0001F600".encode("utf-16-be"),
    "bytes-macroman": bytes([1]) + b"Caf\x8e \xa5",
    "url": bytes([2]) + b"file:///home/user/My%20Disc/caf%C3%A9.txt",
    "url-host": bytes([2]) + b"http://example.org:8080/a/b.c?x=1#y",
    "percent": bytes([3]) + b"a%20b%2Fc%zz%C3%A9&d",
}


def main():
    write_seeds(os.path.join(HERE, "corpus"), SEEDS)


if __name__ == "__main__":
    main()
