#!/usr/bin/env python3
"""Files saved under names as long as the file system takes (253 to 255
bytes: ASCII, three-byte UTF-8, decomposed accents), driven by kavorctl:
disc images that isoinfo and xorriso read, documents, an audio disc's image
and cue sheet that bchunk reads, a Video CD track extracted as MPEG that
ffprobe reads.
Where what a file keeps beside it cannot have a name, the save is refused
with words that name the file and say its name is too long, and nothing is
left behind.
Usage: long_names_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PrivateHome, ScriptHelpers, PATIENCE  # noqa: E402

KINDS = (("ascii", "a"), ("three-byte", "\u65e5"), ("decomposed", "e\u0301"))


def long_name(size, piece, suffix=""):
    """A name of exactly size bytes of UTF-8: piece repeated, "x" to fill up,
    then suffix."""
    room = size - len(suffix.encode())
    body = piece * (room // len(piece.encode()))
    return body + "x" * (room - len(body.encode())) + suffix


class LongNameCase(ScriptHelpers, PrivateHome):
    def setUp(self):
        super().setUp()
        self.out = os.path.join(self.home, "out")
        os.mkdir(self.out)

    def tool(self, *words):
        run = subprocess.run(list(words), capture_output=True, timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, "%s: %s" % (words[0], run.stderr.decode(errors="replace")))
        return run.stdout

    def refused(self, verb, name):
        """verb to out/name fails, saying the name is too long and naming
        the file."""
        run = self.kavorctl(verb, os.path.join(self.out, name))
        self.assertNotEqual(run.returncode, 0, "%s of a %d-byte name succeeded" % (verb, len(name.encode())))
        self.assertIn("too long", run.stderr)
        self.assertIn(name, run.stderr)

    def quit(self):
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class ImageTest(LongNameCase):
    def test_images_under_the_longest_names_are_read_by_isoinfo_and_xorriso(self):
        self.need("isoinfo", "xorriso")
        folder = self.make_folder()
        source = long_name(255, "z", ".txt")
        with open(os.path.join(folder, source), "w") as f:
            f.write("the longest source\n")
        names = [long_name(size, piece, ".iso") for _, piece in KINDS for size in (253, 254, 255)]
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", "--title", "LONG", folder)
        for name in names:
            self.run_ok("save-image", os.path.join(self.out, name))
        self.quit()

        for name in names:
            with self.subTest(bytes=len(name.encode()), name=name[:8]):
                image = os.path.join(self.out, name)
                self.assertIn(b"Volume id: LONG", self.tool("isoinfo", "-d", "-i", image))
                self.assertEqual(self.tool("isoinfo", "-J", "-i", image, "-x", "/a.txt"), b"first\n")
                found = self.tool("xorriso", "-indev", image, "-find", "/", "-name", "zzz*").decode()
                joliet = [line.strip("'") for line in found.split() if line.startswith("'/zzz")]
                self.assertEqual(len(joliet), 1, found)
                self.assertEqual(self.tool("isoinfo", "-J", "-i", image, "-x", joliet[0]), b"the longest source\n")
        partners = ["._" + name for name in names if len(name.encode()) <= 253]
        self.assertEqual(sorted(os.listdir(self.out)), sorted(names + partners),
                         "a partner only where it fits, and no working file left")


class DocumentTest(LongNameCase):
    def test_a_document_saves_where_its_resources_fit_and_is_refused_by_name_where_not(self):
        folder = self.make_folder()
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)
        for _, piece in KINDS:
            for size in (254, 255):
                self.refused("save", long_name(size, piece, ".kvr"))
        self.assertEqual(os.listdir(self.out), [], "a refused save leaves nothing")
        fits = long_name(253, "\u65e5", ".kvr")
        self.run_ok("save", os.path.join(self.out, fits))
        self.assertEqual(sorted(os.listdir(self.out)), sorted([fits, "._" + fits]))
        self.quit()


class AudioImageTest(LongNameCase):
    def test_an_audio_image_and_its_cue_sheet_save_where_both_fit_and_are_refused_by_name_where_not(self):
        self.need("sox", "bchunk")
        sound = os.path.join(self.home, "tone.wav")
        self.tool("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", sound, "synth", "1", "sine", "440")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "audio")
        self.run_ok("add", "--audio", sound)
        # The image keeps its tracks beside it; the cue sheet takes its name
        # with ".cue" for its suffix.
        for name in (long_name(255, "a", ".bin"), long_name(254, "e\u0301", ".bin"), long_name(253, "a")):
            self.refused("save-image", name)
        self.assertEqual(os.listdir(self.out), [], "a refused save leaves nothing")
        image = long_name(253, "\u65e5", ".bin")
        self.run_ok("save-image", os.path.join(self.out, image))
        self.quit()
        cue = os.path.join(self.out, image[:-len(".bin")] + ".cue")
        with open(cue, encoding="utf-8") as f:
            self.assertIn('FILE "%s"' % image, f.read())
        self.tool("bchunk", "-w", os.path.join(self.out, image), cue, os.path.join(self.home, "track"))
        self.assertTrue(os.path.getsize(os.path.join(self.home, "track01.wav")) > 44 + 44100 * 4)


class ExtractionTest(LongNameCase):
    def test_a_video_cd_track_extracted_into_a_file_of_the_longest_name_is_mpeg_that_ffprobe_reads(self):
        self.need("ffmpeg", "ffprobe")
        os.makedirs(os.path.join(self.config, "Kavor"))
        with open(os.path.join(self.config, "Kavor", "mmcsim.conf"), "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\n" % os.path.join(self.home, "disc.bin"))
        movie = os.path.join(self.home, "one.mpg")
        self.tool("ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc=size=352x240:rate=30000/1001:d=2", "-f", "lavfi", "-i", "sine=sample_rate=44100:d=2",
                  "-target", "ntsc-vcd", "-ac", "2", movie)
        self.start("--headless")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "vcd")
        self.run_ok("set", "on-disc-menu", "false")
        self.run_ok("add", movie)
        self.run_ok("write", "--no-verify", "--no-eject")
        target = long_name(255, "e\u0301", ".mpg")
        self.run_ok("extract-mpeg", "2", os.path.join(self.out, target))
        self.quit()
        self.assertEqual(os.listdir(self.out), [target])
        codecs = self.tool("ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                           os.path.join(self.out, target))
        self.assertIn(b"mpeg1video", codecs)


if __name__ == "__main__":
    kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR, kavor_e2e.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
