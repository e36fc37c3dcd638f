#!/usr/bin/env python3
"""The main window on a desktop, handled from the keyboard and through what
stands in front of it: quits while a sheet is up, pop-up menus, the file
chooser, focus and keys. Each case has its own X server with openbox on it
(the window tests' set-up); what happened is read from the program's state
(kavorctl), its exit status, its stderr and pictures of the screen.
Usage: gtk_input_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import shutil
import signal
import sys
import time
import unittest

import kavor_e2e as base
from gtk_window_e2e import AUDIO_TAB, SCREEN, SheetClickTest, WindowManaged, run

# The menu bar's height above the window's content: the Audio tab's centre
# lies 30 pixels into the content.
MENU_BAR = AUDIO_TAB[1] - 30
# The recorder pop-up's button (the triangle beside the recorder's name),
# from the window's top-right corner of its content.
RECORDER_POPUP_INSET = (22, 44)
# The Data tab's Add button, from the window's bottom-left corner.
ADD_BUTTON_INSET = (96, 38)
# The audio disc's Add button, from the window's bottom-left corner: the first
# of the bottom bar, left of the player's buttons.
AUDIO_ADD_BUTTON_INSET = (36, 38)
# What GLib and GTK print when a widget is used after it is gone.
GTK_COMPLAINTS = ("CRITICAL", "invalid (NULL) class pointer", "invalid unclassed pointer")


class QuitDuringSheetTest(WindowManaged):
    """A sheet that waits for the user does not keep the program from
    ending: a script's quit and SIGTERM end the sheet as cancelled and the
    program with exit status 0, writing nothing."""

    def test_a_script_quit_and_sigterm_end_the_program_while_the_settings_sheet_is_up(self):
        for how in ("quit", "sigterm"):
            with self.subTest(how=how):
                shutil.rmtree(os.path.join(self.home, "DIR"), ignore_errors=True)
                SheetClickTest.open_recorder_settings(self)
                if how == "quit":
                    self.run_ok("quit", "--saving", "no")
                else:
                    self.program.send_signal(signal.SIGTERM)
                code, err = self.ended()
                self.assertEqual(code, 0, err)
                self.assertFalse(os.path.exists(os.path.join(self.home, "disc.bin")), "the cancelled sheet wrote")


class PopUpMenuTest(WindowManaged):
    """The triangle beside the recorder's name pops a real menu up: Escape
    closes it choosing nothing, its Scan item finds the recorder a start
    without a search left out, and a script's quit or SIGTERM ends the
    program while the menu is up."""

    def on_screen(self):
        ids = run("xdotool", "search", "--onlyvisible", "--class", "kavor", env=self.env).stdout.split()
        return {w for w in ids if min(self.geometry(w)[:2]) >= 0 and min(self.geometry(w)[2:]) > 1}

    def pop_up(self, window):
        before = self.on_screen()
        x, y, width, _ = self.geometry(window)
        self.click(x + width - RECORDER_POPUP_INSET[0], y + MENU_BAR + RECORDER_POPUP_INSET[1])
        return self.wait_until(lambda: next(iter(self.on_screen() - before), None), "no pop-up menu showed")

    def media_info(self):
        return self.run_ok("get", "media-info").strip()

    def test_the_recorder_pop_up_shows_its_items_and_scan_finds_the_recorder(self):
        self.start("--no-scan")
        window = self.find_window("Kavor|Untitled|Data")
        self.assertEqual(self.media_info(), "-2", "a start without the search has no recorder")
        self.settled(window, "started")
        menu = self.pop_up(window)
        self.x("xdotool", "key", "Escape")
        self.wait_until(lambda: self.gone(menu), "Escape did not close the pop-up menu")
        self.assertEqual(self.media_info(), "-2", "a closed menu chose nothing")
        self.pop_up(window)
        # The last item is Scan.
        self.x("xdotool", "key", "Up", "Return")
        self.wait_until(lambda: self.media_info() != "-2", "Scan found no recorder")
        self.pop_up(window)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        # SIGTERM ends the program while the menu is up, as it does
        # elsewhere.
        self.start("--no-scan")
        window = self.find_window("Kavor|Untitled|Data")
        self.settled(window, "again")
        self.pop_up(window)
        self.program.send_signal(signal.SIGTERM)
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class FileChooserTest(WindowManaged):
    """The chooser of the Data tab's Add: named, of a size within the
    screen, closed with Escape or with the window manager's close without
    GTK's complaints of a widget destroyed twice, and ended by a script's
    quit."""

    def on_screen(self):
        return PopUpMenuTest.on_screen(self)

    def open_chooser(self, window):
        before = self.on_screen()
        x, y, _, height = self.geometry(window)
        self.click(x + ADD_BUTTON_INSET[0], y + height - ADD_BUTTON_INSET[1])
        return self.wait_until(lambda: next(iter(self.on_screen() - before), None), "no file chooser showed")

    def test_the_chooser_has_a_title_a_size_within_the_screen_and_closes_cleanly(self):
        window = self.start_program()
        self.settled(window, "started")
        screen_width, screen_height = (int(n) for n in SCREEN.split("x")[:2])
        for close in ("Escape", "alt+F4"):
            with self.subTest(close=close):
                chooser = self.open_chooser(window)
                self.assertTrue(run("xdotool", "getwindowname", chooser, env=self.env).stdout.strip(),
                                "the chooser has a title")
                _, _, width, height = self.geometry(chooser)
                self.assertLessEqual(width, screen_width * 3 // 4)
                self.assertLessEqual(height, screen_height * 3 // 4)
                self.key(chooser, close)
                self.wait_until(lambda: self.gone(chooser), "%s did not close the chooser" % close)
        self.assertEqual(self.run_ok("get", "busy").strip(), "false")
        # A script's quit while the chooser is up ends the chooser and the
        # program.
        self.open_chooser(window)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        for complaint in GTK_COMPLAINTS:
            self.assertNotIn(complaint, err)

    def test_the_audio_discs_add_button_is_not_covered_by_the_player(self):
        window = self.start_program()
        self.run_ok("make", "audio")
        self.settled(window, "audio")
        before = self.on_screen()
        x, y, _, height = self.geometry(window)
        self.click(x + AUDIO_ADD_BUTTON_INSET[0], y + height - AUDIO_ADD_BUTTON_INSET[1])
        chooser = self.wait_until(lambda: next(iter(self.on_screen() - before), None),
                                  "a click on the audio disc's Add showed no file chooser")
        self.key(chooser, "Escape")
        self.wait_until(lambda: self.gone(chooser), "Escape did not close the chooser")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class MenuKeyTest(WindowManaged):
    """Alt and a menu title's first letter open that menu of the window's
    menu bar; Escape closes it, choosing nothing."""

    def test_alt_and_a_letter_open_the_menu_of_that_title(self):
        window = self.start_program()
        self.settled(window, "started")
        for letter in ("f", "e"):
            with self.subTest(letter=letter):
                before = PopUpMenuTest.on_screen(self)
                self.key(window, "alt+" + letter)
                menu = self.wait_until(lambda: next(iter(PopUpMenuTest.on_screen(self) - before), None),
                                       "Alt+%s opened no menu" % letter)
                self.x("xdotool", "key", "Escape")
                self.wait_until(lambda: self.gone(menu), "Escape did not close the menu")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class CreditsTest(WindowManaged):
    """About chosen with Alt held shows the credits instead of the about
    box; a click in them ends them. Without Alt, About shows the about box."""

    def choose_about(self, window, alt):
        before = PopUpMenuTest.on_screen(self)
        self.key(window, "alt+k")
        menu = self.wait_until(lambda: next(iter(PopUpMenuTest.on_screen(self) - before), None),
                               "Alt+K opened no menu")
        x, y, _, _ = self.geometry(menu)
        # About is the menu's first item.
        self.x("xdotool", *base.pointer_to(x + 40, y + 14, self.env))
        if alt:
            self.x("xdotool", "keydown", "alt")
        self.x("xdotool", "click", "1")
        if alt:
            self.x("xdotool", "keyup", "alt")

    def test_about_with_alt_shows_the_credits_and_a_click_ends_them(self):
        window = self.start_program()
        self.settled(window, "started")
        self.choose_about(window, alt=True)
        credits = self.wait_until(lambda: self.windows_named("^Credits$"), "Alt-About showed no credits")[0]
        self.assertEqual(self.windows_named("^About Kavor$"), [])
        x, y, width, height = self.geometry(credits)
        self.click(x + width // 2, y + height // 2)
        self.wait_until(lambda: self.gone(credits), "a click did not end the credits")

        self.choose_about(window, alt=False)
        self.wait_until(lambda: self.windows_named("^About Kavor$"), "About showed no about box")
        self.assertEqual(self.windows_named("^Credits$"), [])
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
