#!/usr/bin/env python3
"""Camcorder imports made by the real program driven by kavorctl, from a
simulated camcorder named in dvsim.conf whose tape is a raw DV file made by
ffmpeg (scenes are clips with their own recording dates, joined by cat): the
imported file holds the tape's frames byte for byte, ffprobe counts them, the
video asset has a chapter mark at every scene after the first; a limit, a
rewind, a camcorder unplugged midway, a refused command and a tape that ends
early; a DVD saved with the camcorder still in its list imports the tape
first and has a chapter at every scene (lsdvd).
Usage: dv_import_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import re
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PrivateHome, ScriptHelpers, PATIENCE  # noqa: E402
import video_assets  # noqa: E402
from video_assets import resource_fork, resources  # noqa: E402

FIELDS = ("kind", "pnam", "Dsc1", "Dsc2", "Itms", "Dura", "Widt", "Heig", "FRat", "Size", "Path", "Chap")
NTSC = {"target": "ntsc-dv", "size": "720x480", "rate": "30000/1001", "frame": 120000, "ticks": 3003}
PAL = {"target": "pal-dv", "size": "720x576", "rate": "25", "frame": 144000, "ticks": 3600}


def make_clip(path, system, frames, day, sample_rate=48000):
    """A DV clip of so many frames recorded on that day. The DV muxer needs
    sound ahead of the pictures, so a longer clip is made and cut at a frame."""
    rate = eval(system["rate"])  # noqa: S307 - a fixed fraction of this file
    seconds = "%.4f" % ((frames + 15) / rate)
    kavor_e2e.ffmpeg("-f", "lavfi", "-i", "testsrc=size=%s:rate=%s" % (system["size"], system["rate"]), "-f", "lavfi",
                     "-i", "sine=frequency=440:sample_rate=%d" % sample_rate, "-t", seconds,
                     "-ac", "2", "-ar", str(sample_rate), "-target", system["target"],
                     "-metadata", "creation_time=2021-05-%02dT%02d:00:00Z" % (day, 8 + day), path)
    size = frames * system["frame"]
    assert os.path.getsize(path) >= size, path
    os.truncate(path, size)
    if sample_rate == 32000:
        label_32khz(path)


def label_32khz(path):
    """ffmpeg's DV writer marks every frame's sound as 48 kHz; a 32 kHz clip's
    audio source packs (AAUX 0x50) get the 32 kHz code, as a camcorder that
    records 32 kHz writes them."""
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        for at in range(0, len(data), 80):
            if data[at] >> 5 == 3 and data[at + 3] == 0x50:
                data[at + 7] = (data[at + 7] & 0xC7) | (2 << 3)
        f.seek(0)
        f.write(data)


def parse_assets(text):
    return video_assets.parse_assets(text, FIELDS)


def lsdvd_chapters(image):
    """The lengths in seconds of the chapters of each title, by lsdvd -c."""
    out = subprocess.run(["lsdvd", "-c", image], capture_output=True, text=True, timeout=PATIENCE,
                         check=True).stdout
    titles = []
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("Title:"):
            titles.append([])
        m = re.match(r"Chapter: \d+, Length: (\d+):(\d+):([\d.]+)", line)
        if m and titles:
            h, mi, sec = m.groups()
            titles[-1].append(int(h) * 3600 + int(mi) * 60 + float(sec))
    return titles


def counted_frames(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "default=nw=1:nk=1", path],
                         capture_output=True, text=True, timeout=PATIENCE, check=True).stdout
    return int(out.strip())


def atoms(data):
    """The atoms of a QuickTime container as (type, body) pairs."""
    out, at = [], 0
    while at + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        out.append((kind.decode("latin-1"), data[at + 8:at + size]))
        at += size
    return out


def child(body, path):
    for kind in path.split("/"):
        body = dict(atoms(body))[kind]
    return body


def movie_tracks(movie):
    """Handler, sample entry, sound rate, first data offset and sample count of each track."""
    tracks = []
    for kind, body in atoms(child(movie, "moov")):
        if kind != "trak":
            continue
        handler = child(body, "mdia/hdlr")[8:12].decode()
        stbl = child(body, "mdia/minf/stbl")
        entry = child(stbl, "stsd")[8:]
        entry_kind = entry[4:8].decode("latin-1")
        rate = struct.unpack(">I", entry[32:36])[0] >> 16 if handler == "soun" else 0
        offset = struct.unpack(">Q", child(stbl, "co64")[8:16])[0]
        count = struct.unpack(">I", child(stbl, "stsz")[8:12])[0]
        tracks.append((handler, entry_kind, rate, offset, count))
    return tracks


class CamcorderImportTest(ScriptHelpers, PrivateHome):
    def setUp(self):
        super().setUp()
        self.need("ffmpeg", "ffprobe")
        self.media = os.path.join(self.home, "media")
        os.makedirs(self.media)

    def tape(self, system, scenes):
        """A tape of scenes: (frames, sample rate) each, recorded on days 1, 2, ..."""
        path = os.path.join(self.media, "tape.dv")
        with open(path, "wb") as tape:
            for day, (frames, sample_rate) in enumerate(scenes, 1):
                clip = os.path.join(self.media, "clip%d.dv" % day)
                make_clip(clip, system, frames, day, sample_rate)
                with open(clip, "rb") as f:
                    tape.write(f.read())
        return path

    def camcorder(self, tape, *lines):
        folder = os.path.join(self.config, "Kavor")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "dvsim.conf"), "w") as f:
            f.write("[camcorder]\ntape = %s\nvendor = Acme\nproduct = DV-7\n" % tape)
            for line in lines:
                f.write(line + "\n")

    def assets(self):
        return parse_assets(self.run_ok("get", "assets"))

    def start_with_camcorder(self):
        self.start("--headless", "--no-scan")
        assets = self.assets()
        self.assertEqual([a["kind"] for a in assets], ["camcorder"], "a connected camcorder is an asset")
        self.assertEqual(assets[0]["Dsc1"], "Acme DV-7")
        return assets[0]

    def quit(self):
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return err

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            _, err = self.program.communicate()
            print(err, file=sys.stderr)
        super().tearDown()

    def assert_file_is_tape_head(self, path, tape, size):
        with open(path, "rb") as got, open(tape, "rb") as want:
            self.assertEqual(os.path.getsize(path), size)
            self.assertTrue(got.read() == want.read(size), "the imported frames are the tape's")

    def assert_imported(self, tape, system, scene_frames):
        assets = self.assets()
        self.assertEqual([a["kind"] for a in assets], ["video"], "the camera asset left for its video asset")
        video = assets[0]
        total = sum(scene_frames)
        self.assert_file_is_tape_head(video["Path"], tape, total * system["frame"])
        self.assertEqual(counted_frames(video["Path"]), total)
        marks, at = [], 0
        for frames in scene_frames[:-1]:
            at += frames
            marks.append(str(at * system["ticks"]))
        self.assertEqual(video.get("Chap", ""), ",".join(marks), "a chapter mark at every later scene")
        return video

    def test_a_tape_of_three_scenes_becomes_one_video_asset_with_two_chapter_marks(self):
        scenes = [(40, 48000), (45, 48000), (35, 48000)]
        tape = self.tape(NTSC, scenes)
        self.camcorder(tape)
        self.start_with_camcorder()
        self.run_ok("import-camera", "--no-rewind")
        self.assert_imported(tape, NTSC, [f for f, _ in scenes])
        self.quit()

    def test_the_sound_is_split_where_its_sampling_rate_changes(self):
        scenes = [(40, 48000), (45, 32000), (35, 48000)]
        tape = self.tape(NTSC, scenes)
        self.camcorder(tape)
        self.start_with_camcorder()
        self.run_ok("import-camera", "--no-rewind")
        video = self.assert_imported(tape, NTSC, [f for f, _ in scenes])
        movies = resources(resource_fork(video["Path"]), b"moov")
        self.assertEqual(len(movies), 1, "one movie in the resource fork")
        tracks = movie_tracks(list(movies.values())[0])
        offsets = [0, 40 * NTSC["frame"], 85 * NTSC["frame"]]
        self.assertEqual([t for t in tracks if t[0] == "vide"],
                         [("vide", "dvc ", 0, o, f) for o, (f, _) in zip(offsets, scenes)])
        self.assertEqual([t for t in tracks if t[0] == "soun"],
                         [("soun", "dvca", r, o, f) for o, (f, r) in zip(offsets, scenes)])
        # Each segment's bytes, as a DV file of their own, carry that rate.
        with open(video["Path"], "rb") as f:
            data = f.read()
        for offset, (frames, rate) in zip(offsets, scenes):
            part = os.path.join(self.home, "part.dv")
            with open(part, "wb") as out:
                out.write(data[offset:offset + frames * NTSC["frame"]])
            probed = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                     "stream=sample_rate", "-of", "default=nw=1:nk=1", part],
                                    capture_output=True, text=True, timeout=PATIENCE, check=True).stdout
            self.assertEqual(int(probed.strip()), rate)
        self.quit()

    def test_a_pal_tape_is_rewound_first_and_imported_whole(self):
        scenes = [(30, 48000), (40, 48000)]
        tape = self.tape(PAL, scenes)
        self.camcorder(tape, "position = 50")
        self.start_with_camcorder()
        self.run_ok("import-camera", "--rewind")
        self.assert_imported(tape, PAL, [30, 40])
        self.quit()

    def test_a_limit_of_five_seconds_imports_125_pal_frames(self):
        tape = self.tape(PAL, [(100, 48000), (60, 48000)])
        self.camcorder(tape)
        self.start_with_camcorder()
        self.run_ok("import-camera", "--no-rewind", "--limit", "5")
        self.assert_imported(tape, PAL, [100, 25])
        self.quit()

    def test_a_camcorder_unplugged_midway_keeps_what_it_sent_and_says_so(self):
        tape = self.tape(NTSC, [(40, 48000), (40, 48000)])
        self.camcorder(tape, "fault = unplug after 60")
        self.start_with_camcorder()
        self.run_ok("import-camera", "--no-rewind")
        self.assert_imported(tape, NTSC, [40, 20])
        err = self.quit()
        self.assertIn("The camcorder went away during the import. What it sent until then was kept.", err)

    def test_a_refused_play_command_fails_with_why_and_leaves_no_file(self):
        tape = self.tape(NTSC, [(40, 48000)])
        self.camcorder(tape, "fault = rejected c3 75")
        self.start_with_camcorder()
        run = self.kavorctl("import-camera", "--no-rewind")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("The camcorder refused a tape command.", run.stderr)
        self.assertEqual([a["kind"] for a in self.assets()], ["camcorder"], "the camera asset stays")
        folder = os.path.join(self.home, "Documents", "Kavor Converted Items")
        left = [n for n in os.listdir(folder) if not n.startswith(".")] if os.path.isdir(folder) else []
        self.assertEqual(left, [], "the partial recording is deleted")
        self.quit()

    def test_a_tape_that_ends_early_imports_what_is_recorded(self):
        tape = self.tape(NTSC, [(40, 48000), (40, 48000)])
        self.camcorder(tape, "fault = tape ends after 55")
        self.start_with_camcorder()
        self.run_ok("import-camera", "--no-rewind")
        self.assert_imported(tape, NTSC, [40, 15])
        self.quit()

    def test_a_dvd_saved_with_the_camcorder_in_its_list_has_a_chapter_per_scene(self):
        self.need("lsdvd")
        scenes = [(60, 48000), (45, 48000), (75, 48000)]
        tape = self.tape(NTSC, scenes)
        self.camcorder(tape)
        self.start_with_camcorder()
        self.run_ok("set", "video-format", "dvd")
        image = os.path.join(self.home, "dvd.iso")
        self.run_ok("save-image", "--quiet", image)
        self.assert_imported(tape, NTSC, [f for f, _ in scenes])
        self.quit()
        titles = lsdvd_chapters(image)
        self.assertEqual(len(titles), 1, "the tape is one title")
        self.assertEqual(len(titles[0]), len(scenes), "a chapter per scene")
        for got, (frames, _) in zip(titles[0], scenes):
            self.assertAlmostEqual(got, frames * 1001 / 30000, delta=0.5)


if __name__ == "__main__":
    kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR, kavor_e2e.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
