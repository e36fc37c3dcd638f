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
from gtk_window_e2e import SheetClickTest, WindowManaged, run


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


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
