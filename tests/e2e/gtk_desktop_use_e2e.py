#!/usr/bin/env python3
"""The program in use on a desktop with a window manager: each case starts its
own X server (Xvfb) with openbox, as the window tests do, and handles the
program as a person would (clicks, keys, the clipboard, moving and
minimizing its window). What happened is read from outside: kavorctl, the
clipboard through xclip, the window manager's properties through xprop and
xwininfo, the processes' CPU time in /proc, the program's preferences file.
Usage: gtk_desktop_use_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import plistlib
import sys
import time
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE
from gtk_window_e2e import BUNDLE_ID, BURN_BUTTON_INSET, SETTINGS_CANCEL_INSET, WindowManaged, run

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
IDLE_SECONDS = 3
# The capacity gauge, from the main window's bottom-right corner.
GAUGE_INSET = (100, 30)
# The Play button of the audio disc, from the main window's left and bottom
# edges.
PLAY_BUTTON_INSET = (234, 35)
# The main window's menu bar, at least this high, above its content.
MENU_BAR_HEIGHT = 20


def cpu_seconds(pid):
    """The process's user and system CPU time so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND


def wake_ups(pid):
    """How often the process has gone to sleep and been woken."""
    with open("/proc/%d/status" % pid) as f:
        return next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches"))


class IdleTest(WindowManaged):
    def test_an_idle_program_draws_nothing_and_leaves_the_display_asleep(self):
        window = self.start_program()
        self.run_ok("add", self.make_folder())
        self.settled(window, "settled")
        server = self.display.server.pid
        program = self.program.pid
        before = (cpu_seconds(program), cpu_seconds(server), wake_ups(server))
        time.sleep(IDLE_SECONDS)
        after = (cpu_seconds(program), cpu_seconds(server), wake_ups(server))
        # Bounds on work done, generous for a loaded machine: an idle program
        # sends the display nothing, so the display sleeps all the while.
        self.assertLess(after[0] - before[0], 0.15, "the program's CPU time while idle")
        self.assertLess(after[1] - before[1], 0.05, "the X server's CPU time while the program is idle")
        self.assertLess(after[2] - before[2], 10, "the X server was woken while the program was idle")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class MovedWindowTest(WindowManaged):
    """The window's place on the desktop is the program's: after a move its
    sheets come out on it, below its menu bar, and the place it quits at is
    the one kept for the next start."""

    def kept_place(self):
        with open(os.path.join(self.config, "Kavor", BUNDLE_ID + ".plist"), "rb") as f:
            top, left = (int(word) for word in plistlib.load(f)["main window position"].split())
        return left, top

    def test_a_moved_window_takes_its_sheet_along_and_keeps_its_new_place(self):
        window = self.start_program()
        self.run_ok("add", self.make_folder())
        self.x("xdotool", "windowmove", "--sync", window, "480", "230")
        self.wait_until(lambda: self.geometry(window)[:2] != (0, 0) and abs(self.geometry(window)[0] - 480) < 40,
                        "the window did not move")
        x, y, width, height = self.geometry(window)
        self.click(x + width - BURN_BUTTON_INSET[0], y + height - BURN_BUTTON_INSET[1])
        sheet = self.new_sheet(window)
        sx, sy, sw, sh = self.geometry(sheet)
        self.assertTrue(x <= sx and sx + sw <= x + width, "the sheet lies within the window's width")
        self.assertGreaterEqual(sy, y + MENU_BAR_HEIGHT, "the sheet hangs below the window's menu bar")
        self.assertLess(sy, y + height // 3, "the sheet hangs from the window's top")
        self.click(sx + sw - SETTINGS_CANCEL_INSET[0], sy + sh - SETTINGS_CANCEL_INSET[1])
        self.wait_until(lambda: self.gone(sheet), "Cancel did not close the sheet")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        left, top = self.kept_place()
        self.assertLessEqual(abs(left - x), 2, "the kept place is where the window was moved to")
        self.assertLessEqual(abs(top - (y + MENU_BAR_HEIGHT)), MENU_BAR_HEIGHT,
                             "the kept place is where the window was moved to")


class TooltipTest(WindowManaged):
    """The views without a label of their own tell what they are when the
    mouse rests on them: a tooltip window shows beside the view."""

    def tooltips(self):
        ids = run("xdotool", "search", "--onlyvisible", "--class", "kavor", env=self.env).stdout.split()
        return [w for w in ids if "TOOLTIP" in run("xprop", "-id", w, "_NET_WM_WINDOW_TYPE", env=self.env).stdout]

    def rest_on(self, x, y):
        # The tooltip follows the mouse's rest after a move onto the view.
        self.x("xdotool", *base.pointer_to(5, 5, self.env))
        self.x("xdotool", *base.pointer_to(x - 2, y - 2, self.env))
        self.x("xdotool", *base.pointer_to(x, y, self.env))

    def test_the_burn_button_and_the_gauge_show_tooltips_and_the_empty_list_none(self):
        window = self.start_program()
        x, y, width, height = self.geometry(window)
        for name, inset in (("burn button", BURN_BUTTON_INSET), ("gauge", GAUGE_INSET)):
            with self.subTest(view=name):
                at = (x + width - inset[0], y + height - inset[1])
                self.rest_on(*at)
                tip = self.wait_until(self.tooltips, "no tooltip showed on the %s" % name)[0]
                tx, ty, tw, th = self.geometry(tip)
                self.assertLess(abs(tx + tw // 2 - at[0]), 150, "the tooltip stands by the %s" % name)
                self.assertLess(abs(ty - at[1]), 100, "the tooltip stands by the %s" % name)
        self.rest_on(x + width // 2, y + height // 2)
        self.wait_until(lambda: not self.tooltips(), "the tooltip stayed when the mouse left its view")
        time.sleep(2)
        self.assertEqual(self.tooltips(), [], "the empty list shows no tooltip")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class SilentPlayTest(WindowManaged):
    def test_play_without_a_sound_server_says_so_in_an_alert(self):
        self.need("sox")
        sound = os.path.join(self.home, "tone.aiff")
        made = run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", sound, "synth", "2", "sine", "440")
        self.assertEqual(made.returncode, 0, made.stderr)
        # A server nobody runs: the program finds no sound output.
        self.env["PULSE_SERVER"] = "unix:" + os.path.join(self.home, "no-sound-server")
        window = self.start_program()
        self.run_ok("make", "audio")
        self.run_ok("add", "--audio", sound)
        self.wait_until(lambda: self.run_ok("get", "audio-track-count").strip() == "1", "the track was not added")
        shown = set(run("xdotool", "search", "--onlyvisible", "--class", "kavor", env=self.env).stdout.split())
        x, y, width, height = self.geometry(window)
        self.click(x + PLAY_BUTTON_INSET[0], y + height - PLAY_BUTTON_INSET[1])
        alert = self.wait_until(lambda: next(iter(set(run("xdotool", "search", "--onlyvisible", "--class", "kavor",
                                                           env=self.env).stdout.split()) - shown), None),
                                "Play showed no alert")
        self.key(alert, "Return")
        self.wait_until(lambda: self.gone(alert), "the alert did not close")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertIn("no sound server answers", err)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
