#!/usr/bin/env python3
"""The movie editor at the desktop, under its own X server with openbox: a
double-click on a movie's row or its Info button opens the editor; a click above the timeline
moves the playhead and the paused picture with it; the range's handles
dragged with the mouse change the part of the movie that scripts read and
that a written DVD holds, with the chapters chosen in the editor; Play runs
the movie on and Pause holds its picture, which becomes the preview; a
movie whose file was damaged after it was added is named in an alert.
Usage: movie_editor_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import plistlib
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e as base  # noqa: E402
from kavor_e2e import PATIENCE  # noqa: E402
from gtk_desktop_e2e import BUNDLE_ID, OnDesktop, under_xvfb  # noqa: E402
from video_assets import start_openbox  # noqa: E402
from dvd_video_e2e import lsdvd_titles  # noqa: E402


def run(*words):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE)


# The main window's content (resources/windows/KavorMain.xml): the asset
# table 89 below the top, rows 74 high; a spot of the first row where no
# control takes the click.
CONTENT_HEIGHT = 500
ROW_SPOT = (10 + 300, 89 + 20)
INFO_BUTTON = (10 + 478 + 35, 89 + 26 + 10)
# The editor sheet (resources/windows/Kavor.xml, "MovieEditor"): the movie
# at (20, 16) 540 by 220, the timeline at (20, 242) 540 wide; its bar runs
# from 12 to 527 within it, 14 to 26 down, with the range's handles below.
MOVIE_CENTRE = (20 + 270, 16 + 110)
TIMELINE = (20, 242)
BAR_LEFT, BAR_WIDTH = 12, 516
HANDLE_Y = 29
ABOVE_BAR_Y = 8
CHAPTERS_TAB = (20 + 320, 316 + 12)
CHAPTERS_POPUP = (20 + 96 + 100, 316 + 36 + 10)
OK_BUTTON = (480 + 40, 440 + 10)
PLAY_BUTTON = (20 + 35, 288 + 10)
SET_PREVIEW = (20 + 96 + 110, 316 + 72 + 10)
# The chapters menu's items, from its window's top: "Every minute" is the third.
MENU_ITEM_TOP, MENU_ITEM_HEIGHT, EVERY_MINUTE = 16, 25, 3
# One minute, ten and a half seconds: two chapters at one a minute.
LENGTH = 80


class MovieEditorTest(OnDesktop):
    def setUp(self):
        super().setUp()
        self.need("openbox", "xwininfo", "ffmpeg", "convert", "lsdvd")
        start_openbox(self)
        # The DVD has its titles alone, in NTSC.
        with open(os.path.join(self.config, "Kavor", BUNDLE_ID + ".plist"), "wb") as f:
            plistlib.dump({"last setup assistant run version": 0xFFFFFFFF, "on-disc menu": 0, "tv format": 1}, f)

    def movie(self, name, seconds):
        """Red for its first half and blue for its second, with sound."""
        path = os.path.join(self.home, name)
        half = seconds / 2
        done = run("ffmpeg", "-nostdin", "-v", "error", "-y",
                   "-f", "lavfi", "-i", "color=c=red:size=640x360:rate=30000/1001:d=%g" % half,
                   "-f", "lavfi", "-i", "color=c=blue:size=640x360:rate=30000/1001:d=%g" % half,
                   "-f", "lavfi", "-i", "sine=sample_rate=48000:d=%g" % seconds,
                   "-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0[v]", "-map", "[v]", "-map", "2:a",
                   "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", path)
        self.assertEqual(done.returncode, 0, done.stderr)
        return path

    def geometry(self, window):
        shown = run("xwininfo", "-id", window).stdout
        value = lambda name: int(shown.split(name + ":")[1].split()[0])
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def window_with(self, movie):
        window = self.main_window()
        self.run_ok("make", "video")
        self.run_ok("add", movie)
        self.settled_snapshot(window, "settled.png")
        return window

    def sheets(self, parent):
        ids = run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split()
        return [w for w in ids if w != parent and not run("xdotool", "getwindowname", w).stdout.strip()]

    def open_editor(self, window, double_click):
        """The editor by a double-click on the row, or by its Info button."""
        before = self.sheets(window)
        x, y, _, height = self.geometry(window)
        top = y + height - CONTENT_HEIGHT
        spot, clicks = (ROW_SPOT, ["--repeat", "2", "--delay", "80"]) if double_click else (INFO_BUTTON, [])
        self.assertEqual(run("xdotool", "mousemove", str(x + spot[0]), str(top + spot[1]),
                             "click", *clicks, "1").returncode, 0)
        found = []
        try:
            self.wait_until(lambda: found.extend(w for w in self.sheets(window) if w not in before) or found,
                        "no editor came down")
        except AssertionError:
                raise
        sheet = max(found, key=lambda w: self.geometry(w)[2] * self.geometry(w)[3])
        self.settled_snapshot(sheet, "editor.png")
        return sheet

    def kavor_windows(self):
        return run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split()

    def wait_until_found(self, find, what):
        found = []
        self.wait_until(lambda: found.extend(find()) or found, what)
        return found

    def at(self, sheet, point):
        x, y, _, _ = self.geometry(sheet)
        return x + point[0], y + point[1]

    def bar_x(self, fraction):
        return TIMELINE[0] + BAR_LEFT + int(round(fraction * (BAR_WIDTH - 1)))

    def click(self, point):
        self.assertEqual(run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1").returncode, 0)

    def drag(self, start, end):
        words = ["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1"]
        for step in range(1, 11):
            words += ["sleep", "0.05", "mousemove", str(start[0] + (end[0] - start[0]) * step // 10),
                      str(start[1] + (end[1] - start[1]) * step // 10)]
        words += ["sleep", "0.3", "mouseup", "1"]
        self.assertEqual(run(*words).returncode, 0)

    def colour_at(self, point):
        path = self.snapshot("root", "pixel.png", "1x1+%d+%d" % point)
        shown = run("convert", path, "-format", "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]", "info:")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        return tuple(int(v) for v in shown.stdout.split(","))

    def shows(self, point, channel):
        colour = self.colour_at(point)
        return colour[channel] > 150 and all(colour[c] < 100 for c in range(3) if c != channel)

    def asset(self, prop):
        return int(self.run_ok("get", "asset", "1", prop).strip())

    def test_the_playhead_moves_the_paused_picture_and_dragged_handles_trim_the_disc(self):
        window = self.window_with(self.movie("Clip.mp4", LENGTH))
        sheet = self.open_editor(window, double_click=True)
        movie = self.at(sheet, MOVIE_CENTRE)
        # Paused at the preview, one second in: red.
        self.wait_until(lambda: self.shows(movie, 0), "the paused movie does not show its red first half")
        # A click above three quarters of the bar: the second half's blue.
        self.click(self.at(sheet, (self.bar_x(0.75), TIMELINE[1] + ABOVE_BAR_Y)))
        self.wait_until(lambda: self.shows(movie, 2), "the playhead did not move the picture")
        # The range's begin dragged to a tenth of the movie, its end from
        # the end to nine tenths; the picture follows each dragged end.
        begin = self.at(sheet, (self.bar_x(0) - 3, TIMELINE[1] + HANDLE_Y))
        self.drag(begin, (begin[0] + int(0.1 * (BAR_WIDTH - 1)), begin[1]))
        self.wait_until(lambda: self.shows(movie, 0), "the dragged begin did not show its frame")
        end = self.at(sheet, (self.bar_x(1) + 4, TIMELINE[1] + HANDLE_Y))
        self.drag(end, (end[0] - int(0.1 * (BAR_WIDTH - 1)), end[1]))
        self.wait_until(lambda: self.shows(movie, 2), "the dragged end did not show its frame")
        # Chapters every minute.
        self.click(self.at(sheet, CHAPTERS_TAB))
        time.sleep(0.5)
        shown = self.kavor_windows()
        self.click(self.at(sheet, CHAPTERS_POPUP))
        menu = self.wait_until_found(lambda: [w for w in self.kavor_windows() if w not in shown], "no chapters menu")
        x, y, _, _ = self.geometry(menu[0])
        self.click((x + 60, y + MENU_ITEM_TOP + (EVERY_MINUTE - 1) * MENU_ITEM_HEIGHT))
        self.wait_until(lambda: menu[0] not in self.kavor_windows(), "the chapters menu stayed")
        self.click(self.at(sheet, OK_BUTTON))
        self.wait_until(lambda: sheet not in self.sheets(window), "OK did not close the editor")
        # In 1/600 s: a pixel of the bar is 80/515 s, 93 units; two pixels of play.
        start, stop = self.asset("start-time"), self.asset("end-time")
        self.assertAlmostEqual(start, 0.1 * LENGTH * 600, delta=200)
        self.assertAlmostEqual(stop, 0.9 * LENGTH * 600, delta=200)
        self.assertEqual(self.asset("chapter-minutes"), 1)
        image = os.path.join(self.home, "dvd.iso")
        self.run_ok("set", "video-format", "dvd")
        self.run_ok("save-image", "--quiet", image)
        titles = lsdvd_titles(image)
        self.assertEqual(len(titles), 1)
        h, m, s = titles[0]["length"].split(":")
        self.assertAlmostEqual(int(h) * 3600 + int(m) * 60 + float(s), (stop - start) / 600, delta=0.1)
        self.assertEqual(titles[0]["chapters"], 2)
        # A Video CD of it holds the same range: the sequence vcdxrip takes
        # off the disc lasts as long.
        self.need("vcdxrip", "ffprobe")
        self.run_ok("set", "video-format", "vcd")
        image = os.path.join(self.home, "vcd.bin")
        self.run_ok("save-image", "--quiet", image)
        rip = os.path.join(self.home, "rip")
        os.makedirs(rip)
        done = subprocess.run(["vcdxrip", "--cue-file", os.path.join(self.home, "vcd.cue")], cwd=rip,
                              capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        probed = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                 os.path.join(rip, "avseq01.mpg")], capture_output=True, text=True, timeout=PATIENCE)
        self.assertAlmostEqual(float(probed.stdout), (stop - start) / 600, delta=0.2)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_play_runs_the_movie_on_and_pause_holds_its_picture(self):
        sheet = self.open_editor(self.window_with(self.movie("Short.mp4", 4)), double_click=False)
        movie = self.at(sheet, MOVIE_CENTRE)
        self.wait_until(lambda: self.shows(movie, 0), "the paused movie does not show red")
        self.click(self.at(sheet, PLAY_BUTTON))
        self.wait_until(lambda: self.shows(movie, 2), "playing did not reach the blue second half")
        # The same place is the pause button now; paused, the picture and
        # the playhead's time stay as they are.
        self.click(self.at(sheet, PLAY_BUTTON))
        first = self.settled_snapshot(sheet, "paused.png")
        time.sleep(1)
        self.assertEqual(self.differing_pixels(first, self.snapshot(sheet, "later.png")), 0)
        self.assertTrue(self.shows(movie, 2))
        # The paused frame, in the blue second half, becomes the preview.
        self.assertEqual(self.asset("preview-time"), 600)
        self.click(self.at(sheet, CHAPTERS_TAB))
        time.sleep(0.5)
        self.click(self.at(sheet, SET_PREVIEW))
        self.wait_until(lambda: self.asset("preview-time") >= 1200, "the paused frame did not become the preview")
        self.click(self.at(sheet, OK_BUTTON))
        self.wait_until(lambda: sheet not in self.kavor_windows(), "OK did not close the editor")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_a_movie_damaged_after_it_was_added_is_named_and_no_editor_opens(self):
        path = self.movie("Broken.mp4", 4)
        window = self.window_with(path)
        with open(path, "wb") as f:
            f.write(b"\0" * 4096)
        shown = self.kavor_windows()
        x, y, _, height = self.geometry(window)
        top = y + height - CONTENT_HEIGHT
        self.click((x + INFO_BUTTON[0], top + INFO_BUTTON[1]))
        alert = self.wait_until_found(lambda: [w for w in self.kavor_windows() if w not in shown], "no alert came")
        # An alert, not the editor: its OK (Return) takes it away.
        self.assertLess(self.geometry(alert[0])[3], 300)
        self.assertEqual(run("xdotool", "windowactivate", "--sync", alert[0], "key", "Return").returncode, 0)
        self.wait_until(lambda: alert[0] not in self.kavor_windows(), "the alert stayed")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0)
        self.assertIn("The movie “Broken.mp4” cannot be played", err)


if __name__ == "__main__":
    under_xvfb()
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
