#!/usr/bin/env python3
"""The main window's controls handled with the mouse and the keyboard under a
window manager: the data list's rows, triangles and wheel, and keyboard focus
moved with Tab among the controls of a sheet. Each case has its own X server
with openbox on it (the window tests' set-up); what happened is read from the
program's state (kavorctl), the clipboard (xclip) and pictures of the screen.
Usage: gtk_controls_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import re
import subprocess
import sys
import time
import unittest
import urllib.parse

import kavor_e2e as base
from kavor_e2e import PATIENCE
from gtk_window_e2e import BOTTOM_BAR_HEIGHT, WindowManaged, run

# The data list's first row (the disc), from the window's top-left corner
# (its menu bar included): a place between its name and its size (a click on
# a name readies its renaming), and the middle of its triangle.
FIRST_ROW = (300, 124)
TRIANGLE_X = 28
ROW_HEIGHT = 19
FILES = 40


class DataListMouseTest(WindowManaged):
    """A click selects the row under it (Copy then puts that row's file on
    the clipboard), the triangle opens the folder, the wheel scrolls the
    rows, and the list's last row stands above the bottom bar."""

    def clipboard_uris(self):
        done = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "text/uri-list"], env=self.env,
                              capture_output=True, timeout=PATIENCE)
        return done.stdout.decode() if done.returncode == 0 else ""

    def copied(self, window, x, y):
        """Clicks at the point, copies, and answers the file copied."""
        self.click(x, y)
        before = self.clipboard_uris()
        self.x("xdotool", "key", "ctrl+c")
        uri = self.wait_until(lambda: self.clipboard_uris() != before and self.clipboard_uris(),
                              "Copy put no file on the clipboard")
        return urllib.parse.unquote(uri.strip()[len("file://"):])

    def test_a_click_selects_a_row_the_triangle_opens_its_folder_and_the_wheel_scrolls(self):
        self.need("xclip")
        folder = os.path.join(self.home, "Files")
        os.makedirs(folder)
        for n in range(1, FILES + 1):
            with open(os.path.join(folder, "f%02d.txt" % n), "w") as f:
                f.write("%d\n" % n)
        window = self.start_program()
        self.run_ok("add", folder)
        self.settled(window, "added")
        x, y, width, height = self.geometry(window)
        row_y = y + FIRST_ROW[1]
        self.assertEqual(self.copied(window, x + FIRST_ROW[0], row_y).rstrip("/"), folder, "a click on the disc's row selects it")
        # The triangle opens the folder: its second file is the third row.
        self.click(x + TRIANGLE_X, row_y)
        time.sleep(0.5)
        self.assertEqual(self.copied(window, x + FIRST_ROW[0], row_y + 2 * ROW_HEIGHT),
                         os.path.join(folder, "f02.txt"), "a click on a file's row selects it")
        # The wheel scrolls: the top row is now a file further down.
        self.x("xdotool", "mousemove", "--sync", str(x + width // 2), str(row_y + 5 * ROW_HEIGHT))
        for _ in range(3):
            self.x("xdotool", "click", "5")
        time.sleep(0.5)
        top = self.copied(window, x + FIRST_ROW[0], row_y)
        shown = re.fullmatch(r".*/f(\d\d)\.txt", top)
        self.assertIsNotNone(shown, "the top row after the wheel is a file: %s" % top)
        self.assertGreater(int(shown.group(1)), 5, "the wheel scrolled the rows")
        # Scrolled to its end, the list's last row lies above the bottom bar,
        # where a click reaches it.
        for _ in range(30):
            self.x("xdotool", "click", "5")
        time.sleep(0.5)
        last = self.copied(window, x + FIRST_ROW[0], y + height - BOTTOM_BAR_HEIGHT - 4)
        self.assertEqual(last, os.path.join(folder, "f%02d.txt" % FILES), "the last row shows above the bottom bar")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
