#!/usr/bin/env python3
"""DVD-Video discs made by the real program driven by kavorctl, from movies
that hold DVD-Video streams, and read back by the public tools: lsdvd (titles,
chapters, cells, lengths, sound, palette), dvdunauthor (program chains and
button commands), spuunmux (the highlight subpictures), ffmpeg (the menu
still), dvdbackup, dvdauthor (its navigation packs for the same VOB), and a
libdvdnav program that plays the disc as a player would.
Usage: dvd_video_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR PLAYER [unittest args]"""
import os
import plistlib
import re
import shutil
import struct
import subprocess
import sys
import threading
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PrivateHome, ScriptHelpers, PATIENCE, ffmpeg  # noqa: E402

PLAYER = None
# The subpicture palette every program chain with cells carries (Y Cr Cb).
PALETTE = ("108080 30b76d 50515b 708948 1c76b7 5c4892 5c4892 b4807f 7d8080 51f05a 902235 d29210 286df0 6addca "
           "a910a5 ea8080")


def run(*words, cwd=None, env=None):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE, cwd=cwd, env=env)


def clip(path, size, rate, seconds, *audio, pattern="testsrc"):
    ffmpeg("-f", "lavfi", "-i", "%s=size=%s:rate=%s:d=%s" % (pattern, size, rate, seconds), "-f", "lavfi", "-i",
           "sine=sample_rate=48000:d=%s" % seconds, "-target", "pal-dvd" if rate == "25" else "ntsc-dvd",
           *audio, path)


def lsdvd_titles(image):
    """lsdvd -x as records: per title its length, chapters, cells, sound and palette."""
    out = run("lsdvd", "-x", image).stdout
    titles = []
    for line in out.splitlines():
        line = line.strip()
        m = re.match(r"Title: (\d+), Length: ([\d:.]+) Chapters: (\d+), Cells: (\d+), Audio streams: (\d+)", line)
        if m:
            titles.append({"length": m.group(2), "chapters": int(m.group(3)), "cells": int(m.group(4)),
                           "audio": [], "cell lengths": []})
        elif line.startswith("Audio:") and titles:
            titles[-1]["audio"].append(re.search(r"Format: (\w+)", line).group(1))
        elif line.startswith("Palette:") and titles:
            titles[-1]["palette"] = line[len("Palette:"):].strip()
        elif line.startswith("Cell:") and titles:
            titles[-1]["cell lengths"].append(re.search(r"Length: ([\d:.]+)", line).group(1))
        elif line.startswith("VTS:") and titles:
            titles[-1]["size"] = re.search(r"Width: (\d+), Height: (\d+)", line).groups()
            titles[-1]["format"] = re.search(r"Format: (\w+)", line).group(1)
    return titles


def png_alpha(path):
    """Width, height and the alpha rows of an 8-bit RGBA PNG (spuunmux's)."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6), "not 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, rows, previous = zlib.decompress(idat), [], bytearray(4 * width)
    stride = 4 * width + 1
    for y in range(height):
        kind, row = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for x in range(len(row)):
            left = row[x - 4] if x >= 4 else 0
            up, corner = previous[x], previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(row[3::4]))
        previous = row
    return width, height, rows


def menu_stills(vob, folder, height):
    """Every picture of a menu VOB as rows of (r, g, b) pixels, decoded by ffmpeg."""
    raw = os.path.join(folder, "menu.rgb")
    ffmpeg("-i", vob, "-f", "rawvideo", "-pix_fmt", "rgb24", raw)
    with open(raw, "rb") as f:
        data = f.read()
    size = 720 * height * 3
    return [[[tuple(data[at + 3 * (y * 720 + x):at + 3 * (y * 720 + x) + 3]) for x in range(720)]
             for y in range(height)] for at in range(0, len(data) - size + 1, size)]


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


class DVDAuthoringTest(ScriptHelpers, PrivateHome):
    def setUp(self):
        super().setUp()
        self.need("ffmpeg", "lsdvd", "dvdunauthor", "spuunmux", "dvdauthor", "dvdbackup", "xorriso")
        self.media = os.path.join(self.home, "media")
        os.makedirs(self.media)

    def prefer(self, **values):
        prefs = os.path.join(self.config, "Kavor", "com.kavor.Kavor.plist")
        os.makedirs(os.path.dirname(prefs), exist_ok=True)
        with open(prefs, "wb") as f:
            plistlib.dump(values, f)

    def make_dvd(self, *movies):
        image = os.path.join(self.home, "dvd.iso")
        if os.path.exists(image):
            os.remove(image)
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "dvd")
        self.run_ok("add", *movies)
        self.run_ok("save-image", "--quiet", image)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)
        return image

    def extract(self, image):
        folder = os.path.join(self.home, "extracted")
        done = run("xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        return os.path.join(folder, "VIDEO_TS")

    def player(self, image, *words):
        out = run(PLAYER, image, *words).stdout
        return [line for line in out.splitlines()
                if re.match(r"(title|button|menu|rect|nothing|no menu)\b", line)]

    def unauthor(self, video_ts):
        folder = os.path.join(self.home, "unauthored")
        os.makedirs(folder)
        done = run("dvdunauthor", video_ts, cwd=folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(folder, "dvdauthor.xml")) as f:
            return folder, f.read()

    def assert_readable_file_set(self, image, video_ts, height):
        names = sorted(os.listdir(video_ts))
        for name in names:
            if name.endswith(".IFO"):
                with open(os.path.join(video_ts, name), "rb") as a, \
                        open(os.path.join(video_ts, name[:-4] + ".BUP"), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)
        self.assertIn("AUDIO_TS", os.listdir(os.path.dirname(video_ts)))
        backup = run("dvdbackup", "-I", "-i", image)
        self.assertEqual(backup.returncode, 0, backup.stderr)
        self.assertIn("Title set containing the main feature", backup.stdout)
        still = os.path.join(self.home, "menu.png")
        ffmpeg("-i", os.path.join(video_ts, "VIDEO_TS.VOB"), "-frames:v", "1", still)
        size = run("ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0", still)
        self.assertEqual(size.stdout.strip(), "720,%d" % height)

    def test_a_disc_with_the_blank_menu_plays_its_titles_in_turn(self):
        """No on-disc menu: the menu only counts through the titles. Chapters
        come from the cells a VOB brings along."""
        self.prefer(**{"on-disc menu": 0})
        a, b = os.path.join(self.media, "a.mpg"), os.path.join(self.media, "b.mpg")
        clip(a, "720x480", "30000/1001", 4)
        clip(b, "720x480", "30000/1001", 3, "-acodec", "mp2", "-b:a", "224k", pattern="testsrc2")
        authored = os.path.join(self.media, "authored")
        with open(os.path.join(self.media, "chapters.xml"), "w") as f:
            f.write('<dvdauthor dest="%s"><vmgm/><titleset><titles><pgc>'
                    '<vob file="%s" chapters="0,1.5,3"/></pgc></titles></titleset></dvdauthor>' % (authored, a))
        made = run("dvdauthor", "-x", os.path.join(self.media, "chapters.xml"),
                   env=dict(os.environ, VIDEO_FORMAT="NTSC"))
        self.assertEqual(made.returncode, 0, made.stderr)
        vob = os.path.join(self.media, "Chaptered.VOB")
        os.rename(os.path.join(authored, "VIDEO_TS", "VTS_01_1.VOB"), vob)
        image = self.make_dvd(a, b, vob)

        titles = lsdvd_titles(image)
        self.assertEqual([(t["length"], t["chapters"], t["cells"], t["audio"]) for t in titles],
                         [("00:00:04.000", 1, 1, ["ac3"]), ("00:00:03.000", 1, 1, ["mpeg1"]),
                          ("00:00:04.000", 3, 3, ["ac3"])])
        self.assertEqual(titles[2]["cell lengths"], ["00:00:01.200", "00:00:01.800", "00:00:01.000"])
        self.assertEqual({t["palette"] for t in titles}, {PALETTE})
        self.assertEqual({t["size"] for t in titles}, {("720", "480")})
        video_ts = self.extract(image)
        self.assert_readable_file_set(image, video_ts, 480)

        self.assertEqual(self.player(image, "plays", "4"),
                         ["title 1 chapter 1", "title 2 chapter 1", "title 3 chapter 1", "title 1 chapter 1"])
        _, xml = self.unauthor(video_ts)
        first_play = re.search(r"<fpc>(.*?)</fpc>", xml, re.S).group(1)
        self.assertEqual(first_play.split(), "g0 = 0; g1 = 0; g2 = 1; jump vmgm menu 1;".split())
        menu = re.search(r"<pgc entry=\"title\".*?</pgc>", xml, re.S).group(0)
        for t in (1, 2, 3):
            self.assertIn("jump title %d;" % t, menu)

    def test_a_sub_highlight_menu_shows_three_titles_a_page(self):
        """PAL, four titles: two pages, whose buttons start their titles and
        turn the pages; the highlight is a subpicture."""
        movies = []
        for i, seconds in enumerate((3, 2, 2, 2)):
            movies.append(os.path.join(self.media, "m%d.mpg" % i))
            clip(movies[-1], "720x576", "25", seconds, *(("-acodec", "pcm_s16be") if i == 0 else ()))
        image = self.make_dvd(*movies)

        titles = lsdvd_titles(image)
        self.assertEqual([t["audio"] for t in titles], [["lpcm"], ["ac3"], ["ac3"], ["ac3"]])
        self.assertEqual({t["size"] for t in titles}, {("720", "576")})
        video_ts = self.extract(image)
        self.assert_readable_file_set(image, video_ts, 576)

        # The buttons lie where the theme's selected frames and forward arrow
        # are (a 720 x 540 theme scaled to 576 lines).
        rects = ["rect 1 44 142 235 304", "rect 2 264 142 455 304", "rect 3 484 142 675 304",
                 "rect 4 616 482 689 545"]
        self.assertEqual(self.player(image, "buttons"),
                         ["menu buttons 4"] + rects +
                         ["button 1 title 1 chapter 1", "button 2 title 2 chapter 1", "button 3 title 3 chapter 1",
                          "button 4 menu buttons 2"])
        self.assertEqual(self.player(image, "press", "4", "1"), ["title 4 chapter 1"])
        self.assertEqual(self.player(image, "press", "4", "2"), ["menu buttons 4"])

        # The page is the theme's: its gradient, its frames, each title's
        # picture in its frame and the disc name in white.
        page = menu_stills(os.path.join(video_ts, "VIDEO_TS.VOB"), self.home, 576)[0]
        top, bottom = page[20][20], page[570][360]
        self.assertTrue(top[2] > top[0] + 30 and bottom[2] > top[2] + 40, (top, bottom))
        self.assertTrue(near(page[144][140], (0xdf, 0xe8, 0xff)), page[144][140])
        picture = {tuple(v // 64 for v in page[224][x]) for x in range(60, 220)}
        self.assertGreaterEqual(len(picture), 6)
        self.assertTrue(any(min(page[y][x]) > 230 for y in range(40, 110) for x in range(200, 520)))

        folder, xml = self.unauthor(video_ts)
        commands = [" ".join(b.split()) for b in re.findall(r"<button name=\"\d+\">(.*?)</button>", xml, re.S)]
        self.assertEqual(commands[:3], ["g2 = 1; jump pgc 2;", "g2 = 1; jump pgc 3;", "g2 = 1; jump pgc 4;"])
        self.assertIn("g2 = 2; jump pgc 5;", commands)

        spu = os.path.join(folder, "sp")
        vob = sorted(n for n in os.listdir(folder) if n.startswith("vob_00m"))[0]
        done = run("spuunmux", "-o", spu, os.path.join(folder, vob))
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(spu + ".xml") as f:
            spus = f.read()
        found = re.findall(r'<button name="\d+" x0="(\d+)" y0="(\d+)" x1="(\d+)" y1="(\d+)"', spus)
        self.assertEqual(["rect %d %s" % (n, " ".join(r)) for n, r in enumerate(found[:4], 1)], rects)
        width, height, alpha = png_alpha(spu + "00000h.png")
        self.assertEqual(width, 720)
        # The highlight is the theme's selected frame of the first button:
        # opaque on its edge, clear inside and outside every button (the
        # subpicture starts on line 2).
        self.assertGreater(alpha[146 - 2][140], 0)
        self.assertEqual(alpha[224 - 2][140], 0)
        self.assertEqual(alpha[100][10], 0)

    def test_a_main_highlight_menu_moves_the_selection_cell_by_cell(self):
        self.prefer(**{"DVD menu style": 2})
        movies = []
        for i in range(3):
            movies.append(os.path.join(self.media, "m%d.mpg" % i))
            clip(movies[-1], "720x480", "30000/1001", 2)
        image = self.make_dvd(*movies)
        self.assertEqual(self.player(image, "press", "1"), ["title 1 chapter 1"])
        self.assertEqual(self.player(image, "press", "3"), ["menu buttons 3"])
        self.assertEqual(self.player(image, "press", "3", "3"), ["title 3 chapter 1"])
        self.assertEqual(self.player(image, "press", "2", "2"), ["title 2 chapter 1"])
        video_ts = self.extract(image)
        _, xml = self.unauthor(video_ts)
        self.assertEqual(len(re.findall(r'<cell [^>]*pause="inf"', xml)), 3)
        # Each cell's picture shows its own button's frame selected.
        stills = menu_stills(os.path.join(video_ts, "VIDEO_TS.VOB"), self.home, 480)
        self.assertEqual(len(stills), 3)
        for cell, page in enumerate(stills):
            edges = [page[122][140 + 220 * k] for k in range(3)]
            self.assertEqual([near(p, (0xff, 0xd2, 0x3f), 60) for p in edges], [k == cell for k in range(3)],
                             (cell, edges))

    def test_navigation_packs_agree_with_dvdauthors_for_the_same_vob(self):
        self.prefer(**{"on-disc menu": 0})
        movie = os.path.join(self.media, "a.mpg")
        clip(movie, "720x480", "30000/1001", 4)
        video_ts = self.extract(self.make_dvd(movie))
        ours = os.path.join(video_ts, "VTS_01_1.VOB")
        theirs_folder = os.path.join(self.home, "theirs")
        with open(os.path.join(self.home, "again.xml"), "w") as f:
            f.write('<dvdauthor dest="%s"><vmgm/><titleset><titles><pgc><vob file="%s"/></pgc></titles>'
                    '</titleset></dvdauthor>' % (theirs_folder, ours))
        made = run("dvdauthor", "-x", os.path.join(self.home, "again.xml"), env=dict(os.environ, VIDEO_FORMAT="NTSC"))
        self.assertEqual(made.returncode, 0, made.stderr)
        with open(ours, "rb") as f:
            a = f.read()
        with open(os.path.join(theirs_folder, "VIDEO_TS", "VTS_01_1.VOB"), "rb") as f:
            b = f.read()
        self.assertEqual(len(a), len(b))

        def nav(s):
            return s[0:4] == b"\0\0\1\xba" and s[14:18] == b"\0\0\1\xbb" and s[38:42] == b"\0\0\1\xbf"

        def word(s, at):
            return struct.unpack(">I", s[at:at + 4])[0]

        # Sector, start and end times, sequence end, cell time, VOBU end,
        # first reference picture, VOB start time, and the 42 search words.
        fields = [45, 57, 65, 69, 1031, 1035, 1039, 1043, 1075] + [1265 + 4 * w for w in range(42)]
        packs = [i for i in range(len(a) // 2048) if nav(a[i * 2048:(i + 1) * 2048])]
        self.assertGreater(len(packs), 3)
        self.assertEqual(packs, [i for i in range(len(b) // 2048) if nav(b[i * 2048:(i + 1) * 2048])])
        for n, i in enumerate(packs):
            s, t = a[i * 2048:(i + 1) * 2048], b[i * 2048:(i + 1) * 2048]
            for at in fields + ([61] if n + 1 < len(packs) else []):
                self.assertEqual(hex(word(s, at)), hex(word(t, at)), "pack at sector %d, byte %d" % (i, at))

    def test_slide_shows_and_pictures_are_still_titles_and_their_photos_go_along(self):
        """A folder of pictures is a slide show: one still cell a picture, shown
        for the seconds between slides; with "add photos" its pictures are a
        folder of the disc too."""
        self.prefer(**{"on-disc menu": 0, "add photos": 1, "tv format": 1})
        show = os.path.join(self.media, "Holidays")
        os.makedirs(show)
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=640x480:d=1", "-frames:v", "1", os.path.join(show, "one.png"))
        ffmpeg("-f", "lavfi", "-i", "smptebars=size=400x300:d=1", "-frames:v", "1", os.path.join(show, "two.jpg"))
        still = os.path.join(self.media, "still.png")
        ffmpeg("-f", "lavfi", "-i", "color=c=red:size=300x200:d=1", "-frames:v", "1", still)
        movie = os.path.join(self.media, "a.mpg")
        clip(movie, "720x480", "30000/1001", 2)
        image = self.make_dvd(movie, show, still)

        titles = lsdvd_titles(image)
        self.assertEqual([(t["chapters"], t["cells"], t["audio"]) for t in titles],
                         [(1, 1, ["ac3"]), (2, 2, []), (1, 1, [])])
        listed = run("xorriso", "-indev", image, "-find", "/Holidays").stdout
        self.assertIn("/Holidays/one.png", listed)
        self.assertIn("/Holidays/two.jpg", listed)
        video_ts = self.extract(image)
        _, xml = self.unauthor(video_ts)
        self.assertEqual(len(re.findall(r'<cell [^>]*pause="5"', xml)), 3)
        # The red picture fills the frame's middle, letterboxed in black.
        frame = os.path.join(self.home, "red.rgb")
        ffmpeg("-i", os.path.join(video_ts, "VTS_03_1.VOB"), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24",
               frame)
        with open(frame, "rb") as f:
            pixels = f.read()
        self.assertEqual(len(pixels), 720 * 480 * 3)

        def rgb(x, y):
            return pixels[3 * (y * 720 + x):3 * (y * 720 + x) + 3]

        r, g, b = rgb(360, 240)
        self.assertGreater(r, 200)
        self.assertLess(max(g, b), 60)
        self.assertLess(max(rgb(360, 5)), 40)
        self.assertEqual(self.player(image, "plays", "3"),
                         ["title 1 chapter 1", "title 2 chapter 1", "title 3 chapter 1"])

    def test_a_dvd_written_to_the_emulated_recorder_plays_and_one_too_big_is_refused(self):
        self.prefer(**{"on-disc menu": 0})
        movie = os.path.join(self.media, "a.mpg")
        clip(movie, "720x480", "30000/1001", 3)
        settings = os.path.join(self.config, "Kavor", "mmcsim.conf")
        for capacity, fits in ((65536, True), (200, False)):
            with self.subTest(capacity=capacity):
                medium = os.path.join(self.home, "disc-%d.bin" % capacity)
                with open(settings, "w") as f:
                    f.write("[recorder]\nmedium = %s\ntype = dvd-r\ncapacity = %d\n" % (medium, capacity))
                self.start("--headless")
                self.run_ok("make", "video")
                self.run_ok("set", "video-format", "dvd")
                self.run_ok("add", movie)
                # The title's VOB is made while it is written: no such file
                # shows up anywhere in the program's folders meanwhile.
                seen, writing = set(), threading.Event()
                watcher = threading.Thread(target=self.watch_for_vobs, args=(seen, writing))
                watcher.start()
                try:
                    written = self.kavorctl("write", "--no-verify", "--no-eject")
                finally:
                    writing.set()
                    watcher.join(PATIENCE)
                self.assertEqual(seen, set())
                saved = os.path.join(self.home, "saved.iso")
                if fits:
                    self.run_ok("save-image", "--quiet", saved)
                self.run_ok("quit", "--saving", "no")
                self.ended()
                if not fits:
                    self.assertNotEqual(written.returncode, 0)
                    self.assertIn("The disc does not fit on the medium.", written.stderr)
                    continue
                self.assertEqual(written.returncode, 0, written.stderr)
                exported = os.path.join(self.home, "written.iso")
                done = run(os.path.join(os.path.dirname(kavor_e2e.KAVOR), "mmcsim-export"), settings, exported)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual([(t["length"], t["audio"]) for t in lsdvd_titles(exported)],
                                 [("00:00:03.000", ["ac3"])])
                self.assertEqual(self.player(exported, "plays", "2"), ["title 1 chapter 1", "title 1 chapter 1"])
                backup = run("dvdbackup", "-I", "-i", exported)
                self.assertEqual(backup.returncode, 0, backup.stderr)
                # The disc and the image saved after it hold the same files,
                # and the streams' scratch files are gone with the program.
                self.assertEqual(self.volume_files(exported), self.volume_files(saved))
                left = [n for _, _, names in os.walk(self.home) for n in names
                        if n.endswith((".m2v.tmp", ".aud.tmp")) or re.match(r"NVD\d\d", n)]
                self.assertEqual(left, [])

    def watch_for_vobs(self, seen, done):
        while not done.is_set():
            for where, folders, names in os.walk(self.home):
                folders[:] = [f for f in folders if os.path.join(where, f) != self.media]
                seen.update(os.path.join(where, n) for n in names if re.match(r"VTS_\d\d_\d\.VOB$", n))
            time.sleep(0.02)

    def volume_files(self, image):
        folder = os.path.join(self.home, "volume-%s" % os.path.basename(image))
        done = run("xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", folder)
        self.assertEqual(done.returncode, 0, done.stderr)
        files = {}
        for where, _, names in os.walk(folder):
            for name in names:
                with open(os.path.join(where, name), "rb") as f:
                    files[os.path.relpath(os.path.join(where, name), folder)] = f.read()
        # Out of the watch for VOBs in the program's folders.
        shutil.rmtree(folder)
        self.assertIn("VIDEO_TS/VTS_01_1.VOB", files)
        return files

    def test_a_cancelled_encoding_writes_no_image_and_the_next_save_does(self):
        movie = os.path.join(self.media, "long.mpg")
        clip(movie, "720x480", "30000/1001", 40)
        image = os.path.join(self.home, "cancelled.iso")
        items = os.path.join(self.home, "Documents", "Kavor Converted Items")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "dvd")
        self.run_ok("add", movie)
        saving = subprocess.Popen([kavor_e2e.KAVORCTL, "save-image", "--quiet", image], env=self.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            # The encoding has begun once the movie's streams are being split.
            deadline = time.monotonic() + PATIENCE
            while time.monotonic() < deadline and saving.poll() is None:
                if any(name.endswith(".m2v.tmp") for _, _, names in os.walk(items) for name in names):
                    break
                time.sleep(0.02)
            self.run_ok("cancel")
            _, err = saving.communicate(timeout=PATIENCE)
        finally:
            if saving.poll() is None:
                saving.kill()
                saving.wait()
        self.assertNotEqual(saving.returncode, 0, err)
        self.assertFalse(os.path.exists(image))
        self.run_ok("save-image", "--quiet", image)
        # 1199 frames at 29.97 a second.
        self.assertEqual([t["length"] for t in lsdvd_titles(image)], ["00:00:39.967"])
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_a_movie_of_another_format_is_converted_onto_the_disc(self):
        """H.264 and AAC, 640x360 at 24 frames a second: converted to the
        disc's NTSC streams, with AC-3 sound, as long as the movie."""
        self.prefer(**{"on-disc menu": 0, "tv format": 1})
        movie = os.path.join(self.media, "Phone clip.mp4")
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=640x360:rate=24:d=3", "-f", "lavfi", "-i",
               "sine=sample_rate=44100:d=3", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", movie)
        image = self.make_dvd(movie)
        titles = lsdvd_titles(image)
        self.assertEqual(len(titles), 1)
        h, m, s = titles[0]["length"].split(":")
        self.assertAlmostEqual(int(h) * 3600 + int(m) * 60 + float(s), 3.0, delta=0.04)
        self.assertEqual(titles[0]["audio"], ["ac3"])
        self.assertEqual(titles[0]["size"], ("720", "480"))
        video_ts = self.extract(image)
        self.assert_readable_file_set(image, video_ts, 480)
        vob = os.path.join(video_ts, "VTS_01_1.VOB")
        decoded = run("ffmpeg", "-v", "error", "-i", vob, "-f", "null", "-")
        self.assertEqual(decoded.returncode, 0, decoded.stderr)
        self.assertEqual(decoded.stderr.strip(), "")
        self.assertEqual(self.player(image, "plays", "2"), ["title 1 chapter 1", "title 1 chapter 1"])
        # Nothing of the conversion is left among the converted items.
        items = os.path.join(self.home, "Documents", "Kavor Converted Items")
        left = [name for _, _, names in os.walk(items) for name in names if "Phone clip" in name]
        self.assertEqual(left, [])

    def test_small_movies_go_on_the_disc_at_half_size_of_its_standard(self):
        """Phone and web clips of sizes no DVD knows, on a disc of either TV
        standard: MPEG-2 at the standard's half size, as long as the movie.
        The camera's file has the longest name, with decomposed accents."""
        LONG_NAME = "Vide\u0301o de came\u0301ra " * 9
        LONG_NAME += "x" * (255 - len((LONG_NAME + ".avi").encode())) + ".avi"
        self.assertEqual(len(LONG_NAME.encode()), 255)
        cases = [
            ("320x240 H.264 on NTSC", 1, "320x240", "30", ["-c:v", "libx264", "-preset", "ultrafast"],
             "Web clip.mp4", ("352", "240"), "NTSC", 29.97),
            ("160x120 MJPEG on PAL", 2, "160x120", "15", ["-c:v", "mjpeg", "-pix_fmt", "yuvj420p"],
             LONG_NAME, ("352", "288"), "PAL", 25.0),
        ]
        for name, tv, size, rate, codec, file_name, want_size, standard, fps in cases:
            with self.subTest(name):
                shutil.rmtree(os.path.join(self.home, "extracted"), ignore_errors=True)
                self.prefer(**{"on-disc menu": 0, "tv format": tv})
                movie = os.path.join(self.media, file_name)
                ffmpeg("-f", "lavfi", "-i", "testsrc2=size=%s:rate=%s:d=3" % (size, rate), "-f", "lavfi", "-i",
                       "sine=sample_rate=44100:d=3", *codec, "-c:a", "pcm_s16le" if file_name.endswith(".avi")
                       else "aac", movie)
                image = self.make_dvd(movie)
                titles = lsdvd_titles(image)
                self.assertEqual(len(titles), 1)
                h, m, s = titles[0]["length"].split(":")
                self.assertAlmostEqual(int(h) * 3600 + int(m) * 60 + float(s), 3.0, delta=0.08)
                # lsdvd tells the lines of the standard, not of the picture.
                self.assertEqual(titles[0]["size"], (want_size[0], "576" if standard == "PAL" else "480"))
                self.assertEqual(titles[0]["format"], standard)
                video_ts = self.extract(image)
                vob = os.path.join(video_ts, "VTS_01_1.VOB")
                decoded = run("ffmpeg", "-v", "error", "-i", vob, "-f", "null", "-")
                self.assertEqual(decoded.returncode, 0, decoded.stderr)
                self.assertEqual(decoded.stderr.strip(), "")
                probe = run("ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=codec_name,width,height,r_frame_rate", "-of", "csv=p=0", vob).stdout.split()
                self.assertEqual(probe[0].split(",")[:3], ["mpeg2video", want_size[0], want_size[1]])
                num, den = probe[0].split(",")[3].split("/")
                self.assertAlmostEqual(int(num) / int(den), fps, places=2)
                items = os.path.join(self.home, "Documents", "Kavor Converted Items")
                left = [n for _, _, names in os.walk(items) for n in names
                        if n.endswith((".tmp", ".mpg", ".m2v", ".ac3", ".aif"))]
                self.assertEqual(left, [])

    def test_a_cancel_in_the_middle_of_a_conversion_leaves_nothing_behind(self):
        movie = os.path.join(self.media, "Long clip.mp4")
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:d=40", "-f", "lavfi", "-i",
               "sine=sample_rate=44100:d=40", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", movie)
        image = os.path.join(self.home, "cancelled.iso")
        items = os.path.join(self.home, "Documents", "Kavor Converted Items")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "dvd")
        self.run_ok("add", movie)
        saving = subprocess.Popen([kavor_e2e.KAVORCTL, "save-image", "--quiet", image], env=self.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            # The conversion has begun once its elementary files are written.
            deadline = time.monotonic() + PATIENCE
            while time.monotonic() < deadline and saving.poll() is None:
                if any(name.endswith(".tmp") and "Long clip" in name
                       for _, _, names in os.walk(items) for name in names):
                    break
                time.sleep(0.02)
            self.assertIsNone(saving.poll(), "the save ended before the conversion was seen")
            self.run_ok("cancel")
            _, err = saving.communicate(timeout=PATIENCE)
        finally:
            if saving.poll() is None:
                saving.kill()
                saving.wait()
        self.assertNotEqual(saving.returncode, 0, err)
        self.assertFalse(os.path.exists(image))
        left = [name for _, _, names in os.walk(items) for name in names if "Long clip" in name]
        self.assertEqual(left, [])
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_movies_that_cannot_go_on_the_disc_are_named_and_nothing_is_written(self):
        """A movie whose start is damaged is read from where its streams
        begin; one that is gone by the time the disc is made is named, and no
        image is written."""
        damaged = os.path.join(self.media, "damaged.mpg")
        clip(damaged, "720x480", "30000/1001", 2)
        with open(damaged, "r+b") as f:
            f.seek(0)
            f.write(b"\0" * 4096)
        gone = os.path.join(self.media, "gone.mp4")
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:d=2", "-c:v", "mpeg4", gone)
        image = os.path.join(self.home, "refused.iso")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "dvd")
        self.run_ok("add", damaged, gone)
        os.remove(gone)
        run_ = self.kavorctl("save-image", "--quiet", image)
        self.assertNotEqual(run_.returncode, 0)
        self.assertIn("gone", run_.stderr)
        self.assertFalse(os.path.exists(image))
        self.run_ok("quit", "--saving", "no")
        self.ended()

if __name__ == "__main__":
    kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR, kavor_e2e.BUNDLE_DIR, PLAYER = \
        sys.argv[1:7]
    unittest.main(argv=[sys.argv[0]] + sys.argv[7:])
