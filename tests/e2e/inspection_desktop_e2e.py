#!/usr/bin/env python3
"""The disc inspection windows at the desktop: Disc Information and Compare
chosen from the Recorder menu with the mouse open their windows, and
Command-W closes them again. Runs under its own X server (xvfb-run), in a private
home whose mmcsim.conf names one CD-R recorder, as the desktop tests do.
Usage: inspection_desktop_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR PROBE [unittest args]"""
import sys
import time
import unittest

import gtk_desktop_e2e as desktop
import kavor_e2e as base
from kavor_e2e import PATIENCE
from gtk_desktop_e2e import OnDesktop, measure_menu, menu_resources, python_with_gi, run

DISC_INFORMATION_COMMAND = 25031
COMPARE_COMMAND = 25042


class InspectionMenuTest(OnDesktop):
    def choose(self, window, command):
        """Chooses the item of that command from the menu bar with the mouse."""
        python = python_with_gi()
        if not python:
            self.skipTest("PyGObject is not installed: the menu cannot be measured")
        menus = menu_resources()
        title = next(t for t, items in menus if any(c == command for _, c in items))
        title_place, item_place = measure_menu(python, menus, title, command)
        x, y, _, _ = self.geometry(window)
        title_x, title_y = x + title_place[0], y + title_place[1]
        shown_before = self.shown_windows()
        self.assertEqual(run("xdotool", "mousemove", str(title_x), str(title_y), "click", "1").returncode, 0)
        self.wait_until(lambda: self.shown_windows() > shown_before, "the menu did not open")
        item_x, item_y = title_x + item_place[0], title_y + item_place[1]
        self.assertEqual(run("xdotool", "mousemove", str(item_x), str(item_y), "click", "1").returncode, 0)

    def shown_named(self, name):
        found = run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % name)
        return found.stdout.split()

    def shown_names(self):
        windows = run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split()
        return [run("xdotool", "getwindowname", w).stdout.strip() for w in windows]

    def wait_for(self, done):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if done():
                return True
            time.sleep(0.1)
        return False

    def opens_and_closes(self, command, name):
        window = self.main_window()
        self.choose(window, command)
        if not self.wait_for(lambda: self.shown_named(name)):
            self.fail("choosing %s did not open its window; shown: %s" % (name, self.shown_names()))
        opened = self.shown_named(name)[0]
        self.assertEqual(run("xdotool", "windowfocus", "--sync", opened, "key", "ctrl+w").returncode, 0)
        self.wait_until(lambda: not self.shown_named(name), "%s did not close with Command-W" % name)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def test_disc_information_opens_from_the_menu(self):
        # The window is titled with the kind of disc in the recorder: the
        # emulated recorder holds a blank CD-R.
        self.opens_and_closes(DISC_INFORMATION_COMMAND, "Blank disc")

    def test_compare_opens_from_the_menu(self):
        self.opens_and_closes(COMPARE_COMMAND, "Compare")


if __name__ == "__main__":
    desktop.under_xvfb()
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR, desktop.PROBE = sys.argv[1:7]
    unittest.main(argv=[sys.argv[0]] + sys.argv[7:])
