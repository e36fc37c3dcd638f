#!/usr/bin/env python3
"""Video discs made by the real program driven by kavorctl: movies, MPEG
files, pictures and folders of pictures added, described as ffprobe reads
them, named after the video format, saved and read back after a restart
(the document's asset list decoded here from its record), items whose files
vanished left out with a note that names them, files that are no media
refused by name, the write limits told as notes, and the converted-items
folder cleaned at quit.
Usage: video_disc_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import plistlib
import re
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PrivateHome, ScriptHelpers, PATIENCE, ffmpeg  # noqa: E402
import video_assets  # noqa: E402
from video_assets import resource, resource_fork  # noqa: E402

KINDS = {1: "video", 2: "mpeg", 3: "picture", 4: "slide show"}
FIELDS = ("kind", "pnam", "Dsc1", "Dsc2", "Itms", "Dura", "Widt", "Heig", "FRat", "Size", "Path")


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_format", "-show_streams", path], capture_output=True,
                         text=True, timeout=PATIENCE, check=True).stdout
    fields, section = {}, ""
    for line in out.splitlines():
        if line == "[FORMAT]":
            section = "format."
        elif line == "[STREAM]":
            section = "stream."
        elif "=" in line:
            key, value = line.split("=", 1)
            fields.setdefault(section + key, value)
    return fields


def video_stream(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height,r_frame_rate", "-of", "default=nw=1", path],
                         capture_output=True, text=True, timeout=PATIENCE, check=True).stdout
    return dict(line.split("=", 1) for line in out.splitlines() if "=" in line)


def parse_assets(text):
    return video_assets.parse_assets(text, FIELDS)


# --- The document's asset list, read from its resource fork

class Record:
    """A reader of the asset-list record: big-endian words, strings as UTF-16
    unit counts and units, 64-bit values low word first."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        piece = self.data[self.at:self.at + n]
        assert len(piece) == n, "record ends early"
        self.at += n
        return piece

    def word(self):
        return struct.unpack(">i", self.take(4))[0]

    def flag(self):
        return self.take(1)[0]

    def int64(self):
        low, high = struct.unpack(">II", self.take(8))
        return high << 32 | low

    def string(self):
        count = struct.unpack(">I", self.take(4))[0]
        return self.take(2 * count).decode("utf-16-be")

    def file_info(self):
        alias = self.take(struct.unpack(">I", self.take(4))[0])
        self.int64()  # the preview time
        return alias

    def asset(self):
        asset = {"type": self.word()}
        asset["file"] = self.file_info() if self.flag() else None
        asset["audio"] = self.file_info() if self.flag() else None
        self.take(50)  # the video settings
        self.take(30)  # the audio settings
        asset["start"], asset["end"] = self.int64(), self.int64()
        asset["descriptions"] = []
        for _ in range(3):
            asset["descriptions"].append((self.string(), self.flag()))
        asset["preview"] = self.int64()
        if asset["type"] in (1, 2):
            asset["chapter minutes"] = self.word()
            asset["chapters"] = [self.int64() for _ in range(self.word())]
        elif asset["type"] == 4:
            asset["seconds"] = self.word()
            asset["slides"] = []
            if self.flag():
                self.word()
                self.string()
                asset["slides"] = [self.asset() for _ in range(self.word())]
        return asset

    def asset_list(self):
        version, count = self.word(), self.word()
        assets = [self.asset() for _ in range(count)]
        description = self.string()
        tail = [self.word() for _ in range(4)]
        assert self.at == len(self.data), "bytes after the record"
        return version, assets, description, tail


class VideoDiscTest(ScriptHelpers, PrivateHome):
    def setUp(self):
        super().setUp()
        self.need("ffmpeg", "ffprobe")
        media = os.path.join(self.home, "media")
        os.makedirs(os.path.join(media, "Holidays"))
        self.media = media
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:d=3", "-f", "lavfi", "-i",
               "sine=sample_rate=44100:d=3", "-c:v", "mpeg4", "-c:a", "aac", os.path.join(media, "movie.mp4"))
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=352x240:rate=30000/1001:d=2", "-f", "lavfi", "-i",
               "sine=sample_rate=44100:d=2", "-target", "ntsc-vcd", os.path.join(media, "clip.mpg"))
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:d=2", "-f", "lavfi", "-i",
               "sine=sample_rate=48000:d=2", "-target", "pal-dvd", os.path.join(media, "Ünïcode dvd.mpg"))
        for name in ("a.png", "b.jpg"):
            ffmpeg("-f", "lavfi", "-i", "testsrc=size=160x120:d=1", "-frames:v", "1",
                   os.path.join(media, "Holidays", name))
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=200x100:d=1", "-frames:v", "1", os.path.join(media, "still.png"))
        self.items = [os.path.join(media, n) for n in ("movie.mp4", "clip.mpg", "Ünïcode dvd.mpg", "still.png",
                                                       "Holidays")]

    def assets(self):
        return parse_assets(self.run_ok("get", "assets"))

    def quit(self):
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return err

    def test_added_items_are_described_as_ffprobe_reads_them(self):
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "dvd")
        self.run_ok("add", *self.items)
        assets = self.assets()
        # The picture becomes a slide show of its own, as a dropped one does.
        self.assertEqual([a["kind"] for a in assets], ["video", "mpeg", "mpeg", "slide show", "slide show"])
        self.assertEqual([a.get("Path") for a in assets], self.items[:3] + [None, self.items[4]])
        self.assertEqual([a["pnam"] for a in assets], ["movie", "clip", "Ünïcode dvd", "Slide Show", "Holidays"])
        self.assertEqual(self.run_ok("get", "asset", "4", "slides").split(), ["still.png"])
        self.assertEqual(self.run_ok("get", "asset", "5", "slides").split(), ["a.png", "b.jpg"])
        for asset, path in zip(assets[:3], self.items[:3]):
            stream = video_stream(path)
            self.assertEqual(int(asset["Widt"]), int(stream["width"]), path)
            self.assertEqual(int(asset["Heig"]), int(stream["height"]), path)
            self.assertEqual(int(asset["Size"]), os.path.getsize(path), path)
            num, den = (int(x) for x in stream["r_frame_rate"].split("/"))
            self.assertAlmostEqual(float(asset["FRat"]), num / den, delta=0.01, msg=path)
            seconds = float(probe(path)["format.duration"])
            self.assertAlmostEqual(int(asset["Dura"]) / 90000, seconds, delta=0.1, msg=path)
            minutes, secs = divmod(int(asset["Dura"]) // 90000, 60)
            self.assertEqual(asset["Dsc2"], "%02d:%02d" % (minutes, secs), path)
        self.assertEqual([assets[3]["Itms"], assets[3]["Dsc1"], assets[3]["Dsc2"]], ["1", "1 slide", "00:05"])
        self.assertEqual(assets[4]["Itms"], "2")
        self.assertEqual(assets[4]["Dsc1"], "2 slides")
        self.assertEqual(assets[4]["Dsc2"], "00:10")
        self.quit()

    def test_the_disc_name_follows_the_video_format(self):
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "dvd")
        self.run_ok("set", "title", "Summer DVD trip")
        for fmt, name in (("vcd", "Summer CD trip"), ("svcd", "Summer CD trip"), ("dvd", "Summer DVD trip")):
            self.run_ok("set", "video-format", fmt)
            self.assertEqual(self.run_ok("get", "video-format").strip(), fmt)
            self.assertEqual(self.run_ok("get", "name").strip(), name)
        self.run_ok("set", "title", "Plain")
        self.run_ok("set", "video-format", "vcd")
        self.assertEqual(self.run_ok("get", "name").strip(), "Plain")
        self.quit()

    def test_a_saved_document_gives_back_its_assets_after_a_restart(self):
        document = os.path.join(self.home, "trip.kavor")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("add", *self.items)
        before = self.assets()
        self.run_ok("save", document)
        self.quit()

        version, saved, _, tail = Record(resource(resource_fork(document), b"TRCK", 1)).asset_list()
        self.assertEqual(version, 0x0100)
        self.assertEqual([KINDS[a["type"]] for a in saved], [a["kind"] for a in before])
        self.assertEqual([a["descriptions"][0] for a in saved], [("", 0)] * 5)
        self.assertEqual([a["start"] for a in saved], [0] * 5)
        self.assertEqual(len(saved[4]["slides"]), 2)
        self.assertEqual(saved[0]["preview"], 90000)
        # The gathered picture's show has no folder; its one slide the file.
        self.assertIsNone(saved[3]["file"])
        files = [a["file"] for a in saved[:3]] + [saved[3]["slides"][0]["file"], saved[4]["file"]]
        for file, path in zip(files, self.items):
            self.assertIn(os.path.basename(path).encode(), file + file.replace(b"\x00", b""))
        self.assertEqual(len(tail), 4)

        self.start("--headless", "--no-scan")
        self.run_ok("open", document)
        self.assertEqual(self.assets(), before)
        self.quit()

    def test_scripts_edit_reorder_and_delete_items_and_the_document_keeps_it(self):
        document = os.path.join(self.home, "edited.kavor")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("add", *self.items)
        self.assertEqual(self.run_ok("get", "asset", "2", "title").strip(), "clip")
        self.run_ok("set", "asset", "2", "title", "Harbour “at dawn”")
        self.run_ok("set", "asset", "1", "details-2", "")
        self.run_ok("set", "asset", "5", "slide-seconds", "3")
        self.assertEqual(self.run_ok("get", "asset", "5", "slide-seconds").strip(), "3")
        self.assertEqual(self.run_ok("get", "asset", "1", "slide-seconds").strip(), "0")
        # A movie's preview time in 1/600 s: one second in by default.
        self.assertEqual(self.run_ok("get", "asset", "1", "preview-time").strip(), "600")
        self.run_ok("set", "asset", "1", "preview-time", "1200")
        self.run_ok("move", "asset", "5", "1")
        self.run_ok("delete", "asset", "4")
        expected = ["Holidays", "movie", "Harbour “at dawn”", "Slide Show"]
        self.assertEqual([a["pnam"] for a in self.assets()], expected)
        self.assertEqual(self.assets()[1]["Dsc2"], "")
        self.assertEqual(self.assets()[0]["Dsc2"], "00:06")
        # Places that are not there are refused, and nothing changes.
        for words in (("get", "asset", "9", "title"), ("move", "asset", "1", "7"), ("delete", "asset", "0"),
                      ("set", "asset", "1", "size", "3")):
            self.assertNotEqual(self.kavorctl(*words).returncode, 0, words)
        self.assertEqual([a["pnam"] for a in self.assets()], expected)
        self.run_ok("save", document)
        self.quit()

        saved = Record(resource(resource_fork(document), b"TRCK", 1)).asset_list()[1]
        self.assertEqual(saved[1]["preview"], 1200 * 150)
        self.start("--headless", "--no-scan")
        self.run_ok("open", document)
        self.assertEqual([a["pnam"] for a in self.assets()], expected)
        self.assertEqual(self.run_ok("get", "asset", "1", "slide-seconds").strip(), "3")
        self.quit()

    def test_a_vanished_file_is_named_and_the_rest_of_the_disc_opens(self):
        document = os.path.join(self.home, "gone.kavor")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("add", *self.items)
        self.run_ok("save", document)
        self.quit()
        os.remove(self.items[1])
        os.remove(os.path.join(self.media, "Holidays", "b.jpg"))
        self.start("--headless", "--no-scan")
        opened = self.kavorctl("open", document)
        self.assertEqual(opened.returncode, 0, opened.stderr)
        assets = self.assets()
        self.assertEqual([a["pnam"] for a in assets], ["movie", "Ünïcode dvd", "Slide Show", "Holidays"])
        self.assertEqual(assets[3]["Itms"], "1")
        err = self.quit()
        told = opened.stderr + err
        self.assertIn("clip.mpg", told)
        self.assertIn("b.jpg", told)
        self.assertIn("left out of the video disc", told)

    def test_a_file_that_is_no_media_is_refused_by_name_and_the_disc_keeps_its_items(self):
        notes = os.path.join(self.media, "notes.txt")
        with open(notes, "w") as f:
            f.write("not a movie\n")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("add", self.items[0])
        run = self.kavorctl("add", notes)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("“notes.txt” cannot be put on a video disc", run.stderr)
        self.assertEqual([a["pnam"] for a in self.assets()], ["movie"])
        self.quit()

    def make_bundle(self, members):
        """A project bundle whose ProjectData lists the members as file URLs
        and paths, by turns."""
        bundle = os.path.join(self.home, "Trip.dvdproj")
        os.makedirs(os.path.join(bundle, "Contents", "Resources"))
        children = {"Count": str(len(members))}
        for i, path in enumerate(members, 1):
            children[str(i)] = {"Asset filename": ("file://" + path) if i % 2 else path, "Kind": "movie"}
        project = {"Asset folder": {"Base info": {"Children": children}}, "Menus": {"Theme": "plain"}}
        with open(os.path.join(bundle, "Contents", "Resources", "ProjectData"), "wb") as f:
            plistlib.dump(project, f, fmt=plistlib.FMT_XML)
        return bundle

    def test_a_project_bundle_adds_the_media_its_project_lists(self):
        lost = os.path.join(self.media, "lost movie.mov")
        members = [self.items[0], self.items[3], lost, self.items[2]]
        bundle = self.make_bundle(members)
        with open(os.path.join(bundle, "Contents", "Resources", "ProjectData"), "rb") as f:
            listed = plistlib.load(f)["Asset folder"]["Base info"]["Children"]
        expected = [listed[str(i)]["Asset filename"].replace("file://", "")
                    for i in range(1, int(listed["Count"]) + 1)]
        expected.remove(lost)
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("add", self.items[1])
        run = self.kavorctl("add", bundle)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual([a["Path"] for a in self.assets()], [self.items[1]] + expected)
        err = self.quit()
        self.assertIn("“lost movie.mov” of the project “Trip.dvdproj” could not be found", run.stderr + err)

    def write_refusal(self, *items):
        self.run_ok("add", *items)
        run = self.kavorctl("save-image", "--quiet", os.path.join(self.home, "out.img"))
        self.assertNotEqual(run.returncode, 0)
        return run.stderr

    def test_the_write_limits_are_told_as_notes(self):
        many = os.path.join(self.home, "many")
        os.mkdir(many)
        still = self.items[3]
        for i in range(100):
            os.link(still, os.path.join(many, "p%03d.png" % i))
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "dvd")
        # 98 items pass the limits and make a disc of 98 titles (slowly in a
        # sanitizer's build on a busy machine: 98 stills and 33 menu pages).
        # The pictures of one request make one slide show: one request each.
        for i in range(98):
            self.run_ok("add", os.path.join(many, "p%03d.png" % i))
        saved = subprocess.run([kavor_e2e.KAVORCTL, "save-image", "--quiet", os.path.join(self.home, "out.img")],
                               env=self.env, capture_output=True, text=True, timeout=4 * PATIENCE)
        self.assertEqual(saved.returncode, 0, saved.stderr)
        said = self.write_refusal(os.path.join(many, "p098.png"))
        self.assertIn("A video disc holds at most 98 items", said)
        self.quit()

        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        said = self.write_refusal(many)
        self.assertIn("A slide show holds at most 99 pictures, and “many” holds more", said)
        self.quit()

    def test_a_slide_show_without_slides_is_named_and_nothing_is_written(self):
        empty = os.path.join(self.media, "Empty Show")
        os.mkdir(empty)
        for video_format in ("vcd", "dvd"):
            with self.subTest(video_format=video_format):
                image = os.path.join(self.home, "out-%s.img" % video_format)
                self.start("--headless", "--no-scan")
                self.run_ok("make", "video")
                self.run_ok("set", "video-format", video_format)
                self.run_ok("add", os.path.join(self.media, "Holidays"), empty)
                run = self.kavorctl("save-image", "--quiet", image)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("The slide show “Empty Show” has no slides", run.stderr + self.quit())
                self.assertFalse(os.path.exists(image) and os.path.getsize(image) > 0)

    def test_a_write_cleans_the_converted_items_folder_by_the_rule(self):
        """Rule 1 cleans after every write, rule 2 (the default) only at
        quit, rule 5 never; temporaries go after any write, the user's own files never."""
        for rule, encoding_goes in ((1, True), (2, False), (5, False)):
            with self.subTest(rule=rule):
                folder = os.path.join(self.home, "Documents", "Kavor Converted Items")
                os.makedirs(folder, exist_ok=True)
                made = {"old.m2v": encoding_goes, "half.tmp": True, "mine.txt": False}
                past = time.time() - 3600
                for name in made:
                    path = os.path.join(folder, name)
                    with open(path, "w") as f:
                        f.write("x\n")
                    os.utime(path, (past, past))
                prefs = os.path.join(self.config, "Kavor", "com.kavor.Kavor.plist")
                os.makedirs(os.path.dirname(prefs), exist_ok=True)
                with open(prefs, "wb") as f:
                    plistlib.dump({"Clean Converted Items": rule}, f)
                self.start("--headless", "--no-scan")
                self.run_ok("make", "files-and-folders")
                self.run_ok("add", self.items[3])
                self.run_ok("save-image", "--quiet", os.path.join(self.home, "out%d.iso" % rule))
                for name, goes in made.items():
                    self.assertEqual(os.path.exists(os.path.join(folder, name)), not goes, name)
                self.kavorctl("quit", "--saving", "no")
                self.ended()

    def test_the_converted_items_folder_is_cleaned_at_quit(self):
        folder = os.path.join(self.home, "Documents", "Kavor Converted Items")
        os.makedirs(os.path.join(folder, "work.tmp"))
        made = {"old.m2v": True, "half.tmp": True, "mine.txt": False, "work.tmp/inner.txt": True}
        for name in made:
            with open(os.path.join(folder, name), "w") as f:
                f.write("x\n")
        past = time.time() - 3600
        for name in made:
            os.utime(os.path.join(folder, name), (past, past))
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.quit()
        for name, goes in made.items():
            self.assertEqual(os.path.exists(os.path.join(folder, name)), not goes, name)

    def test_nothing_is_cleaned_while_another_copy_shares_the_folder(self):
        folder = os.path.join(self.home, "Documents", "Kavor Converted Items")
        os.makedirs(folder)
        old = os.path.join(folder, "old.m2v")
        with open(old, "w") as f:
            f.write("x\n")
        past = time.time() - 3600
        os.utime(old, (past, past))
        first = self.program_with_runtime("first")
        # A copy with settings of its own shares nothing: it does not hold
        # the folder back.
        elsewhere = dict(self.env, XDG_CONFIG_HOME=os.path.join(self.home, "other-config"))
        stranger = self.program_with_runtime("stranger", elsewhere)
        self.start("--headless", "--no-scan")
        self.quit_copy(first)
        self.assertTrue(os.path.exists(old), "a copy cleaned the folder the other copy uses")
        self.quit()
        self.assertFalse(os.path.exists(old), "the last copy did not clean the folder")
        self.quit_copy(stranger)

    def program_with_runtime(self, name, env=None):
        """Another copy of the program with its own scripting socket."""
        env = dict(env or self.env)
        env["XDG_RUNTIME_DIR"] = os.path.join(self.home, name)
        os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
        program = subprocess.Popen([kavor_e2e.KAVOR, "--headless", "--no-scan"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: program.poll() is None and (program.kill(), program.wait()))
        deadline = time.monotonic() + kavor_e2e.PATIENCE
        while not self.copy_answers(env) and time.monotonic() < deadline:
            self.assertIsNone(program.poll(), "the copy ended at start")
            time.sleep(0.1)
        return program, env

    @staticmethod
    def copy_answers(env):
        return subprocess.run([kavor_e2e.KAVORCTL, "status"], env=env, capture_output=True,
                              timeout=kavor_e2e.PATIENCE).returncode == 0

    def quit_copy(self, copy):
        program, env = copy
        done = subprocess.run([kavor_e2e.KAVORCTL, "quit", "--saving", "no"], env=env, capture_output=True,
                              timeout=kavor_e2e.PATIENCE)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(program.wait(timeout=kavor_e2e.PATIENCE), 0)


if __name__ == "__main__":
    kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR, kavor_e2e.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
