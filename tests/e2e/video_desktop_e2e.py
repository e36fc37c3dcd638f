#!/usr/bin/env python3
"""The video disc at the desktop, under its own X server: made by a script
while the main window shows it, the window shows it without an error alert
and changes as items are added; the Video tab's table shows each item's
preview, a click on a movie's picture gives it a slider whose knob
chooses the preview frame, a row held in mid-drag shows where it would go, a row dragged with
the mouse changes the disc's order, and the
information sheet opens from its button and the Return key and closes by
its buttons and Escape; a slide show's Info button opens its editor, whose
slides are reordered by dragging them and timed by its pop-up, and the DVD made from it shows them
in that order (lsdvd, ffmpeg). The formats drawer's video options set the
preferences when clicked.
Usage: video_desktop_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import plistlib
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e as base  # noqa: E402
from kavor_e2e import PATIENCE, ffmpeg  # noqa: E402
from gtk_desktop_e2e import OnDesktop, under_xvfb  # noqa: E402
from video_assets import start_openbox  # noqa: E402


def run(*words):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE)


# Where things are in the main window's content (resources/windows/
# KavorMain.xml): the controllers' area starts at (10, 60), the table 29
# below its top; each row is 74 high, its picture 85 by 64 at (34, 5), its
# title at (132, 8) and its Info button at (478, 26), 70 by 20.
TABLE_TOP = 60 + 29
ROW_HEIGHT = 74
PICTURE_CENTRE = (10 + 34 + 42, 5 + 32)
TEXT_SPOT = (10 + 300, 20)
TITLE_SPOT = (10 + 140, 16)
# Beside the row number, where no control takes the click: a drag starts.
DRAG_SPOT = (10 + 16, 12)
INFO_BUTTON = (10 + 478 + 35, 26 + 10)
CONTENT_HEIGHT = 500
# The thumbnail slider lies along the picture's bottom edge, 7 wider on
# each side; its knob starts near the left, at a new movie's preview time.
SLIDER_LEFT = (10 + 34 + 12, 5 + 64)
SLIDER_RIGHT = (10 + 34 + 85 + 7 - 2, 5 + 64)


class VideoDesktopTest(OnDesktop):
    def test_the_video_disc_shows_and_its_window_follows_added_items(self):
        self.need("ffmpeg")
        movie = os.path.join(self.home, "movie.mpg")
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=352x240:rate=30000/1001:d=2", "-f", "lavfi", "-i",
               "sine=sample_rate=44100:d=2", "-target", "ntsc-vcd", movie)
        window = self.main_window()
        shown = self.shown_windows()
        self.run_ok("make", "video")
        before = self.settled_snapshot(window, "before.png")
        # No alert came up: the video disc is shown like any other.
        self.assertEqual(self.shown_windows(), shown)
        self.run_ok("add", movie)
        self.wait_until(lambda: self.differing_pixels(before, self.snapshot(window, "after.png")) > 0,
                        "the window did not show the added movie")
        self.assertEqual(self.shown_windows(), shown)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)


class VideoTableTest(OnDesktop):
    """The asset table under the mouse and keys, with openbox managing the
    windows so that a click gives the window the keys."""

    def setUp(self):
        super().setUp()
        self.need("openbox", "xwininfo")
        start_openbox(self)

    def movie(self, name, colour):
        path = os.path.join(self.home, name)
        ffmpeg("-f", "lavfi", "-i", "color=c=%s:size=352x240:rate=30000/1001:d=2" % colour, "-f", "lavfi", "-i",
               "sine=sample_rate=44100:d=2", "-target", "ntsc-vcd", path)
        return path

    def titles(self):
        shown = self.run_ok("get", "assets")
        return [line.split("pnam: ")[1].split(",")[0] for line in shown.splitlines() if "pnam: " in line]

    def window_with_movies(self, *colours):
        self.need("ffmpeg")
        movies = [self.movie(colour + ".mpg", colour) for colour in colours]
        window = self.main_window()
        self.run_ok("make", "video")
        self.run_ok("add", *movies)
        self.assertEqual(self.titles(), list(colours))
        self.settled_snapshot(window, "settled.png")
        return window

    def window_with_two_movies(self):
        return self.window_with_movies("red", "blue")

    def geometry(self, window):
        """The window's place on the screen and size, its menu bar included
        (xwininfo's: xdotool's place is off by the frame under openbox)."""
        shown = run("xwininfo", "-id", window).stdout
        value = lambda name: int(shown.split(name + ":")[1].split()[0])
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def menu_bar_height(self, window):
        """The desktop's menu bar above the window's content."""
        return self.geometry(window)[3] - CONTENT_HEIGHT

    def row_point(self, window, row, spot):
        """A point of the row on the screen."""
        x, y, _, _ = self.geometry(window)
        return x + spot[0], y + self.menu_bar_height(window) + TABLE_TOP + (row - 1) * ROW_HEIGHT + spot[1]

    def colour_at(self, window, row):
        """The colour (r, g, b) on the screen in the middle of the row's
        picture, whatever window covers it."""
        x, y = self.row_point(window, row, PICTURE_CENTRE)
        path = self.snapshot("root", "pixel.png", "1x1+%d+%d" % (x, y))
        shown = run("convert", path, "-format", "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]", "info:")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        return tuple(int(v) for v in shown.stdout.split(","))

    def shows(self, window, row, channel):
        """The row's picture is mostly of that channel (0 red, 2 blue)."""
        colour = self.colour_at(window, row)
        return colour[channel] > 150 and all(colour[c] < 100 for c in range(3) if c != channel)

    def assert_colour(self, window, row, channel):
        self.wait_until(lambda: self.shows(window, row, channel), "row %d does not show its movie's picture" % row)

    def type_into(self, window, key):
        self.assertEqual(run("xdotool", "windowfocus", "--sync", window, "key", key).returncode, 0)

    def click(self, point, *then):
        self.assertEqual(run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1", *then).returncode, 0)

    def test_the_table_shows_each_movies_picture_and_a_row_dragged_up_goes_first(self):
        window = self.window_with_two_movies()
        self.assert_colour(window, 1, 0)
        self.assert_colour(window, 2, 2)
        start = self.row_point(window, 2, DRAG_SPOT)
        end = self.row_point(window, 1, (DRAG_SPOT[0], 4))
        words = ["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1"]
        for step in range(1, 11):
            words += ["sleep", "0.05", "mousemove", str(start[0]), str(start[1] + (end[1] - start[1]) * step // 10)]
        words += ["sleep", "0.3", "mouseup", "1"]
        self.assertEqual(run(*words).returncode, 0)
        self.wait_until(lambda: self.titles() == ["blue", "red"], "the dragged row did not go first")
        self.assert_colour(window, 1, 2)
        self.assert_colour(window, 2, 0)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def darkest_at(self, point, height):
        """The darkest grey (0 to 255) of a short column of the screen
        centred on the point."""
        path = self.snapshot("root", "column.png", "1x%d+%d+%d" % (height, point[0], point[1] - height // 2))
        shown = run("convert", path, "-colorspace", "gray", "-format", "%[fx:int(255*minima)]", "info:")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        return int(shown.stdout)

    def test_a_row_held_in_mid_drag_shows_the_insertion_mark_where_it_would_go(self):
        window = self.window_with_movies("red", "green", "blue")
        start = self.row_point(window, 3, DRAG_SPOT)
        over = self.row_point(window, 2, (DRAG_SPOT[0], 10))
        # Between rows 1 and 2, away from the rows' pictures and texts.
        boundary = self.row_point(window, 2, (10 + 400, 0))
        self.assertGreater(self.darkest_at(boundary, 7), 100)
        words = ["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1"]
        for step in range(1, 11):
            words += ["sleep", "0.05", "mousemove", str(start[0]), str(start[1] + (over[1] - start[1]) * step // 10)]
        self.addCleanup(run, "xdotool", "mouseup", "1")
        self.assertEqual(run(*words).returncode, 0)
        # The button is still down: the mark shows before anything is dropped.
        self.wait_until(lambda: self.darkest_at(boundary, 7) < 60, "no insertion mark while the row is held")
        self.assertEqual(self.titles(), ["red", "green", "blue"])
        self.assertEqual(run("xdotool", "mouseup", "1").returncode, 0)
        self.wait_until(lambda: self.titles() == ["red", "blue", "green"], "the held row was not dropped at the mark")
        self.wait_until(lambda: self.darkest_at(boundary, 7) > 100, "the mark stayed after the drop")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def preview_time(self, row):
        return int(self.run_ok("get", "asset", str(row), "preview-time").strip())

    def slide_to_the_end(self, *files):
        """Adds the files as the disc's one item, whose picture shows red,
        and drags the knob of the slider over its picture to the right end:
        the picture turns blue while the button is held, and the item's
        preview time (a movie's frame, a slide show's key slide) grows."""
        window = self.main_window()
        self.run_ok("make", "video")
        self.run_ok("add", *files)
        self.settled_snapshot(window, "settled.png")
        self.assert_colour(window, 1, 0)
        before = self.preview_time(1)
        # A click on the picture brings the slider up over its bottom edge.
        self.click(self.row_point(window, 1, PICTURE_CENTRE))
        start = self.row_point(window, 1, SLIDER_LEFT)
        self.wait_until(lambda: self.darkest_at(start, 3) < 200, "no slider over the clicked picture")
        end = self.row_point(window, 1, SLIDER_RIGHT)
        words = ["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1"]
        for step in range(1, 11):
            words += ["sleep", "0.05", "mousemove", str(start[0] + (end[0] - start[0]) * step // 10), str(start[1])]
        self.addCleanup(run, "xdotool", "mouseup", "1")
        self.assertEqual(run(*words).returncode, 0)
        self.assert_colour(window, 1, 2)
        self.assertEqual(run("xdotool", "mouseup", "1").returncode, 0)
        self.assertGreater(self.preview_time(1), before)
        self.assert_colour(window, 1, 2)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_the_slider_over_a_movies_picture_chooses_its_preview_frame(self):
        self.need("ffmpeg")
        movie = os.path.join(self.home, "redblue.mpg")
        ffmpeg("-f", "lavfi", "-i", "color=c=red:size=352x240:rate=30000/1001:d=3", "-f", "lavfi", "-i",
               "color=c=blue:size=352x240:rate=30000/1001:d=3", "-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0",
               "-target", "ntsc-vcd", movie)
        self.slide_to_the_end(movie)

    def test_the_slider_over_a_slide_shows_picture_chooses_its_key_slide(self):
        self.need("ffmpeg")
        slides = []
        for name, colour in (("1.png", "red"), ("2.png", "green"), ("3.png", "blue")):
            slides.append(os.path.join(self.home, name))
            ffmpeg("-f", "lavfi", "-i", "color=c=%s:size=160x120:d=1" % colour, "-frames:v", "1", slides[-1])
        self.slide_to_the_end(*slides)

    def test_a_title_is_edited_in_place_by_a_second_click_on_the_selected_row(self):
        window = self.window_with_two_movies()
        title = self.row_point(window, 1, TITLE_SPOT)
        # The first click selects; a later one on the selected row's title
        # opens the field over it.
        self.click(title)
        time.sleep(1.2)
        self.click(title)
        time.sleep(1.5)
        self.type_into(window, "ctrl+a")
        self.assertEqual(run("xdotool", "type", "Sunset").returncode, 0)
        self.assertEqual(run("xdotool", "key", "Return").returncode, 0)
        self.wait_until(lambda: self.titles() == ["Sunset", "blue"], "the title typed in place was not taken")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_the_information_sheet_opens_by_its_button_and_return_and_closes_by_escape_and_ok(self):
        window = self.window_with_two_movies()
        # The sheet comes down over the first row's picture.
        self.assert_colour(window, 1, 0)
        self.click(self.row_point(window, 1, INFO_BUTTON))
        self.wait_until(lambda: not self.shows(window, 1, 0), "the Info button opened no sheet")
        self.assertEqual(run("xdotool", "key", "Escape").returncode, 0)
        self.assert_colour(window, 1, 0)
        self.assertEqual(self.titles(), ["red", "blue"])
        # Return on the selected row opens it too; a new title typed there
        # is taken with OK (Return again).
        self.click(self.row_point(window, 2, TEXT_SPOT))
        self.type_into(window, "Return")
        self.wait_until(lambda: not self.shows(window, 1, 0), "Return opened no sheet")
        self.assertEqual(run("xdotool", "key", "ctrl+a", "type", "Ocean").returncode, 0)
        self.assertEqual(run("xdotool", "key", "Return").returncode, 0)
        self.assert_colour(window, 1, 0)
        self.wait_until(lambda: self.titles() == ["red", "Ocean"], "the sheet's title was not taken")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)


# The slide-show editor sheet (resources/windows/Slideshow.xml): its tab
# view at (12, 12), 536 wide, with the two tabs centred on its top edge; on
# the second tab the slides' table from (28, 48) below the tabs, rows 74
# high; OK at its bottom right.
SHEET_SIZE = (560, 520)
FIRST_TAB = (250, 22)
SECOND_TAB = (325, 22)
SLIDES_TOP = 12 + 36 + 11
SLIDE_DRAG_X = 12 + 16 + 16
SHEET_OK = (468 + 40, 484 + 10)
# The duration pop-up on the first tab.
DURATION_POPUP = (12 + 118 + 100, 12 + 290 + 10)


class SlideshowEditorTest(VideoTableTest):
    """A slide show opened in its editor from the table: its slides dragged
    into another order and their seconds chosen, kept by OK."""

    def picture(self, folder, name, colour):
        ffmpeg("-f", "lavfi", "-i", "color=c=%s:size=160x120:d=1" % colour, "-frames:v", "1",
               os.path.join(folder, name))

    def sheet(self):
        """The editor's window: the program's window of the sheet's size."""
        def found():
            for window in run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split():
                if self.geometry(window)[2:] == SHEET_SIZE:
                    return window
            return None
        self.wait_until(lambda: found() is not None, "the slide-show editor did not open")
        return found()

    def at(self, sheet, point):
        x, y, _, _ = self.geometry(sheet)
        return x + point[0], y + point[1]

    def slides(self):
        return self.run_ok("get", "asset", "1", "slides").split()

    def test_slides_dragged_into_another_order_and_a_duration_chosen_are_kept_by_ok(self):
        self.need("ffmpeg", "lsdvd", "xorriso")
        show = os.path.join(self.home, "Show")
        os.makedirs(show)
        for name, colour in (("a_red.png", "red"), ("b_green.png", "green"), ("c_blue.png", "blue")):
            self.picture(show, name, colour)
        window = self.main_window()
        self.run_ok("make", "video")
        self.run_ok("add", show)
        self.assertEqual(self.slides(), ["a_red.png", "b_green.png", "c_blue.png"])
        self.settled_snapshot(window, "settled.png")
        self.click(self.row_point(window, 1, INFO_BUTTON))
        sheet = self.sheet()
        self.click(self.at(sheet, SECOND_TAB))
        time.sleep(1)
        start = self.at(sheet, (SLIDE_DRAG_X, SLIDES_TOP + 2 * ROW_HEIGHT + 30))
        end = self.at(sheet, (SLIDE_DRAG_X, SLIDES_TOP + 8))
        words = ["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1"]
        for step in range(1, 11):
            words += ["sleep", "0.05", "mousemove", str(start[0]), str(start[1] + (end[1] - start[1]) * step // 10)]
        words += ["sleep", "0.3", "mouseup", "1"]
        self.assertEqual(run(*words).returncode, 0)
        time.sleep(1)
        # The pop-up's menu takes the keys: its first item is 1 second.
        self.click(self.at(sheet, FIRST_TAB))
        time.sleep(1)
        self.click(self.at(sheet, DURATION_POPUP))
        time.sleep(1)
        self.assertEqual(run("xdotool", "key", "Down", "Return").returncode, 0)
        time.sleep(1)
        self.click(self.at(sheet, SHEET_OK))
        self.wait_until(lambda: self.slides() == ["c_blue.png", "a_red.png", "b_green.png"],
                        "the dragged slide did not go first")
        self.assertEqual(self.run_ok("get", "asset", "1", "slide-seconds").strip(), "1")
        self.assertEqual(self.run_ok("get", "asset", "1", "details-2").strip(), "00:03")
        # The DVD made from it shows the slides in that order, one cell each.
        self.run_ok("set", "video-format", "dvd")
        image = os.path.join(self.home, "show.iso")
        self.run_ok("save-image", "--quiet", image)
        listed = run("lsdvd", "-x", image).stdout
        self.assertRegex(listed, r"Title: 01, .* Chapters: 03, Cells: 03")
        vob = os.path.join(self.home, "VTS_01_1.VOB")
        done = run("xorriso", "-osirrox", "on", "-indev", image, "-extract", "/VIDEO_TS/VTS_01_1.VOB", vob)
        self.assertEqual(done.returncode, 0, done.stderr)
        frames = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", vob, "-vf", "scale=1:1", "-f", "rawvideo",
                                 "-pix_fmt", "rgb24", "-"], capture_output=True, timeout=PATIENCE).stdout
        order = []
        for at in range(0, len(frames) - 2, 3):
            channel = max(range(3), key=lambda c: frames[at + c])
            if not order or order[-1] != channel:
                order.append(channel)
        self.assertEqual(order, [2, 0, 1])
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)


# The formats drawer of a video disc (resources/windows/VideoSettings.xml),
# below its title band: the tab view at (8, 8), the options group at (8, 104)
# of its pane, and in it the on-disc menu box at (10, 50).
DRAWER_TITLE = 18
OPTIONS = (8 + 8, DRAWER_TITLE + 8 + 104)
MENU_BOX = (OPTIONS[0] + 10 + 8, OPTIONS[1] + 50 + 9)
OPTIONS_AREA = "188x80+%d+%d" % OPTIONS


class VideoDrawerTest(OnDesktop):
    def setUp(self):
        super().setUp()
        self.need("openbox", "xwininfo")
        start_openbox(self)
        # No on-disc menu, so that its box shows other than its default.
        plist = os.path.join(self.config, "Kavor", "com.kavor.Kavor.plist")
        with open(plist, "rb") as f:
            preferences = plistlib.load(f)
        preferences.update({"tv format": 1, "on-disc menu": 0})
        with open(plist, "wb") as f:
            plistlib.dump(preferences, f)

    def origin(self, window):
        shown = run("xwininfo", "-id", window).stdout
        value = lambda name: int(shown.split(name + ":")[1].split()[0])
        return value("Absolute upper-left X"), value("Absolute upper-left Y")

    def drawer(self):
        ids = run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split()
        unnamed = [w for w in ids if not run("xdotool", "getwindowname", w).stdout.strip()]
        return unnamed[0] if unnamed else None

    def click(self, window, spot):
        x, y = self.origin(window)
        self.assertEqual(run("xdotool", "mousemove", str(x + spot[0]), str(y + spot[1]), "click", "1").returncode, 0)

    def options(self, drawer, name):
        return self.snapshot(drawer, name, OPTIONS_AREA)

    def test_the_drawers_on_disc_menu_box_sets_the_preference(self):
        window = self.main_window()
        self.run_ok("make", "video")
        self.wait_until(self.drawer, "the formats drawer did not show")
        drawer = self.drawer()
        self.settled_snapshot(window, "settled.png")
        shown = self.options(drawer, "shown.png")
        self.click(drawer, MENU_BOX)
        self.wait_until(lambda: self.differing_pixels(shown, self.options(drawer, "menu.png")) > 0,
                        "the on-disc menu box did not change")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)
        with open(os.path.join(self.config, "Kavor", "com.kavor.Kavor.plist"), "rb") as f:
            preferences = plistlib.load(f)
        self.assertEqual(preferences.get("on-disc menu"), 1)
        self.assertEqual(preferences.get("tv format"), 1)


if __name__ == "__main__":
    under_xvfb()
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
