#!/usr/bin/env python3
"""Writes the seed inputs of the saved-tree harness into corpus/.

First byte even: a tree stream (here only its smallest forms, the fuzzer
grows them); odd: a track's configuration record, all zero and with a
volume count. Run it again after changing it; the files it writes are kept
in the repository."""
import os

import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "support"))
from fuzz_seeds import write_seeds  # noqa: E402

SEEDS = {
    "stream-empty": b"\0",
    "stream-short": b"\0" + bytes(range(32)),
    "configuration-zero": b"\1" + bytes(256),
    "configuration-volumes": b"\1" + bytes([0, 0, 0, 2]) + bytes(252),
}


def main():
    write_seeds(os.path.join(HERE, "corpus"), SEEDS)


if __name__ == "__main__":
    main()
