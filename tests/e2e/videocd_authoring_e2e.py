#!/usr/bin/env python3
"""Video CDs and Super Video CDs made by the real program from movies (in the
disc's MPEG form or converted from another), pictures and folders of pictures: written to the
emulated recorder, exported, and read by the public Video CD tools (vcd-info
for the format, INFO, ENTRIES, LOT, PSD, TRACKS.SVD and SEARCH.DAT; vcdxrip
for every sequence and segment item, which ffprobe and ffmpeg then read);
a track extracted by the program itself is the same as vcdxrip's.
Usage: videocd_authoring_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import glob
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e as base  # noqa: E402
from kavor_e2e import ffmpeg  # noqa: E402
from disc_writes_e2e import EmulatedDisc, run  # noqa: E402
from videocd_e2e import with_gaps_in_file  # noqa: E402

PACK = 2324


def video_streams(path):
    out = run("ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0", path)
    assert out.returncode == 0, out.stderr
    return sorted(tuple(line.split(",")[:3]) for line in out.stdout.split() if line)


class VideoCDAuthoringTest(EmulatedDisc):
    def setUp(self):
        super().setUp()
        self.need("ffmpeg", "ffprobe", "vcd-info", "vcdxrip")
        self.media = os.path.join(self.home, "media")
        os.makedirs(os.path.join(self.media, "Holidays"))
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240:d=1", "-frames:v", "1",
               os.path.join(self.media, "Holidays", "beach.png"))
        ffmpeg("-f", "lavfi", "-i", "smptebars=size=640x480:d=1", "-frames:v", "1",
               os.path.join(self.media, "Holidays", "hills.jpg"))

    def movie(self, name, target, size, rate, *extra):
        path = os.path.join(self.media, name)
        # One encoding thread: with several, the encoder holds back a last
        # picture on some machines, and the movie's length follows the cores.
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=%s:rate=%s:d=3" % (size, rate), "-f", "lavfi", "-i",
               "sine=sample_rate=44100:d=3", "-target", target, "-ac", "2", "-threads", "1", *extra, path)
        return path

    def vcd_movies(self):
        return [self.movie(n, "ntsc-vcd", "352x240", "30000/1001") for n in ("one.mpg", "two.mpg")]

    def svcd_movies(self):
        return [self.movie(n, "pal-svcd", "480x576", "25", "-b:v", "2000k", "-maxrate", "2500k")
                for n in ("one.mpg", "two.mpg")]

    def write_video_disc(self, video_format, menu, items):
        self.start("--headless")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", video_format)
        self.run_ok("set", "on-disc-menu", menu)
        self.run_ok("add", *items)
        self.run_ok("write", "--no-verify")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return with_gaps_in_file(self.export("export.cue"))

    def info(self, cue):
        done = run("vcd-info", "--no-banner", "-I", "-E", "-L", "-p", "-X", "-T", "-f", "--cue-file", cue)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def rip(self, cue):
        folder = os.path.join(self.home, "rip")
        os.makedirs(folder)
        done = run("vcdxrip", "--cue-file", cue, cwd=folder)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return folder

    def assert_sequences_are_the_movies(self, rip, movies):
        for number, movie in enumerate(movies, 1):
            with open(os.path.join(rip, "avseq%02d.mpg" % number), "rb") as f:
                ripped = f.read()
            with open(movie, "rb") as f:
                self.assertEqual(ripped, f.read(), "sequence %d" % number)

    def assert_items(self, rip, count, streams):
        items = sorted(glob.glob(os.path.join(rip, "item*.mpg")))
        self.assertEqual(len(items), count)
        for item in items:
            self.assertEqual(video_streams(item), streams, item)
            # The largest picture of the item decodes.
            picture = item + ".png"
            ffmpeg("-i", item, "-map", "0:v:%d" % (len(streams) - 1), "-frames:v", "1", picture)
            self.assertGreater(os.path.getsize(picture), 0)
        return items

    def extract(self, *tracks):
        self.start("--headless")
        outs = []
        for track in tracks:
            out = os.path.join(self.home, "track%d.mpg" % track)
            self.run_ok("extract-mpeg", str(track), out)
            outs.append(out)
        self.run_ok("quit", "--saving", "no")
        self.ended()
        return outs

    def test_a_video_cd_with_its_menu_and_a_slide_show(self):
        movies = self.vcd_movies()
        cue = self.write_video_disc("vcd", "true", [movies[0], os.path.join(self.media, "Holidays"), movies[1]])
        info = self.info(cue)
        self.assertIn("VCD 2.0 detected", info)
        # Two pictures for each of the three items' menus, then the two slides.
        self.assertIn("number of segments: 8", info)
        self.assertIn("first segment addr: 00:05:00", info)
        self.assertIn("offset multiplier: 0x08", info)
        self.assertIn("maximum lid: 10", info)
        self.assertRegex(info, r"psd size: [1-9]")
        self.assertEqual(len(re.findall(r"video: NTSC still \(lo\+hires\)", info)), 8)
        self.assertIn("entries: 2", info)
        self.assertIn("LID[1]: offset = 0 (0x0000)", info)
        self.assertIn("LID[2]: rejected", info)
        # The first menu: its choices are the choice lists, each a two-second
        # picture that leads on to what it stands for.
        self.assertRegex(info, r"LID: 1 \(rejected: no\)\n  prev: LID\[5\].*next: LID\[3\].*\n"
                               r"  default: LID\[2\].*timeout: LID\[2\].*\n  wait: 30 secs")
        self.assertRegex(info, r"ofs\[0\]: LID\[2\].*\n  ofs\[1\]: LID\[4\].*\n  ofs\[2\]: LID\[6\]")
        self.assertRegex(info, r"LID: 2 \(rejected: yes\)\n  prev: disabled \| next: LID\[9\]")
        # The slides, five seconds each, back to the slide show's menu.
        self.assertRegex(info, r"LID: 7 \(rejected: yes\)\n  prev: LID\[3\].*next: LID\[8\].*return: LID\[3\]")
        self.assertEqual(info.count("wait: 5 secs"), 2)
        self.assertIn("play-item: SEGMENT[7] (0x03ef)", info)
        # After a movie the player goes to the next item's menu.
        self.assertRegex(info, r"LID#: 9 \(rejected: yes\)\n  prev: LID\[5\].*next: LID\[3\].*return: LID\[1\]")
        rip = self.rip(cue)
        self.assert_sequences_are_the_movies(rip, movies)
        self.assert_items(rip, 8, [("mpeg1video", "352", "240"), ("mpeg1video", "704", "480")])
        extracted = self.extract(2, 3)
        for number, out in enumerate(extracted, 1):
            with open(out, "rb") as f, open(os.path.join(rip, "avseq%02d.mpg" % number), "rb") as g:
                self.assertEqual(f.read(), g.read(), "track %d" % (number + 1))

    def test_a_super_video_cd_without_menu_keeps_its_slide_show(self):
        movies = self.svcd_movies()
        cue = self.write_video_disc("svcd", "false", [movies[0], os.path.join(self.media, "Holidays"), movies[1]])
        info = self.info(cue)
        self.assertIn("SVCD detected", info)
        self.assertIn("pal flags: 11000000", info)
        self.assertIn("number of segments: 2", info)
        self.assertIn("maximum lid: 4", info)
        self.assertIn("tracks: 2", info)
        self.assertEqual(info.count(": 00:03:00, audio: 1 stream, video: PAL stream"), 2, info)
        self.assertIn("scaninterval: 1", info)
        points = int(re.search(r"scanpoints: (\d+)", info).group(1))
        self.assertGreater(points, 3)
        # Without menu pictures: the slides come first, each back to the
        # first, the last on to the next movie's play list.
        self.assertRegex(info, r"LID: 1 \(rejected: no\)\n  prev: LID\[1\].*next: LID\[2\].*return: LID\[1\]")
        self.assertRegex(info, r"LID: 2 \(rejected: yes\)\n  prev: LID\[1\].*next: LID\[4\]")
        rip = self.rip(cue)
        self.assert_sequences_are_the_movies(rip, movies)
        self.assert_items(rip, 2, [("mpeg2video", "704", "576")])

    def test_movies_alone_without_menu_need_no_play_sequence(self):
        movies = self.vcd_movies()
        cue = self.write_video_disc("vcd", "false", movies)
        info = self.info(cue)
        self.assertIn("VCD 2.0 detected", info)
        self.assertIn("psd size: 0", info)
        self.assertIn("number of segments: 0", info)
        self.assertIn("first segment addr: 00:00:00", info)
        self.assertIn("entries: 2", info)
        self.assertNotIn("VCD/PSD.VCD", info)
        self.assert_sequences_are_the_movies(self.rip(cue), movies)

    def test_a_video_cd_saved_as_an_image_is_a_bin_and_cue_the_tools_read(self):
        movies = [self.movie("pal.mpg", "pal-vcd", "352x288", "25")]
        image = os.path.join(self.home, "holidays.bin")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "vcd")
        self.run_ok("set", "on-disc-menu", "true")
        self.run_ok("add", os.path.join(self.media, "Holidays"), movies[0])
        self.run_ok("save-image", image)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        cue = os.path.join(self.home, "holidays.cue")
        info = self.info(cue)
        self.assertIn("VCD 2.0 detected", info)
        self.assertIn("pal flags: 10000000", info)
        self.assertIn("number of segments: 6", info)
        self.assertEqual(len(re.findall(r"video: PAL still \(lo\+hires\)", info)), 6)
        rip = self.rip(cue)
        self.assert_sequences_are_the_movies(rip, movies)
        self.assert_items(rip, 6, [("mpeg1video", "352", "288"), ("mpeg1video", "704", "576")])

    def test_a_slide_show_alone_gets_a_black_movie_for_the_write_only(self):
        self.start("--headless")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "vcd")
        self.run_ok("set", "on-disc-menu", "true")
        self.run_ok("add", os.path.join(self.media, "Holidays"))
        self.run_ok("write", "--no-verify")
        assets = [line for line in self.run_ok("get", "assets").splitlines() if line.strip().startswith("{")]
        self.assertEqual(len(assets), 1, "the black movie is gone after the write")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        cue = with_gaps_in_file(self.export("export.cue"))
        info = self.info(cue)
        self.assertIn("entries: 1", info)
        self.assertIn("number of segments: 4", info)
        # The black movie has no list: the menu and the slides lead to each other.
        self.assertIn("maximum lid: 4", info)
        self.assertNotIn("play list descriptor", info)
        rip = self.rip(cue)
        probe = run("ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                    os.path.join(rip, "avseq01.mpg"))
        self.assertAlmostEqual(float(probe.stdout), 5.0, delta=0.2)

    def frame_count(self, path):
        done = run("ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=nb_read_frames", "-of", "default=noprint_wrappers=1:nokey=1", path)
        self.assertEqual(done.returncode, 0, done.stderr)
        return int(done.stdout.split()[0])

    def forget_written_disc(self):
        """A blank medium again, and no earlier rip: a case that failed must
        not leave the next one waiting for a blank disc."""
        for written in (self.medium, self.medium + ".layout"):
            if os.path.exists(written):
                os.remove(written)
        shutil.rmtree(os.path.join(self.home, "rip"), ignore_errors=True)

    def test_a_movie_of_another_form_is_converted_for_the_video_cd(self):
        # The disc takes the standard of its movies: a 25 Hz movie makes it PAL,
        # a 29.97 Hz one NTSC; size, rate and codecs are all the disc's own. A
        # small picture leaves the encoder short of the bit rate, so the stream
        # carries padding packs between its pictures.
        cases = [("vcd", "pal.mp4", "320x180", "25", "VCD 2.0", ("mpeg1video", "352", "288")),
                 ("vcd", "ntsc.mp4", "320x240", "30000/1001", "VCD 2.0", ("mpeg1video", "352", "240")),
                 ("svcd", "wide.mp4", "640x360", "25", "SVCD", ("mpeg2video", "480", "576"))]
        for kind, name, size, rate, detected, picture in cases:
            with self.subTest(name):
                self.forget_written_disc()
                for earlier in os.listdir(self.media):
                    if earlier.endswith(".mp4"):
                        os.remove(os.path.join(self.media, earlier))
                movie = os.path.join(self.media, name)
                ffmpeg("-f", "lavfi", "-i", "testsrc=size=%s:rate=%s:d=2" % (size, rate), "-f", "lavfi", "-i",
                       "sine=sample_rate=44100:d=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", movie)
                cue = self.write_video_disc(kind, "no", [movie])
                self.assertIn(detected, self.info(cue))
                sequence = os.path.join(self.rip(cue), "avseq01.mpg")
                self.assertEqual(video_streams(sequence), [("mp2",), picture])
                ffmpeg("-i", sequence, "-f", "null", "-")
                # Every picture of the source is on the disc, as a reader takes the sequence.
                self.assertEqual(self.frame_count(sequence), self.frame_count(movie))
                # Nothing of the conversion beside the source, nor left among the converted items.
                self.assertEqual(sorted(os.listdir(self.media)), ["Holidays", name])
                items = os.path.join(self.home, "Documents", "Kavor Converted Items")
                stem = name.rsplit(".", 1)[0]
                self.assertEqual([n for _, folders, names in os.walk(items) for n in folders + names
                                  if n.startswith(stem)], [])

    def test_a_test_encoding_converts_the_items_and_writes_nothing(self):
        movie = os.path.join(self.media, "clip.mp4")
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:d=2", "-f", "lavfi", "-i",
               "sine=sample_rate=44100:d=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", movie)
        items = os.path.join(self.home, "Documents", "Kavor Converted Items")
        self.start("--headless")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "vcd")
        self.run_ok("add", movie, os.path.join(self.media, "Holidays"))
        self.run_ok("test-encoding")
        # The elementary streams the disc's stream would be made of, left for a look.
        made = sorted(os.path.join(top, n) for top, _, names in os.walk(items) for n in names if n.startswith("clip"))
        self.assertEqual([n.rsplit(".", 2)[-2:] for n in made], [["m1v", "tmp"], ["mp2", "tmp"]])
        video, sound = made
        self.assertEqual(video_streams(video), [("mpeg1video", "352", "288")])
        self.assertEqual(self.frame_count(video), self.frame_count(movie))
        self.assertEqual(video_streams(sound), [("mp2",)])
        # The slides became still items.
        stills = [n for _, _, names in os.walk(os.path.join(items, "Slideshow")) for n in names]
        self.assertEqual(len([n for n in stills if not n.startswith("._")]), 2)
        self.assertFalse(os.path.exists(self.medium))
        # A disc of another kind has no items to encode.
        self.run_ok("make", "audio")
        refused = self.kavorctl("test-encoding")
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("Only the items of a video disc are encoded", refused.stderr)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_a_cancel_in_the_middle_of_a_conversion_writes_nothing_and_leaves_nothing(self):
        movie = os.path.join(self.media, "Long clip.mp4")
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:d=40", "-f", "lavfi", "-i",
               "sine=sample_rate=44100:d=40", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", movie)
        items = os.path.join(self.home, "Documents", "Kavor Converted Items")
        self.start("--headless")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "vcd")
        self.run_ok("add", movie)
        writing = subprocess.Popen([base.KAVORCTL, "write", "--no-verify"], env=self.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        try:
            # The conversion has begun once its elementary files are written.
            deadline = time.monotonic() + base.PATIENCE
            while time.monotonic() < deadline and writing.poll() is None:
                if any(n.endswith(".tmp") and "Long clip" in n for _, _, names in os.walk(items) for n in names):
                    break
                time.sleep(0.02)
            self.assertIsNone(writing.poll(), "the write ended before the conversion was seen")
            self.run_ok("cancel")
            _, err = writing.communicate(timeout=base.PATIENCE)
        finally:
            if writing.poll() is None:
                writing.kill()
                writing.wait()
        self.assertNotEqual(writing.returncode, 0, err)
        self.assertFalse(os.path.exists(self.medium) and os.path.getsize(self.medium) > 0)
        left = [n for _, folders, names in os.walk(items) for n in folders + names if "Long clip" in n]
        self.assertEqual(left, [])
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_a_movie_that_cannot_be_read_is_named_and_nothing_is_written(self):
        movie = os.path.join(self.media, "phone.mp4")
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:d=2", "-c:v", "mpeg4", movie)
        self.start("--headless")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "vcd")
        self.run_ok("add", movie)
        # Damaged after it was added: its index, at the end of the file, is cut off.
        os.truncate(movie, os.path.getsize(movie) // 3)
        done = self.kavorctl("write", "--no-verify")
        self.assertNotEqual(done.returncode, 0)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertIn("“phone.mp4” cannot be converted for a Video CD", err)
        self.assertFalse(os.path.exists(self.medium) and os.path.getsize(self.medium) > 0)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
