#!/usr/bin/env python3
"""Movies of a video disc extracted by the real program as DV files through
kavorctl extract-dv, read back by ffprobe: DV pictures of the standard the
movie's rate gives, two-channel sound, as long as the movie; several movies
into a folder under their own names; a cancel in the middle that keeps the
file it was to replace; and the refusals: a full disk, AC-3 sound that
cannot be decoded, a damaged movie, an item that is no movie.
Usage: video_extraction_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import json
import os
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PrivateHome, ScriptHelpers, PATIENCE, ffmpeg  # noqa: E402

NTSC = {"codec": "dvvideo", "size": "720x480", "rate": "30000/1001"}
PAL = {"codec": "dvvideo", "size": "720x576", "rate": "25/1"}


def streams(path):
    """(codec, width x height, rate, channels, duration) of each stream."""
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                          "stream=codec_name,width,height,r_frame_rate,channels,duration", "-of", "json", path],
                         capture_output=True, text=True, timeout=PATIENCE, check=True).stdout
    return json.loads(out)["streams"]


def duration(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                         capture_output=True, text=True, timeout=PATIENCE, check=True).stdout
    return float(out)


class ExtractionCase(ScriptHelpers, PrivateHome):
    def setUp(self):
        super().setUp()
        self.need("ffmpeg", "ffprobe")
        self.media = os.path.join(self.home, "media")
        os.mkdir(self.media)

    def movie(self, name, picture, sound=None, seconds=2):
        """testsrc pictures ("WxH:rate=R") and, at a sample rate, a sine."""
        path = os.path.join(self.media, name)
        words = ["-f", "lavfi", "-i", "testsrc=size=%s:d=%s" % (picture, seconds)]
        if sound:
            words += ["-f", "lavfi", "-i", "sine=sample_rate=%d:d=%s" % (sound, seconds), "-c:a", "aac"]
        ffmpeg(*(words + ["-c:v", "mpeg4", path]))
        return path

    def video_disc(self, *files):
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("add", *files)

    def assert_dv(self, path, standard, seconds):
        found = streams(path)
        video = [s for s in found if s["codec_name"] == "dvvideo"]
        sound = [s for s in found if s.get("channels")]
        self.assertEqual(len(video), 1, path)
        self.assertEqual("%sx%s" % (video[0]["width"], video[0]["height"]), standard["size"], path)
        self.assertEqual(video[0]["r_frame_rate"], standard["rate"], path)
        self.assertEqual([s["channels"] for s in sound], [2], path)
        num, den = (int(x) for x in standard["rate"].split("/"))
        self.assertAlmostEqual(duration(path), seconds, delta=den / num, msg=path)
        decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"], capture_output=True,
                                 text=True, timeout=PATIENCE)
        self.assertEqual(decoded.stderr, "", path)


class DVExtractionTest(ExtractionCase):
    def test_movies_become_dv_files_of_the_standard_their_rate_gives(self):
        # A decomposed accent, and a name at the file system's limit.
        long_name = "L" * 247 + ".mov"
        ntsc = self.movie("Cafe\u0301 clip.mp4", "320x240:rate=30000/1001", 44100, 3)
        pal = self.movie("silent pal.mov", "320x240:rate=25", None, 2)
        mpeg = os.path.join(self.media, "clip.mpg")
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=352x240:rate=30000/1001:d=2", "-f", "lavfi", "-i",
               "sine=sample_rate=44100:d=2", "-target", "ntsc-vcd", mpeg)
        longest = self.movie(long_name, "320x240:rate=25", 22050, 1)
        self.video_disc(ntsc, pal, mpeg, longest)

        one = os.path.join(self.home, "one.dv")
        self.run_ok("extract-dv", "1", one)
        self.assert_dv(one, NTSC, duration(ntsc))

        folder = os.path.join(self.home, "out")
        os.mkdir(folder)
        taken = os.path.join(folder, "silent pal.dv")
        open(taken, "w").close()
        self.run_ok("extract-dv", "1", "2", "3", "4", folder)
        made = sorted(os.listdir(folder))
        self.assertEqual(len(made), 5, made)
        self.assertEqual(os.path.getsize(taken), 0, "a file of the folder is never replaced")
        expected = [("Cafe\u0301 clip.dv", NTSC, ntsc), (None, PAL, pal), ("clip.dv", NTSC, mpeg),
                    (None, PAL, longest)]
        for name, standard, source in expected:
            base = os.path.splitext(os.path.basename(source))[0]
            if name is None:
                candidates = [m for m in made if m.startswith(base[:200]) and m != "silent pal.dv"]
                self.assertEqual(len(candidates), 1, (base, made))
                name = candidates[0]
            self.assertIn(name, made)
            self.assertLessEqual(len(name.encode()), 255)
            self.assert_dv(os.path.join(folder, name), standard, duration(source))
        self.assertFalse([m for m in os.listdir(self.home) + made if m.endswith(".tmp")])


class DVCancelTest(ExtractionCase):
    def test_a_cancel_in_the_middle_keeps_the_file_it_was_to_replace_and_leaves_nothing_new(self):
        long_movie = self.movie("long.mp4", "320x240:rate=25", 48000, 90)
        self.video_disc(long_movie)
        target = os.path.join(self.home, "kept.dv")
        with open(target, "w") as f:
            f.write("the user's own file\n")
        result = {}

        def extract():
            result["run"] = self.kavorctl("extract-dv", "1", target)
        worker = threading.Thread(target=extract)
        worker.start()
        self.wait_for(lambda: os.path.exists(target + ".tmp") and os.path.getsize(target + ".tmp") > 0,
                      "the extraction never began writing")
        cancel = self.kavorctl("cancel")
        self.assertEqual(cancel.returncode, 0, cancel.stderr)
        worker.join(PATIENCE)
        self.assertFalse(worker.is_alive(), "the extraction did not end after the cancel")
        self.assertNotEqual(result["run"].returncode, 0)
        self.assertIn("-128", result["run"].stderr)
        with open(target) as f:
            self.assertEqual(f.read(), "the user's own file\n")
        self.assertEqual([n for n in os.listdir(self.home) if n.startswith("kept")], ["kept.dv"])
        self.assertFalse(os.path.exists(target + ".tmp"))

    def wait_for(self, condition, message):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.02)
        self.fail(message)


class DVRefusalTest(ExtractionCase):
    def small_disk(self):
        """A 4 MB file system of the test's own (tmpfs, root only)."""
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        folder = os.path.join(self.home, "small")
        os.mkdir(folder)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", folder], check=True, timeout=PATIENCE)
        self.addCleanup(subprocess.run, ["umount", folder], timeout=PATIENCE)
        return folder

    def test_each_refusal_names_its_cause_and_writes_nothing(self):
        movie = self.movie("movie.mp4", "320x240:rate=30000/1001", 48000, 3)
        surround = os.path.join(self.media, "surround.mpg")
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001:d=2", "-f", "lavfi", "-i",
               "sine=sample_rate=48000:d=2", "-ac", "6", "-target", "ntsc-dvd", "-c:a", "ac3", surround)
        damaged = self.movie("damaged.mp4", "320x240:rate=25", 48000, 2)
        picture = os.path.join(self.media, "still.png")
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=160x120:d=1", "-frames:v", "1", picture)
        small = self.small_disk()
        self.video_disc(movie, surround, damaged, picture)
        with open(damaged, "r+b") as f:
            f.truncate(os.path.getsize(damaged) // 2)
        out = os.path.join(self.home, "out")
        os.mkdir(out)

        # (the words after extract-dv, the program's words)
        table = [
            (["1", os.path.join(small, "movie.dv")],
             "There is not enough room on “small” for the DV files: they need 14.4 MB and 4 MB are free."),
            (["2", os.path.join(out, "surround.dv")],
             "The sound of “surround.mpg” is AC-3 that cannot be decoded here: it needs the AC-3 decoder and at "
             "most two channels. Nothing was extracted."),
            (["3", os.path.join(out, "damaged.dv")],
             "“damaged.mp4” could not be extracted: its pictures or sound cannot be read. The file may be damaged."),
            (["4", os.path.join(out, "still.dv")],
             "Item 4 of the video disc is no movie: only movies are extracted."),
            (["1", "3", os.path.join(out, "both.dv")],
             "Several movies are extracted into a folder: “both.dv” is no folder."),
        ]
        for words, message in table:
            with self.subTest(words=" ".join(words)):
                run = self.kavorctl("extract-dv", *words)
                self.assertNotEqual(run.returncode, 0, run.stdout)
                self.assertIn(message, run.stderr)
        self.assertEqual(os.listdir(small), [])
        self.assertEqual(os.listdir(out), [])


if __name__ == "__main__":
    kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR, kavor_e2e.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
