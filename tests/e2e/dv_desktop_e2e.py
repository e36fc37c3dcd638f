#!/usr/bin/env python3
"""A simulated camcorder (dvsim.conf) at the desktop, under its own X server
with openbox: the Video tab's table shows the camcorder's row with its idle
picture and transport buttons; a click on Play starts the tape, whose frames
then show in the row's picture, and a click on Stop stops it where it is:
an import without rewinding then takes only the rest of the tape.
Usage: dv_desktop_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e as base  # noqa: E402
from kavor_e2e import PATIENCE  # noqa: E402
from gtk_desktop_e2e import OnDesktop, under_xvfb  # noqa: E402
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
CONTENT_HEIGHT = 500
TAPE_FRAMES = 600


class CamcorderRowTest(OnDesktop):
    def setUp(self):
        super().setUp()
        self.need("openbox", "xwininfo", "ffmpeg", "ffprobe", "compare")
        start_openbox(self)
        tape = os.path.join(self.home, "tape.dv")
        make_clip(tape, NTSC, TAPE_FRAMES, 1)
        with open(os.path.join(self.config, "Kavor", "dvsim.conf"), "w") as f:
            f.write("[camcorder]\ntape = %s\nvendor = Acme\nproduct = DV-7\n" % tape)

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.communicate()
        super().tearDown()

    def place(self, window):
        """The content's top left on the screen (xwininfo's place: xdotool's
        is off by the frame under openbox), below the desktop's menu bar."""
        shown = run("xwininfo", "-id", window).stdout
        value = lambda name: int(shown.split(name + ":")[1].split()[0])
        menu_bar = value("Height") - CONTENT_HEIGHT
        return value("Absolute upper-left X"), value("Absolute upper-left Y") + menu_bar + TABLE_TOP

    def picture(self, window, name):
        x, y = self.place(window)
        return self.snapshot("root", name, "%dx%d+%d+%d" % (PICTURE[2], PICTURE[3], x + PICTURE[0], y + PICTURE[1]))

    def click(self, window, spot):
        x, y = self.place(window)
        self.assertEqual(run("xdotool", "mousemove", str(x + spot[0]), str(y + spot[1]), "click", "1").returncode, 0)

    def kinds(self):
        return [a["kind"] for a in parse_assets(self.run_ok("get", "assets"))]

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


if __name__ == "__main__":
    under_xvfb()
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
