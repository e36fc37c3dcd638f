#!/usr/bin/env python3
"""Video CD images written by the real program to an emulated recorder: the
imager's image of two MPEG streams, as it is, after 150 leading sectors, and
scrambled, is added to a CD-ROM disc and written; the Video CD reader accepts
the medium's export and the rip gives back the streams.
Usage: videocd_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import subprocess
import sys
import unittest

import kavor_e2e as base
from disc_writes_e2e import EmulatedDisc, run

RAW = 2352


def scrambler_sequence():
    """The ECMA-130 scrambler's 2340 bytes: a 15-bit register preset to 1,
    x^15 + x + 1, bits from the least significant of each byte up."""
    register, out = 1, bytearray()
    for _ in range(2340):
        byte = 0
        for bit in range(8):
            byte |= (register & 1) << bit
            feedback = (register ^ (register >> 1)) & 1
            register = (register >> 1) | (feedback << 14)
        out.append(byte)
    return bytes(12) + bytes(out)


def scramble(data):
    pattern = int.from_bytes(scrambler_sequence(), "big")
    out = bytearray()
    for at in range(0, len(data), RAW):
        sector = int.from_bytes(data[at:at + RAW], "big") ^ pattern
        out += sector.to_bytes(RAW, "big")
    return bytes(out)


def msf(text):
    minutes, seconds, frames = (int(part) for part in text.split(":"))
    return (minutes * 60 + seconds) * 75 + frames


def text_msf(sectors):
    return "%02d:%02d:%02d" % (sectors // 4500, sectors // 75 % 60, sectors % 75)


def with_gaps_in_file(cue_path):
    """The bin/cue pair again with every PREGAP written into the bin as empty
    sectors under INDEX 00, so that a sector's place in the file is its
    address: the Video CD reader takes a cue sheet's gaps that way only."""
    folder = os.path.dirname(cue_path)
    lines = open(cue_path).read().splitlines()
    source = open(os.path.join(folder, lines[0].split('"')[1]), "rb").read()
    out_bin, out_cue, taken, gap = bytearray(), ['FILE "gapped.bin" BINARY'], 0, 0
    for line in lines[1:]:
        words = line.split()
        if words[0] == "PREGAP":
            gap = msf(words[1])
        elif words[0] == "INDEX" and words[1] == "01":
            at = msf(words[2])
            out_bin += source[taken * RAW:at * RAW]
            taken = at
            if gap:
                out_cue.append("    INDEX 00 " + text_msf(len(out_bin) // RAW))
                out_bin += bytes(gap * RAW)
                gap = 0
            out_cue.append("    INDEX 01 " + text_msf(len(out_bin) // RAW))
        else:
            out_cue.append(line)
    out_bin += source[taken * RAW:]
    with open(os.path.join(folder, "gapped.bin"), "wb") as f:
        f.write(out_bin)
    path = os.path.join(folder, "gapped.cue")
    with open(path, "w") as f:
        f.write("\n".join(out_cue) + "\n")
    return path


class VideoCDImageTest(EmulatedDisc):
    def make_streams(self):
        streams = []
        # Each track at least four seconds long, as a disc's tracks must be.
        for name, source, seconds in (("one.mpg", "testsrc", "3.5"), ("two.mpg", "testsrc2", "3.2")):
            path = os.path.join(self.home, name)
            base.ffmpeg("-f", "lavfi", "-i", "%s=duration=%s:size=352x240:rate=30000/1001" % (source, seconds),
                        "-f", "lavfi", "-i", "sine=duration=" + seconds, "-target", "ntsc-vcd", path)
            streams.append(path)
        return streams

    def make_image(self, streams):
        # A file beside the Video CD's own makes the data track longer than
        # the shortest track a recorder writes, which it would pad.
        extra = os.path.join(self.home, "extra.dat")
        with open(extra, "wb") as f:
            f.write(os.urandom(200000))
        made = run("vcdimager", "-t", "vcd2", "--add-file=%s,EXTRA.DAT" % extra, "-c", "made.cue", "-b", "made.bin",
                   *streams, cwd=self.home)
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        with open(os.path.join(self.home, "made.bin"), "rb") as f:
            return f.read()

    def write_and_rip(self, image):
        path = os.path.join(self.home, "videocd.bin")
        with open(path, "wb") as f:
            f.write(image)
        self.write("cd-rom", path)
        return self.rip(with_gaps_in_file(self.export("export.cue")))

    def rip(self, cue):
        """vcd-info reads the Video CD that cue describes and vcdxrip rips its
        streams into a folder, which is answered."""
        info = run("vcd-info", "--no-banner", "--cue-file", cue)
        self.assertEqual(info.returncode, 0, info.stdout + info.stderr)
        rip = os.path.join(self.home, "rip")
        os.makedirs(rip)
        ripped = run("vcdxrip", "--cue-file", cue, "--nofiles", "--nosegments", cwd=rip)
        self.assertEqual(ripped.returncode, 0, ripped.stdout + ripped.stderr)
        return rip

    def assert_same_streams(self, streams, rip):
        # A ripped stream ends at its last sector: the stream's own padding
        # beyond its last whole payload aside, it is the stream.
        for number, stream in enumerate(streams, 1):
            with open(stream, "rb") as f:
                made = f.read()
            with open(os.path.join(rip, "avseq%02d.mpg" % number), "rb") as f:
                back = f.read()
            self.assertGreater(len(back), 0)
            common = min(len(made), len(back))
            self.assertGreaterEqual(common, len(made) - 2324)
            self.assertEqual(back[:common], made[:common], "stream %d" % number)

    def check(self, shape):
        self.need("ffmpeg", "vcdimager", "vcd-info", "vcdxrip")
        streams = self.make_streams()
        rip = self.write_and_rip(shape(self.make_image(streams)))
        self.assert_same_streams(streams, rip)

    def test_a_plain_image_gives_back_its_streams(self):
        self.check(lambda image: image)

    def test_an_image_after_150_leading_sectors_gives_back_its_streams(self):
        self.check(lambda image: bytes(150 * RAW) + image)

    def test_a_scrambled_image_gives_back_its_streams(self):
        self.check(scramble)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
