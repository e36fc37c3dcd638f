#!/usr/bin/env python3
"""Sheets over the Preferences window on a desktop with a window manager: the
keys typed while a sheet is up are the sheet's (Return presses its default
button, Escape its Cancel), and the window underneath has them back once the
sheet is gone. The program runs in a private D-Bus session with an unlocked
keyring of its own, where the Set Password sheet stores the password; what
happened is read from the windows shown (xdotool) and from that keyring
(secret-tool).
Usage: gtk_sheets_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import plistlib
import socket
import sys
import time
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateKeyring
from gtk_window_e2e import BUNDLE_ID, WindowManaged, run

# The Preferences window's Sharing tab and its Set Password… button, from the
# window's top-left corner.
SHARING_TAB = (342, 22)
SET_PASSWORD = (122, 178)
PASSWORD = "green-42"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class SheetOverPreferencesTest(PrivateKeyring, WindowManaged):
    def setUp(self):
        super().setUp()
        self.need(*self.KEYRING_TOOLS)
        with open(os.path.join(self.config, "Kavor", BUNDLE_ID + ".plist"), "wb") as f:
            plistlib.dump({"last setup assistant run version": 0xFFFFFFFF, "KavorAnywhere port": free_port(),
                           "sizzlevoire enabled": True, "sizzlevoire requires password": True}, f)
        self.bus_file = os.path.join(self.home, "bus")

    def start(self, *options):
        """The program in its keyring's session, whose address is left in a
        file for secret-tool."""
        self.start_in_keyring(before='printf %s "$DBUS_SESSION_BUS_ADDRESS" > "$KAVOR_TEST_BUS" && ',
                              env={"KAVOR_TEST_BUS": self.bus_file})

    def stored_password(self):
        with open(self.bus_file) as f:
            env = dict(self.env, DBUS_SESSION_BUS_ADDRESS=f.read())
        return run("secret-tool", "lookup", "service", "KavorAnywhere", "account", "recording password",
                   env=env).stdout

    def open_set_password(self, prefs):
        x, y, _, _ = self.geometry(prefs)
        self.click(x + SET_PASSWORD[0], y + SET_PASSWORD[1])
        return self.new_sheet(prefs)

    def test_return_and_escape_answer_the_sheet_and_the_preferences_then_take_the_keys_back(self):
        window = self.start_program()
        self.key(window, "ctrl+comma")
        prefs = self.find_window("Preferences")
        x, y, _, _ = self.geometry(prefs)
        self.click(x + SHARING_TAB[0], y + SHARING_TAB[1])
        time.sleep(0.5)

        sheet = self.open_set_password(prefs)
        self.x("xdotool", "type", PASSWORD)
        self.x("xdotool", "key", "Tab")
        self.x("xdotool", "type", PASSWORD)
        self.x("xdotool", "key", "Return")
        self.wait_until(lambda: self.gone(sheet), "Return did not press the sheet's OK button")
        self.assertFalse(self.gone(prefs), "Return reached the Preferences window behind the sheet")
        self.assertEqual(self.wait_until(self.stored_password, "OK stored no password"), PASSWORD)

        sheet = self.open_set_password(prefs)
        self.x("xdotool", "type", "not kept")
        self.x("xdotool", "key", "Escape")
        self.wait_until(lambda: self.gone(sheet), "Escape did not cancel the sheet")
        self.assertFalse(self.gone(prefs), "Escape reached the Preferences window behind the sheet")
        self.assertEqual(self.stored_password(), PASSWORD, "Cancel kept the stored password")

        # The window underneath has the keys again: Close (Ctrl+W) closes it.
        self.x("xdotool", "key", "ctrl+w")
        self.wait_until(lambda: self.gone(prefs), "the Preferences window did not take the keys back")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
