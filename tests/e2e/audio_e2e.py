#!/usr/bin/env python3
"""An audio CD made by the real program driven by kavorctl alone: sound files
made at test time (sox, ffmpeg, lame) become the tracks of a disc written to
an emulated CD-R; bchunk splits the medium's tracks into WAV files whose
samples are the sources' (an MP3's as mpg123 decodes it), and the cue sheet
shows the pauses.
Usage: audio_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import re
import subprocess
import sys
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers

RATE = 44100
SECTOR = 2352


def run(*words, **options):
    return subprocess.run(list(words), capture_output=True, timeout=PATIENCE, **options)


class AudioRecorderCase(ScriptHelpers, PrivateHome):
    """A program with an emulated CD-R recorder and its sound kept in memory."""

    def setUp(self):
        super().setUp()
        self.settings = os.path.join(self.config, "Kavor", "mmcsim.conf")
        os.makedirs(os.path.dirname(self.settings))
        with open(self.settings, "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\n" % os.path.join(self.home, "medium.bin"))
        self.env["KAVOR_SOUND_OUTPUT"] = "memory"

    def tool(self, *command):
        done = run(*command)
        self.assertEqual(done.returncode, 0, "%s: %s" % (" ".join(command), done.stderr.decode("utf-8", "replace")))
        return done.stdout


class AudioDiscTest(AudioRecorderCase):
    def make_sources(self):
        """Three sounds of different lengths: an AIFF file of CD sound, a WAV
        file that the program converts as it adds it, and an MP3."""
        a = os.path.join(self.home, "a.aiff")
        b = os.path.join(self.home, "b.wav")
        mp3_source = os.path.join(self.home, "c-source.wav")
        c = os.path.join(self.home, "c.mp3")
        self.tool("sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", a, "synth", "1.3", "sine", "440", "sine", "660")
        self.tool("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=300:duration=2.1:sample_rate=44100",
                  "-ac", "2", "-c:a", "pcm_s16le", b)
        self.tool("sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", mp3_source, "synth", "1.7", "sine", "500")
        self.tool("lame", "--quiet", "-b", "192", mp3_source, c)
        return a, b, c

    def raw(self, source):
        """The source's samples as CD audio: 16-bit little-endian stereo; an
        MP3 as mpg123 decodes it."""
        out = source + ".raw"
        if source.endswith(".mp3"):
            decoded = source + ".wav"
            self.tool("mpg123", "-q", "-w", decoded, source)
            source = decoded
        self.tool("sox", source, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-c", "2", "-r", str(RATE), out)
        with open(out, "rb") as f:
            return f.read()

    def write_disc(self, *files):
        self.start("--headless")
        self.run_ok("make", "audio")
        self.run_ok("add", "--audio", *files)
        self.run_ok("write", "--no-verify")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def export(self):
        tool = os.path.join(os.path.dirname(base.KAVOR), "mmcsim-export")
        cue = os.path.join(self.home, "disc.cue")
        self.tool(tool, self.settings, cue)
        with open(cue) as f:
            return cue, f.read()

    def test_sound_files_become_tracks_with_their_samples_and_pauses(self):
        self.need("sox", "ffmpeg", "lame", "mpg123", "bchunk")
        a, b, c = self.make_sources()
        self.write_disc(a, b, c)
        cue, sheet = self.export()

        # Three audio tracks; the second and third have the 2-second pause
        # a new track gets before it.
        self.assertEqual(len(re.findall(r"TRACK \d+ AUDIO", sheet)), 3, sheet)
        starts = {}
        current = None
        for line in sheet.splitlines():
            t = re.match(r"\s*TRACK (\d+) AUDIO", line)
            if t:
                current = int(t.group(1))
            i = re.match(r"\s*INDEX (\d+) (\d+):(\d+):(\d+)", line)
            if i and current:
                starts[(current, int(i.group(1)))] = (int(i.group(2)) * 60 + int(i.group(3))) * 75 + int(i.group(4))
        for track in (2, 3):
            self.assertEqual(starts[(track, 1)] - starts[(track, 0)], 150, sheet)

        # Each track's samples are its source's, then silence up to the
        # shortest track a disc allows (4 s). Only the first and last sector
        # of a track's sound may differ: the short fades at its edges.
        folder = os.path.dirname(cue)
        self.tool("bchunk", "-w", cue[:-len(".cue")] + ".bin", cue, os.path.join(folder, "out"))
        for number, source in ((1, a), (2, b), (3, c)):
            with open(os.path.join(folder, "out%02d.wav" % number), "rb") as f:
                data = f.read()[44:]
            pcm = self.raw(source)
            # The MP3's sound is where a gapless player has it: a stretch
            # from its middle lies at the same place on the track.
            lead = 0
            if source == c:
                middle = len(pcm) // 2
                lead = data.find(pcm[middle:middle + 4 * SECTOR]) - middle
                self.assertEqual(lead, 0, "the MP3's sound starts with its track")
            self.assertGreaterEqual(len(data), max(lead + len(pcm), 300 * SECTOR), source)
            inner = slice(SECTOR, len(pcm) - SECTOR)
            self.assertTrue(data[lead + SECTOR:lead + len(pcm) - SECTOR] == pcm[inner],
                            "%s: the track's samples differ from the source's" % source)
            if source != c:
                self.assertEqual(data[len(pcm):].strip(b"\0"), b"", source)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
