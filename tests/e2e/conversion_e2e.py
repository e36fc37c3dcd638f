#!/usr/bin/env python3
"""Movies converted by the real program through kavorctl convert into Video
CD, Super Video CD, DVD and DV streams, read back by ffprobe, vcdimager and
dvdauthor; sources that are missing and targets that are unknown are refused,
and a quit signal in the middle of a conversion leaves nothing behind.
Usage: conversion_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PrivateHome, ScriptHelpers, PATIENCE  # noqa: E402


class ConversionTest(ScriptHelpers, PrivateHome):
    def make_movie(self, name, seconds):
        path = os.path.join(self.home, name)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=400x300:rate=25:duration=%d" % seconds, "-f", "lavfi", "-i",
                        "sine=duration=%d" % seconds, "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac",
                        path], check=True, timeout=PATIENCE)
        return path

    def probe(self, path):
        run = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height",
                              "-of", "compact=p=0:nk=1", path], capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, run.stderr)
        return [line.rstrip("|") for line in run.stdout.splitlines() if line and "dvd_nav" not in line]

    def test_a_movie_converts_into_each_target(self):
        self.need("ffmpeg", "ffprobe", "vcdimager", "dvdauthor")
        # A decomposed accent in the name, as a Mac file system keeps it.
        movie = self.make_movie("Cafe\u0301 clip.mp4", 2)
        self.start("--headless", "--no-scan")
        expected = {"vcd": ["mpeg1video|352|240", "mp2"], "svcd": ["mpeg2video|480|480", "mp2"],
                    "dvd": ["mpeg2video|720|480", "ac3"], "dv": ["dvvideo|720|480", "pcm_s16le"]}
        for target, streams in expected.items():
            with self.subTest(target=target):
                out = os.path.join(self.home, "out." + target)
                self.run_ok("convert", movie, "--to", target, out)
                self.assertEqual(self.probe(out), streams)
                disc = os.path.join(self.home, "disc-" + target)
                os.mkdir(disc)
                if target in ("vcd", "svcd"):
                    run = subprocess.run(["vcdimager", "-t", "vcd2" if target == "vcd" else "svcd", "-c",
                                          "d.cue", "-b", "d.bin", out], cwd=disc, capture_output=True, text=True,
                                         timeout=PATIENCE)
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                elif target == "dvd":
                    env = dict(os.environ, VIDEO_FORMAT="NTSC")
                    run = subprocess.run(["dvdauthor", "-o", os.path.join(disc, "dvd"), "-t", out], env=env,
                                         capture_output=True, text=True, timeout=PATIENCE)
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                    self.assertNotIn("ERR", run.stderr)
        leftovers = [name for name in os.listdir(self.home)
                     if name.endswith(".tmp") or name.endswith(".m2v") or name.endswith(".m1v")]
        self.assertEqual(leftovers, [])
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_small_movies_with_the_longest_names_convert_for_a_pal_dvd(self):
        """Two 160x120 clips whose 255-byte decomposed names differ only at
        their ends, converted side by side into one folder with --pal, one
        under a 253-byte name: each a PAL DVD stream at half size, and nothing
        else left in the folder."""
        self.need("ffmpeg", "ffprobe")
        stem = "Cafe\u0301 " * 34
        names = []
        for ending in ("a", "b"):
            name = stem + ending
            name += "x" * (255 - len((name + ".mov").encode())) + ".mov"
            self.assertEqual(len(name.encode()), 255)
            names.append(name)
        source = os.path.join(self.home, "sources")
        out = os.path.join(self.home, "out")
        os.mkdir(source)
        os.mkdir(out)
        movies = []
        for i, name in enumerate(names):
            movies.append(os.path.join(source, name))
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=160x120:rate=15:duration=%d" % (2 + i), "-f", "lavfi", "-i",
                            "sine=duration=%d" % (2 + i), "-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-c:a", "pcm_s16le",
                            "-f", "mov", movies[-1]], check=True, timeout=PATIENCE)
        self.start("--headless", "--no-scan")
        # The first output's name is the longest one that still leaves room
        # for "._" and its Finder information; ".tmp" does not fit after it.
        outputs = [os.path.join(out, names[0][:-6] + ".mpg"), os.path.join(out, "1.mpg")]
        self.assertEqual(len(os.path.basename(outputs[0]).encode()), 253)
        converting = [subprocess.Popen([kavor_e2e.KAVORCTL, "convert", "--pal", movie, "--to", "dvd", output],
                                       env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                      for movie, output in zip(movies, outputs)]
        try:
            errors = [run.communicate(timeout=PATIENCE)[1] for run in converting]
        finally:
            for run in converting:
                if run.poll() is None:
                    run.kill()
                    run.communicate()
        for i, run in enumerate(converting):
            self.assertEqual(run.returncode, 0, errors[i])
            self.assertEqual(self.probe(outputs[i]), ["mpeg2video|352|288", "ac3"])
            rate, seconds = [subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                             entry, "-of", "default=nw=1:nk=1", outputs[i]], capture_output=True,
                                            text=True, timeout=PATIENCE).stdout.strip()
                             for entry in ("stream=r_frame_rate", "format=duration")]
            self.assertEqual(rate, "25/1")
            self.assertAlmostEqual(float(seconds), 2 + i, delta=0.2)
        # The streams and their Finder information, nothing of the passes.
        made = [os.path.basename(path) for path in outputs]
        self.assertEqual(sorted(os.listdir(out)), sorted(made + ["._" + name for name in made]))
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_an_ac3_source_converts_to_a_video_cd_with_mpeg_sound(self):
        """A DVD-style program stream whose sound is AC-3: the sound is decoded
        and encoded again as MPEG audio, as long as the picture."""
        self.need("ffmpeg", "ffprobe", "vcdimager")
        source = os.path.join(self.home, "dolby.mpg")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x480:rate=30000/1001:d=3",
                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:d=3", "-target", "ntsc-dvd",
                        "-acodec", "ac3", source], check=True, timeout=PATIENCE)
        self.assertEqual(self.probe(source), ["mpeg2video|720|480", "ac3"])
        self.start("--headless", "--no-scan")
        out = os.path.join(self.home, "out.mpg")
        self.run_ok("convert", source, "--to", "vcd", out)
        self.assertEqual(self.probe(out), ["mpeg1video|352|240", "mp2"])
        lengths = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type,duration", "-of",
                                  "compact=p=0:nk=1", out], capture_output=True, text=True, timeout=PATIENCE)
        durations = dict(line.split("|")[:2] for line in lengths.stdout.split())
        self.assertAlmostEqual(float(durations["audio"]), 3.0, delta=0.1)
        # The tone survives: its loudness is far above silence.
        volume = subprocess.run(["ffmpeg", "-v", "info", "-i", out, "-vn", "-af", "volumedetect", "-f", "null", "-"],
                                capture_output=True, text=True, timeout=PATIENCE)
        mean = float(volume.stderr.split("mean_volume:")[1].split()[0])
        self.assertGreater(mean, -30.0)
        disc = os.path.join(self.home, "disc")
        os.mkdir(disc)
        run = subprocess.run(["vcdimager", "-t", "vcd2", "-c", "d.cue", "-b", "d.bin", out], cwd=disc,
                             capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_a_missing_source_and_an_unknown_target_are_refused(self):
        self.start("--headless", "--no-scan")
        missing = self.kavorctl("convert", os.path.join(self.home, "gone.mov"), "--to", "vcd",
                                os.path.join(self.home, "out.mpg"))
        self.assertNotEqual(missing.returncode, 0)
        self.assertIn("gone.mov", missing.stderr)
        unknown = self.kavorctl("convert", os.path.join(self.home, "gone.mov"), "--to", "laserdisc",
                                os.path.join(self.home, "out.mpg"))
        self.assertEqual(unknown.returncode, 2, unknown.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.home, "out.mpg")))
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_sigterm_in_the_middle_of_a_conversion_leaves_no_output(self):
        self.need("ffmpeg")
        movie = self.make_movie("long.mp4", 30)
        self.start("--headless", "--no-scan")
        out = os.path.join(self.home, "long.mpg")
        converting = subprocess.Popen([kavor_e2e.KAVORCTL, "convert", movie, "--to", "dvd", out], env=self.env,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline and not any(name.endswith(".tmp") for name in os.listdir(self.home)):
            time.sleep(0.05)
        time.sleep(1)
        self.program.send_signal(signal.SIGTERM)
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        _, ctl_err = converting.communicate(timeout=PATIENCE)
        self.assertNotEqual(converting.returncode, 0)
        made = [os.path.join(root, name) for root, _, names in os.walk(self.home) for name in names
                if name.startswith("long") and name != "long.mp4"]
        self.assertEqual(made, [], ctl_err)


if __name__ == "__main__":
    kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR, kavor_e2e.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
