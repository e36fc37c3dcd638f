#!/usr/bin/env python3
"""Audio discs from sources that need more than copying, made by the real
program driven by kavorctl and read back by outside tools: mono sound files
(each sample on both channels, at its own level), an MP3 encoded by lame
(gapless: no information frame, encoder delay or padding on the disc), and a
saved audio image (a cue sheet beside it that bchunk and cuebreakpoints read,
and the program itself opens the image again).
Usage: audio_sources_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import array
import os
import re
import subprocess
import sys
import unittest

import kavor_e2e as base
from audio_e2e import AudioRecorderCase
from kavor_e2e import PATIENCE

RATE = 44100
SECTOR = 2352
FRAMES_PER_SECTOR = 588


def run(*words):
    return subprocess.run(list(words), capture_output=True, timeout=PATIENCE)


def samples(data):
    """16-bit little-endian samples as numbers."""
    values = array.array("h")
    values.frombytes(data[:len(data) // 2 * 2])
    if sys.byteorder == "big":
        values.byteswap()
    return values


class AudioSourcesTest(AudioRecorderCase):
    def path(self, name):
        return os.path.join(self.home, name)

    def sox_source(self, name, channels, seconds, *effects):
        """A sound made by sox; a little noise under the tones makes every
        sector differ."""
        out = self.path(name)
        self.tool("sox", "-n", "-r", str(RATE), "-c", str(channels), "-b", "16", out, "synth", str(seconds),
                  *effects)
        return out

    def pcm(self, source, channels):
        """The source's samples, 16-bit little-endian at 44100 Hz."""
        out = source + ".raw"
        self.tool("sox", source, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-c", str(channels),
                  "-r", str(RATE), out)
        with open(out, "rb") as f:
            return f.read()

    def session(self, *steps):
        """One run of the program through kavorctl, each step a command."""
        self.start("--headless")
        for step in steps:
            self.run_ok(*step)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def recorded_tracks(self, *files):
        """The files written as an audio CD to the emulated recorder, split
        into WAV files by bchunk from the medium's cue sheet."""
        self.session(("make", "audio"), ("add", "--audio") + files, ("write", "--no-verify"))
        cue = self.path("disc.cue")
        self.tool(os.path.join(os.path.dirname(base.KAVOR), "mmcsim-export"), self.settings, cue)
        return self.split(cue[:-len(".cue")] + ".bin", cue, "rec", swap=False)

    def split(self, image, cue, prefix, swap):
        with open(cue) as f:
            count = len(re.findall(r"TRACK \d+ AUDIO", f.read()))
        out = self.path(prefix)
        self.tool("bchunk", "-w", *(["-s"] if swap else []), image, cue, out)
        tracks = []
        for number in range(1, count + 1):
            with open("%s%02d.wav" % (out, number), "rb") as f:
                tracks.append(f.read()[44:])
        return tracks

    def save_image(self, image, *files):
        self.session(("make", "audio"), ("add", "--audio") + files, ("save-image", image))

    def assert_inner_equal(self, track, pcm, what):
        """The track holds the sound from its start; only its first and last
        sector may differ (the short fades at a track's edges)."""
        self.assertGreaterEqual(len(track), len(pcm), what)
        inner = slice(SECTOR, len(pcm) - SECTOR)
        self.assertTrue(track[inner] == pcm[inner], "%s: the track's samples differ from the source's" % what)

    def test_a_mono_sample_reaches_both_channels_at_its_own_level(self):
        self.need("sox", "bchunk")
        wav = self.sox_source("mono.wav", 1, 2.5, "sine", "440", "vol", "0.8")
        aiff = self.sox_source("mono.aiff", 1, 2.5, "sine", "523", "vol", "0.8")
        image = self.path("mono.Sd2f")
        self.save_image(image, wav, aiff)
        for where, tracks in (("recorder", self.recorded_tracks(wav, aiff)),
                              ("image", self.split(image, self.path("mono.cue"), "img", swap=True))):
            for track, source in zip(tracks, (wav, aiff)):
                what = "%s, %s" % (where, os.path.basename(source))
                mono = samples(self.pcm(source, 1))
                stereo = samples(track)
                # Both channels of every frame between the edge sectors are
                # the mono sample itself.
                first, last = FRAMES_PER_SECTOR, len(mono) - FRAMES_PER_SECTOR
                self.assertEqual(stereo[2 * first:2 * last:2], mono[first:last], what + ": left")
                self.assertEqual(stereo[2 * first + 1:2 * last:2], mono[first:last], what + ": right")

    def test_an_mp3_track_is_its_source_length_with_no_leading_silence(self):
        self.need("sox", "lame", "mpg123", "bchunk")
        # 5 s: 375 whole sectors, so the track's length shows every extra
        # sample the decoder would add.
        source = self.sox_source("album.wav", 2, 5, "sine", "300", "sine", "450", "vol", "0.5")
        mp3 = self.path("album.mp3")
        self.tool("lame", "--quiet", "-b", "192", source, mp3)
        decoded = self.path("album-decoded.wav")
        self.tool("mpg123", "-q", "-w", decoded, mp3)
        pcm = self.pcm(decoded, 2)
        self.assertEqual(len(pcm), len(self.pcm(source, 2)), "mpg123 decodes the source's length")
        track, = self.recorded_tracks(mp3)
        self.assertEqual(len(track), 375 * SECTOR)
        # The sound starts at once: no silent frame before it.
        self.assertNotEqual(track[SECTOR:2 * SECTOR], bytes(SECTOR))
        self.assert_inner_equal(track, pcm, "album.mp3")

    def cue_track_starts(self, cue):
        """INDEX 01 of every track, in sectors."""
        with open(cue) as f:
            sheet = f.read()
        return [(int(m) * 60 + int(s)) * 75 + int(f) for m, s, f in re.findall(r"INDEX 01 (\d+):(\d+):(\d+)", sheet)]

    def test_a_saved_audio_image_has_a_cue_sheet_and_opens_again(self):
        self.need("sox", "bchunk", "cuebreakpoints")
        # Track 1 is longer than the shortest track (4 s), track 2 shorter.
        a = self.sox_source("a.aiff", 2, 5.2, "sine", "440", "sine", "660")
        b = self.sox_source("b.aiff", 2, 1.5, "sine", "300", "sine", "500")
        c = self.sox_source("c.aiff", 2, 4.4, "sine", "350", "sine", "550")
        image = self.path("album.Sd2f")
        self.save_image(image, a, b, c)
        cue = self.path("album.cue")
        self.assertTrue(os.path.isfile(cue), "a cue sheet beside the image")
        with open(cue) as f:
            sheet = f.read()
        self.assertIn('FILE "album.Sd2f" MOTOROLA', sheet)

        # Each track's length in whole sectors, at least 300, then the 2 s
        # pause before the next.
        lengths = [max(300, -(-int(RATE * s) // FRAMES_PER_SECTOR)) for s in (5.2, 1.5, 4.4)]
        starts = [0, lengths[0] + 150, lengths[0] + lengths[1] + 300]
        self.assertEqual(self.cue_track_starts(cue), starts, sheet)
        breaks = self.tool("cuebreakpoints", cue).decode().split()
        self.assertEqual(breaks, ["%d:%02d.%02d" % (s // 4500, s // 75 % 60, s % 75) for s in starts[1:]])
        self.assertEqual(os.path.getsize(image), (starts[2] + lengths[2]) * SECTOR)
        for track, source in zip(self.split(image, cue, "img", swap=True), (a, b, c)):
            self.assert_inner_equal(track, self.pcm(source, 2), os.path.basename(source))

        # The program takes the image back, as a document, as tracks, or
        # given to a disc of images, and saves it again sample for sample
        # with the same track list.
        with open(image, "rb") as f:
            original = f.read()
        for how in ("open", "add", "cd-rom"):
            again = self.path("again-%s.Sd2f" % how)
            self.start("--headless")
            if how == "open":
                self.run_ok("open", image)
            elif how == "add":
                self.run_ok("make", "audio")
                self.run_ok("add", "--audio", image)
            else:
                # A disc of images hands an audio image on to be opened as
                # an audio disc; the add itself ends quietly with nothing
                # added to the disc of images.
                self.run_ok("make", "cd-rom")
                self.kavorctl("add", image)
            self.assertEqual(self.run_ok("get", "audio-track-count").strip(), "3", how)
            self.run_ok("save-image", again)
            self.run_ok("quit", "--saving", "no")
            code, err = self.ended()
            self.assertEqual(code, 0, err)
            with open(again, "rb") as f:
                self.assertTrue(f.read() == original, how + ": the image saved again has the same samples")
            self.assertEqual(self.cue_track_starts(again[:-len(".Sd2f")] + ".cue"), starts, how)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
