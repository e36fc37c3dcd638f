#!/usr/bin/env python3
"""The video disc at the desktop, under its own X server: made by a script
while the main window shows it, the window shows it without an error alert
and changes as items are added.
Usage: video_desktop_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e as base  # noqa: E402
from kavor_e2e import PATIENCE  # noqa: E402
from gtk_desktop_e2e import OnDesktop, under_xvfb  # noqa: E402


def ffmpeg(*words):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y"] + list(words), check=True, timeout=PATIENCE)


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


if __name__ == "__main__":
    under_xvfb()
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
