#!/usr/bin/env python3
"""Writes the seed inputs of the message reader harness into corpus/: message
bodies (without their length) in the byte form of
platform/appleevents/ProtocolPage.md. Run it again after changing it; the
files it writes are kept in the repository."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from fuzz_seeds import write_seeds  # noqa: E402


def data(type, payload):
    return type + b"\0" + struct.pack(">I", len(payload)) + payload


def lst(items):
    return b"list\1" + struct.pack(">I", len(items)) + b"".join(items)


def rec(type, pairs):
    return type + b"\2" + struct.pack(">I", len(pairs)) + b"".join(k + d for k, d in pairs)


def event(cls, eid, params, version=1, mode=0x13):
    body = b"KvAE" + struct.pack(">HH", version, 1) + cls + eid + struct.pack(">iiI", 1, 0, mode)
    return body + struct.pack(">I", len(params)) + b"".join(k + d for k, d in params)


def reply(params):
    body = b"KvAE" + struct.pack(">HHi", 1, 2, 1)
    return body + struct.pack(">I", len(params)) + b"".join(k + d for k, d in params)


SPEC = rec(b"obj ", [(b"want", data(b"type", b"prop")), (b"form", data(b"enum", b"prop")),
                     (b"seld", data(b"type", b"pcls")), (b"from", data(b"null", b""))])

SEEDS = {
    "getd-class": event(b"core", b"getd", [(b"----", SPEC)]),
    "odoc-two-files": event(b"aevt", b"odoc", [(b"----", lst([data(b"furl", b"file:///tmp/a%20b.txt"),
                                                             data(b"furl", b"file://localhost/home/c")]))],
                            mode=0x11),
    "quit-saving-no": event(b"aevt", b"quit", [(b"savo", data(b"enum", b"no  "))]),
    "setd-nested": event(b"core", b"setd", [(b"----", SPEC), (b"data", lst([lst([data(b"long", b"\0\0\0\1")]),
                                                                          rec(b"reco", [(b"pnam", data(b"utf8", b"x"))])]))]),
    "reply-error": reply([(b"errn", data(b"long", struct.pack(">i", -1708))), (b"errs", data(b"utf8", b"not handled"))]),
    "reply-class": reply([(b"----", data(b"type", b"capp"))]),
    "wrong-version": event(b"core", b"getd", [], version=2),
    "relative-furl": event(b"aevt", b"odoc", [(b"----", lst([data(b"furl", b"a.txt")]))]),
}


def main():
    write_seeds(os.path.join(HERE, "corpus"), SEEDS)


if __name__ == "__main__":
    main()
