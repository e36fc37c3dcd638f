#!/usr/bin/env python3
"""Text in the main window at the desktop: the field that renames a data
list's row shows the whole of its name, and the Copy tab's drive pop-up names
the emulated recorder. Each case has its own X server with openbox on it (the
window tests' set-up); what shows is read from pictures of the screen.
Usage: gtk_text_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import sys
import time
import unittest

import kavor_e2e as base
from gtk_window_e2e import WindowManaged

# From the window's top-left corner (its menu bar included): the data list's
# first row and the start of its name (a click there readies the renaming),
# the Copy tab, and the inside of the Copy tab's drive pop-up box.
FIRST_ROW_Y = 124
NAME_X = 69
COPY_TAB = (408, 57)
DRIVE_BOX = (215, 124, 185, 14)
ROW_HEIGHT = 19
# The audio list's caption band (Pause, Title, Time), from the window's top.
AUDIO_BAND = (114, 16)
# The middle of the first row's disclosure triangle, from the window's left.
TRIANGLE_X = 28
# The size column: this wide, ending this far in from the window's right edge.
SIZE_COLUMN = (40, 20)
# The focus ring's colour around the rename field.
RING = (0x6E, 0xA0, 0xE0)


def dark(picture, x, y):
    at = (y * picture.width + x) * 3
    return all(picture.raw[at + i] < 110 for i in range(3))


def ringed(picture, x, y):
    at = (y * picture.width + x) * 3
    return all(abs(picture.raw[at + i] - RING[i]) <= 8 for i in range(3))


class MainWindowTextTest(WindowManaged):
    def inked_rows(self, picture, left, top, width, height):
        """The rows of the rectangle that hold any dark pixel (letters)."""
        return [y for y in range(top, top + height) if any(dark(picture, x, y) for x in range(left, left + width))]

    def test_the_rename_field_shows_its_whole_name(self):
        window = self.start_program()
        self.run_ok("add", self.make_folder())
        x, y, _, _ = self.geometry(window)
        row = y + FIRST_ROW_Y
        before = self.settled(window, "named")
        letters = self.inked_rows(before, x + NAME_X, row - 10, 30, 20)
        self.assertGreater(len(letters), 6, "the row shows its name")
        self.click(x + NAME_X + 4, row)
        time.sleep(1.5)
        opened = self.settled(window, "renaming")
        ring = [(px, py) for py in range(row - 20, row + 20) for px in range(x + NAME_X - 20, x + NAME_X + 80)
                if ringed(opened, px, py)]
        self.assertTrue(ring, "the rename field opened with its focus ring")
        top, bottom = min(p[1] for p in ring), max(p[1] for p in ring)
        left, right = min(p[0] for p in ring), max(p[0] for p in ring)
        # Inside the ring (3 pixels) and the field's frame (1) there is room
        # for the name's letters, and they keep all their rows (the
        # insertion point may add one).
        height = bottom - top - 7
        self.assertGreaterEqual(height, letters[-1] - letters[0] + 1, "the field is lower than its letters")
        inside = self.inked_rows(opened, left + 4, top + 4, right - left - 7, height)
        self.assertGreaterEqual(len(inside), len(letters), "the field clips the name's letters")
        self.key(window, "Escape")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def add_files(self, window, *names):
        """Files of one size in a folder, which is added to the disc and
        opened: they are the list's second row on, in the order given."""
        folder = os.path.join(self.home, "Files")
        os.makedirs(folder)
        for name in names:
            with open(os.path.join(folder, name), "w") as f:
                f.write("x" * 5000)
        self.run_ok("add", folder)
        self.settled(window, "added")
        x, y, _, _ = self.geometry(window)
        self.click(x + TRIANGLE_X, y + FIRST_ROW_Y)

    def test_capitals_keep_their_accents(self):
        window = self.start_program()
        self.add_files(window, "AOU.txt", "\u00c4\u00d6\u00dc.txt")
        x, y, _, _ = self.geometry(window)
        picture = self.settled(window, "accents")
        plain, accented = (self.inked_rows(picture, x + NAME_X, y + FIRST_ROW_Y + n * ROW_HEIGHT - 9, 50,
                                           ROW_HEIGHT - 1) for n in (1, 2))
        self.assertTrue(plain, "the row shows its name")
        self.assertGreater(len(accented), len(plain), "the accents above the capitals show")
        self.assertLess(accented[0], plain[0] + ROW_HEIGHT, "the accents stand above the letters")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def test_a_long_name_stops_before_the_size_column(self):
        window = self.start_program()
        self.add_files(window, "a.txt", "b " + "a rather long name of a file " * 4 + ".txt")
        x, y, width, _ = self.geometry(window)
        picture = self.settled(window, "long")
        left = x + width - SIZE_COLUMN[0] - SIZE_COLUMN[1]
        short, long = (picture.crop(left, y + FIRST_ROW_Y + n * ROW_HEIGHT - 8, SIZE_COLUMN[0], ROW_HEIGHT - 3)
                       for n in (1, 2))
        self.assertTrue(self.inked_rows(picture, left, y + FIRST_ROW_Y + ROW_HEIGHT - 8, SIZE_COLUMN[0], ROW_HEIGHT - 3),
                        "the short name's row shows its size")
        self.assertEqual(long, short, "the long name's row shows its size, and only its size, in the column")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def test_the_audio_lists_captions_stand_on_a_light_band(self):
        window = self.start_program()
        self.run_ok("make", "audio")
        x, y, width, _ = self.geometry(window)
        picture = self.settled(window, "audio")
        top, height = AUDIO_BAND
        pixels = [(px, py) for py in range(y + top, y + top + height) for px in range(x + 20, x + width - 40)]
        inked = sum(1 for px, py in pixels if dark(picture, px, py))
        self.assertGreater(inked, 0, "the band shows its captions")
        self.assertLess(inked, len(pixels) // 5, "the band is light, its captions dark")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def test_the_copy_tabs_drive_pop_up_names_the_emulated_recorder(self):
        window = self.start_program()
        x, y, _, _ = self.geometry(window)
        self.click(x + COPY_TAB[0], y + COPY_TAB[1])
        time.sleep(1)
        picture = self.settled(window, "copy")
        left, top, width, height = DRIVE_BOX
        letters = self.inked_rows(picture, x + left, y + top, width, height)
        self.assertGreater(len(letters), 5, "the drive pop-up shows the recorder's name")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
