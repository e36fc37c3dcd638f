#!/usr/bin/env python3
"""A simulated camcorder (dvsim.conf) at the desktop, under its own X server
with openbox: the Video tab's table shows the camcorder's row with its idle
picture and transport buttons; a click on Play starts the tape, whose frames
then show in the row's picture, and a click on Stop stops it where it is:
an import without rewinding then takes only the rest of the tape. The row's
Import button runs the import under a progress sheet whose Stop keeps what
came; a camcorder that refuses tape commands gets the camera check's window
until the user cancels; File > Add Camcorder brings a removed row back.
Usage: dv_desktop_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e as base  # noqa: E402
from kavor_e2e import PATIENCE  # noqa: E402
from gtk_desktop_e2e import OnDesktop, under_xvfb, python_with_gi, menu_resources, measure_menu  # noqa: E402
from dv_import_e2e import NTSC, make_clip, parse_assets, counted_frames  # noqa: E402
from video_assets import start_openbox  # noqa: E402


def run(*words):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE)


# Where things are in the main window's content (resources/windows/
# KavorMain.xml): the controllers' area starts at (10, 60), the table 29
# below its top; the camcorder's row has its picture, 85 by 64, at (34, 5)
# and its Play and Stop buttons, 28 by 22, at (398, 27) and (368, 27).
TABLE_TOP = 60 + 29
PICTURE = (10 + 34 + 10, 5 + 10, 65, 44)
PLAY_BUTTON = (10 + 398 + 14, 27 + 11)
STOP_BUTTON = (10 + 368 + 14, 27 + 11)
IMPORT_BUTTON = (10 + 478 + 35, 26 + 10)
ADD_CAMERA_COMMAND = 24900
# The button at the bottom right of a sheet or the camera check's window
# (Import, Stop, Cancel), from that corner.
SHEET_DEFAULT_INSET = (50, 26)
CONTENT_HEIGHT = 500
# Long enough that a loaded machine's slow screenshots do not let the tape
# run to its end before the test stops it.
TAPE_FRAMES = 1500


class CamcorderDesktop(OnDesktop):
    # Extra lines of the camcorder's section in dvsim.conf.
    FAULTS = ""

    def setUp(self):
        super().setUp()
        self.need("openbox", "xwininfo", "ffmpeg", "ffprobe", "compare")
        start_openbox(self)
        tape = os.path.join(self.home, "tape.dv")
        make_clip(tape, NTSC, TAPE_FRAMES, 1)
        with open(os.path.join(self.config, "Kavor", "dvsim.conf"), "w") as f:
            f.write("[camcorder]\ntape = %s\nvendor = Acme\nproduct = DV-7\n%s" % (tape, self.FAULTS))

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.communicate()
        super().tearDown()

    def origin(self, window):
        """The window's top left and size on the screen (xwininfo's place:
        xdotool's is off by the frame under openbox)."""
        shown = run("xwininfo", "-id", window).stdout
        value = lambda name: int(shown.split(name + ":")[1].split()[0])
        return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")

    def place(self, window):
        """The content's top left on the screen, below the desktop's menu bar."""
        x, y, _, height = self.origin(window)
        return x, y + height - CONTENT_HEIGHT + TABLE_TOP

    def click_at(self, x, y):
        self.assertEqual(run("xdotool", "mousemove", str(x), str(y), "click", "1").returncode, 0)

    def picture(self, window, name):
        x, y = self.place(window)
        return self.snapshot("root", name, "%dx%d+%d+%d" % (PICTURE[2], PICTURE[3], x + PICTURE[0], y + PICTURE[1]))

    def click(self, window, spot):
        x, y = self.place(window)
        self.assertEqual(run("xdotool", "mousemove", str(x + spot[0]), str(y + spot[1]), "click", "1").returncode, 0)

    def kinds(self):
        return [a["kind"] for a in parse_assets(self.run_ok("get", "assets"))]

    def windows(self):
        return set(run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split())

    def new_window(self, before, what):
        """The one window shown since `before` was taken, once it shows."""
        found = []
        self.wait_until(lambda: found.extend(self.windows() - before) or found, what)
        return max(found, key=lambda window: self.geometry(window)[2] * self.geometry(window)[3])

    def press(self, window, key):
        self.assertEqual(run("xdotool", "windowfocus", "--sync", window, "key", key).returncode, 0)



class CamcorderRowTest(CamcorderDesktop):
    def test_play_shows_the_tape_in_the_row_and_stop_leaves_it_where_it_was(self):
        window = self.main_window()
        self.wait_until(lambda: self.kinds() == ["camcorder"], "the camcorder is no asset")
        self.settled_snapshot(window, "settled.png")
        idle = self.picture(window, "idle.png")
        # The idle picture stays until the tape plays.
        time.sleep(1)
        self.assertEqual(self.differing_pixels(idle, self.picture(window, "still-idle.png")), 0)
        self.click(window, PLAY_BUTTON)
        self.wait_until(lambda: self.differing_pixels(idle, self.picture(window, "playing.png")) > 500,
                        "the row's picture did not show the playing tape")
        first = self.picture(window, "frame1.png")
        self.wait_until(lambda: self.differing_pixels(first, self.picture(window, "frame2.png")) > 0,
                        "the row's picture stands still while the tape plays")
        self.click(window, STOP_BUTTON)
        time.sleep(1)
        self.run_ok("import-camera", "--no-rewind")
        assets = parse_assets(self.run_ok("get", "assets"))
        self.assertEqual([a["kind"] for a in assets], ["video"])
        imported = counted_frames(assets[0]["Path"])
        self.assertGreater(imported, 0)
        self.assertLess(imported, TAPE_FRAMES, "the tape played from its start before the import")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_the_rows_import_button_imports_under_a_progress_sheet_whose_stop_keeps_what_came(self):
        window = self.main_window()
        self.wait_until(lambda: self.kinds() == ["camcorder"], "the camcorder is no asset")
        self.settled_snapshot(window, "settled.png")
        before = self.windows()
        self.click(window, IMPORT_BUTTON)
        settings = self.new_window(before, "the import settings sheet did not show")
        # Import from where the tape stands: the sheet's Import button.
        x, y, width, height = self.origin(settings)
        self.click_at(x + width - SHEET_DEFAULT_INSET[0], y + height - SHEET_DEFAULT_INSET[1])
        self.wait_until(lambda: settings not in self.windows(), "the settings sheet stayed")
        progress = self.new_window(before, "no progress sheet showed during the import")
        bar = self.snapshot(progress, "progress1.png")
        self.wait_until(lambda: self.differing_pixels(bar, self.snapshot(progress, "progress2.png")) > 0,
                        "the progress sheet's bar stood still while the tape played")
        time.sleep(2)
        # Stop ends the import like the end of the tape.
        x, y, width, height = self.origin(progress)
        self.click_at(x + width - SHEET_DEFAULT_INSET[0], y + height - SHEET_DEFAULT_INSET[1])
        self.wait_until(lambda: progress not in self.windows(), "the progress sheet stayed after Stop")
        more = self.new_window(before, "the question to import more did not come")
        # Done, the alert's cancel button.
        self.press(more, "Escape")
        self.wait_until(lambda: self.kinds() == ["video"], "the import left no video item in place of the row")
        assets = parse_assets(self.run_ok("get", "assets"))
        imported = counted_frames(assets[0]["Path"])
        self.assertGreater(imported, 30)
        self.assertLess(imported, TAPE_FRAMES, "Stop did not end the import before the tape's end")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_add_camcorder_in_the_file_menu_brings_a_removed_row_back(self):
        python = python_with_gi()
        if not python:
            self.skipTest("PyGObject is not installed: the menu cannot be measured")
        window = self.main_window()
        self.wait_until(lambda: self.kinds() == ["camcorder"], "the camcorder is no asset")
        menus = menu_resources()
        title = next(t for t, items in menus if any(c == ADD_CAMERA_COMMAND for _, c in items))
        title_place, item_place = measure_menu(python, menus, title, ADD_CAMERA_COMMAND)

        def choose():
            x, y, _, _ = self.origin(window)
            title_x, title_y = x + title_place[0], y + title_place[1]
            shown_before = self.shown_windows()
            self.click_at(title_x, title_y)
            self.wait_until(lambda: self.shown_windows() > shown_before, "the menu did not open")
            self.click_at(title_x + item_place[0], title_y + item_place[1])
            # A disabled item leaves the menu open.
            time.sleep(1)
            if self.shown_windows() > shown_before:
                run("xdotool", "key", "Escape")
            self.wait_until(lambda: self.shown_windows() == shown_before, "the menu stayed open")

        # With the row there the item is off: choosing it adds no second row.
        choose()
        time.sleep(1)
        self.assertEqual(self.kinds(), ["camcorder"])
        self.run_ok("delete", "asset", "1")
        self.assertEqual(self.kinds(), [])
        choose()
        self.wait_until(lambda: self.kinds() == ["camcorder"], "Add Camcorder did not bring the row back")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)


class CameraCheckTest(CamcorderDesktop):
    # A camcorder in camera mode: it refuses to wind, stop included.
    FAULTS = "fault = rejected c4\n"

    def test_a_camcorder_that_refuses_tape_commands_gets_the_check_window_until_cancelled(self):
        window = self.main_window()
        self.wait_until(lambda: self.kinds() == ["camcorder"], "the camcorder is no asset")
        before = self.windows()
        request = subprocess.Popen([base.KAVORCTL, "import-camera", "--no-rewind"], env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        check = self.new_window(before, "the camera check's window did not show")
        self.assertEqual(run("xdotool", "getwindowname", check).stdout.strip(), "Camcorder")
        self.assertIsNone(request.poll(), "the import waits for the camcorder")
        shown = self.snapshot(check, "check.png")
        blank = os.path.join(self.home, "blank.png")
        self.assertEqual(run("convert", shown, "-fill", "white", "-colorize", "100", blank).returncode, 0)
        self.assertGreater(self.differing_pixels(blank, shown), 1000, "the check's window shows no text")
        x, y, width, height = self.origin(check)
        self.click_at(x + width - SHEET_DEFAULT_INSET[0], y + height - SHEET_DEFAULT_INSET[1])
        _, err = request.communicate(timeout=PATIENCE)
        self.wait_until(lambda: check not in self.windows(), "the check's window stayed after Cancel")
        self.assertEqual(self.kinds(), ["camcorder"], "a cancelled check imported something")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertIn("The camcorder refuses tape commands.", err)


if __name__ == "__main__":
    under_xvfb()
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
