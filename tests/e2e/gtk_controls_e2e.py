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
from gtk_window_e2e import BOTTOM_BAR_HEIGHT, SETTINGS_CANCEL_INSET, SheetClickTest, WindowManaged, run

# The data list's first row (the disc), from the window's top-left corner
# (its menu bar included): a place between its name and its size (a click on
# a name readies its renaming), and the middle of its triangle.
FIRST_ROW = (300, 124)
TRIANGLE_X = 28
ROW_HEIGHT = 19
FILES = 40
# The keyboard focus ring's colour.
RING = (0x6E, 0xA0, 0xE0)
# Tab stops from the recorder settings sheet's Copies field to its Cancel
# button: the three choices after writing, then Cancel; Write is next.
TABS_TO_CANCEL = 4
# The save sheet's Don't Save button, from the sheet's bottom-left corner.
DONT_SAVE_INSET = (62, 31)
# Tab stops from the main window's start to the data pane's New button, in
# the order of their places: the controls of the window's top row from the
# left, then New at the bottom left.
TABS_TO_NEW = 4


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
        self.x("xdotool", *base.pointer_to(x + width // 2, row_y + 5 * ROW_HEIGHT, self.env))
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



class KeyboardFocusTest(WindowManaged):
    """Tab and Shift-Tab move the keyboard focus among a sheet's controls
    (its buttons and radio buttons too) with a ring around the focused one;
    Return presses the focused button and Space presses it too, in a sheet
    and in the main window's panes."""

    click_from_corner = SheetClickTest.click_from_corner

    def ring_near(self, picture, x, y, width, height):
        """How many pixels of the ring's colour lie in the rectangle."""
        found = 0
        for row in range(y, y + height):
            for column in range(x, x + width):
                at = (row * picture.width + column) * 3
                if all(abs(picture.raw[at + i] - RING[i]) <= 8 for i in range(3)):
                    found += 1
        return found

    def cancel_area(self, sheet):
        sx, sy, sw, sh = self.geometry(sheet)
        cx, cy = sx + sw - SETTINGS_CANCEL_INSET[0], sy + sh - SETTINGS_CANCEL_INSET[1]
        return cx - 50, cy - 16, 100, 32

    def test_tab_moves_a_ringed_focus_and_return_or_space_press_the_focused_button(self):
        window, sheet = SheetClickTest.open_recorder_settings(self)
        self.x("xdotool", "windowactivate", "--sync", sheet)
        time.sleep(0.5)
        self.assertEqual(self.ring_near(self.settled(sheet, "opened"), *self.cancel_area(sheet)), 0)
        self.x("xdotool", "key", *(["Tab"] * TABS_TO_CANCEL))
        self.assertGreater(self.ring_near(self.settled(sheet, "on-cancel"), *self.cancel_area(sheet)), 20,
                           "the focused Cancel button wears the ring")
        self.x("xdotool", "key", "shift+Tab")
        self.assertEqual(self.ring_near(self.settled(sheet, "back"), *self.cancel_area(sheet)), 0,
                         "Shift-Tab took the focus and its ring away from Cancel")
        self.x("xdotool", "key", "Tab", "Return")
        self.wait_until(lambda: self.gone(sheet), "Return did not press the focused Cancel button")
        time.sleep(1)
        self.assertFalse(os.path.exists(os.path.join(self.home, "disc.bin")), "Return pressed Cancel, not Write")

        sheet = SheetClickTest.new_sheet_after_burn(self, window)
        self.x("xdotool", "windowactivate", "--sync", sheet)
        time.sleep(0.5)
        self.x("xdotool", "key", *(["Tab"] * (TABS_TO_CANCEL + 1)), "space")
        self.wait_until(lambda: self.gone(sheet), "Space did not press the focused Write button")
        self.wait_until(lambda: os.path.exists(os.path.join(self.home, "disc.bin")), "Write did not start the write")
        SheetClickTest.finish_after_write(self, window)

    def test_space_presses_a_button_of_the_main_windows_panes_reached_with_tab(self):
        self.need("xorriso")
        window = self.start_program()
        self.run_ok("add", self.make_folder())
        self.settled(window, "added")
        self.x("xdotool", "windowactivate", "--sync", window)
        self.x("xdotool", "key", *(["Tab"] * TABS_TO_NEW), "space")
        image = os.path.join(self.home, "out.iso")

        def new_folder_on_disc():
            self.run_ok("save-image", image)
            listing = run("xorriso", "-indev", image, "-find", "/", "-type", "d")
            return "New Folder" in listing.stdout
        self.wait_until(new_folder_on_disc, "Space on the New button made no folder")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


    def ring_box(self, picture, x, y, width, height):
        """The rectangle the ring's pixels cover in the given one (left, top,
        right, bottom), or None."""
        found = [(column, row) for row in range(y, y + height) for column in range(x, x + width)
                 if all(abs(picture.raw[(row * picture.width + column) * 3 + i] - RING[i]) <= 8 for i in range(3))]
        if not found:
            return None
        return (min(p[0] for p in found), min(p[1] for p in found), max(p[0] for p in found),
                max(p[1] for p in found))

    def test_tab_goes_round_the_main_window_row_by_row_from_the_top_left(self):
        window = self.start_program()
        self.run_ok("add", self.make_folder())
        self.settled(window, "added")
        self.x("xdotool", "windowactivate", "--sync", window)
        x, y, width, height = self.geometry(window)
        stops = []
        for step in range(12):
            self.x("xdotool", "key", "Tab")
            stop = self.ring_box(self.settled(window, "tab%d" % step), x, y, width, height)
            self.assertIsNotNone(stop, "Tab left no control ringed")
            if stops and stop == stops[0]:
                break
            stops.append(stop)
        self.assertGreater(len(stops), TABS_TO_NEW, "Tab reaches the top row and the bottom bar's buttons")
        # A stop that begins above the middle of the one before stands on the
        # same row, and so lies to its right; any other lies lower down.
        for before, after in zip(stops, stops[1:]):
            same_row = after[1] < (before[1] + before[3]) / 2
            self.assertTrue(after[0] > before[0] if same_row else after[1] > before[1],
                            "Tab went from %s to %s, against the reading order: %s" % (before, after, stops))
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class NewDocumentTest(WindowManaged):
    """The program keeps one document: New with it open offers the changed
    disc for saving, then starts an empty one in its place; Cancel keeps
    the disc as it was."""

    def shown(self):
        return set(run("xdotool", "search", "--onlyvisible", "--class", "kavor", env=self.env).stdout.split())

    def ask_new(self, window):
        """New from the keyboard; answers the question's window."""
        before = self.shown()
        self.key(window, "ctrl+n")
        return self.wait_until(lambda: next(iter(self.shown() - before), None), "New asked nothing")

    def test_new_asks_to_save_the_disc_and_then_starts_an_empty_one(self):
        window = self.start_program()
        self.run_ok("add", self.make_folder())
        self.settled(window, "added")
        image = os.path.join(self.home, "out.iso")
        sheet = self.ask_new(window)
        self.key(sheet, "Escape")
        self.wait_until(lambda: self.gone(sheet), "Escape did not cancel the question")
        self.run_ok("save-image", image)
        sheet = self.ask_new(window)
        sx, sy, sw, sh = self.geometry(sheet)
        self.click(sx + DONT_SAVE_INSET[0], sy + sh - DONT_SAVE_INSET[1])
        self.wait_until(lambda: self.gone(sheet), "Don't Save did not close the question")

        def empty():
            done = self.kavorctl("save-image", os.path.join(self.home, "empty.iso"))
            return done.returncode != 0 and "nothing to write" in done.stderr
        self.wait_until(empty, "New did not start an empty disc")
        self.assertTrue(self.find_window("Kavor|Untitled|Data"), "the new document shows its window")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
