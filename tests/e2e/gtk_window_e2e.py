#!/usr/bin/env python3
"""The main window on a desktop with a window manager, handled as a person
handles it: each case starts its own X server (Xvfb) with openbox on it, runs
the program in a private home whose mmcsim.conf names one CD-R recorder, and
drives it with xdotool (resizing, clicks in sheets, keys, a drop, minimizing).
What happened is read from the program's state (kavorctl), its exit status
and pictures of the screen: where the bottom bar and the list's rows are, not
how they look.
Usage: gtk_window_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import plistlib
import select
import shutil
import signal
import subprocess
import sys
import time
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers

SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_lsan.supp")
BUNDLE_ID = "com.kavor.Kavor"
SCREEN = "1280x800x24"
# The window manager's frame around a window's content: title bar above.
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "import", "convert")
# The program's burn button and gauge stand in a bar this high at the
# window's bottom; the bar's line above them is its top.
BOTTOM_BAR_HEIGHT = 60
CORNER_WIDTH = 120


def run(*words, **options):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE, **options)


class OwnDisplay:
    """An X server of its own, on the first free display it finds, with
    openbox managing its windows."""

    def __init__(self, env):
        self.env = env
        reading, writing = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(writing), "-screen", "0", SCREEN, "-nolisten", "tcp"],
                                       pass_fds=[writing], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writing)
        number = b""
        deadline = time.monotonic() + PATIENCE
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([reading], [], [], 1)
            if ready:
                chunk = os.read(reading, 16)
                if not chunk:
                    break
                number += chunk
        os.close(reading)
        if not number.strip():
            self.close()
            raise AssertionError("Xvfb gave no display number")
        env["DISPLAY"] = ":" + number.decode().strip()
        self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        while time.monotonic() < deadline:
            if "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=env).stdout:
                return
            time.sleep(0.1)
        self.close()
        raise AssertionError("openbox did not start")

    def close(self):
        for process in (getattr(self, "manager", None), self.server):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=PATIENCE)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


class WindowManaged(ScriptHelpers, PrivateHome):
    def setUp(self):
        super().setUp()
        self.need(*TOOLS)
        self.env["NO_AT_BRIDGE"] = "1"
        options = [self.env["LSAN_OPTIONS"]] if self.env.get("LSAN_OPTIONS") else []
        self.env["LSAN_OPTIONS"] = ":".join(options + ["suppressions=" + SUPPRESSIONS])
        self.display = OwnDisplay(self.env)
        self.addCleanup(self.display.close)
        folder = os.path.join(self.config, "Kavor")
        os.makedirs(folder)
        self.settings = os.path.join(folder, "mmcsim.conf")
        with open(self.settings, "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\n" % os.path.join(self.home, "disc.bin"))
        with open(os.path.join(folder, BUNDLE_ID + ".plist"), "wb") as f:
            plistlib.dump({"last setup assistant run version": 0xFFFFFFFF}, f)

    # --- The desktop

    def x(self, *words):
        done = run(*words, env=self.env)
        self.assertEqual(done.returncode, 0, "%s: %s" % (" ".join(words), done.stderr))
        return done.stdout

    def wait_until(self, done, what):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            value = done()
            if value:
                return value
            time.sleep(0.1)
        self.fail(what)

    def windows_named(self, name):
        found = run("xdotool", "search", "--onlyvisible", "--name", name, env=self.env)
        return found.stdout.split()

    def find_window(self, name):
        """The largest shown window of that name: the main window rather
        than a drawer beside it."""
        ids = self.wait_until(lambda: self.windows_named(name), "no window named %r showed" % name)
        return max(ids, key=lambda window: self.geometry(window)[2] * self.geometry(window)[3])

    def geometry(self, window):
        """The content's place on the screen and size."""
        shown = run("xdotool", "getwindowgeometry", "--shell", window, env=self.env)
        values = dict(line.split("=") for line in shown.stdout.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, x, y):
        self.x("xdotool", "mousemove", "--sync", str(x), str(y))
        self.x("xdotool", "click", "1")

    def key(self, window, key):
        self.x("xdotool", "windowactivate", "--sync", window)
        self.x("xdotool", "key", "--clearmodifiers", key)

    def screen(self, name):
        """The whole screen as a text listing of its pixels' colours, read
        through ImageMagick: rows of (r, g, b)."""
        path = os.path.join(self.home, name + ".png")
        self.x("import", "-window", "root", path)
        return Picture(path)

    def settled(self, window, name):
        """A picture of the screen once two in a row agree."""
        previous = self.screen(name)
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            time.sleep(0.3)
            current = self.screen(name)
            if current == previous:
                return current
            previous = current
        self.fail("the screen never settled")

    def client_list(self):
        return self.x("xprop", "-root", "_NET_CLIENT_LIST")

    def iconic(self, window):
        return "Iconic" in run("xprop", "-id", window, "WM_STATE", env=self.env).stdout

    # --- The program

    def start_program(self):
        self.start()
        return self.find_window("Kavor|Untitled|Data")


class WindowSizeTest(WindowManaged):
    def corners(self, window, name):
        """The bottom bar's left end and the bottom-right corner of the
        window's content, as pixels: they stay the same, wherever the
        window's edges are, when the panes follow the edges."""
        x, y, width, height = self.geometry(window)
        picture = self.settled(window, name)
        return (picture.crop(x, y + height - BOTTOM_BAR_HEIGHT, CORNER_WIDTH, BOTTOM_BAR_HEIGHT),
                picture.crop(x + width - CORNER_WIDTH, y + height - BOTTOM_BAR_HEIGHT, CORNER_WIDTH,
                             BOTTOM_BAR_HEIGHT))

    def resize(self, window, width, height):
        self.x("xdotool", "windowsize", "--sync", window, str(width), str(height))
        time.sleep(0.5)

    def test_the_bottom_bar_follows_every_size_and_the_smallest_size_holds(self):
        window = self.start_program()
        _, _, width, height = self.geometry(window)
        first = self.corners(window, "first")
        for step, (w, h) in enumerate(((width + 240, height + 160), (width - 60, height + 40), (width, height))):
            with self.subTest(size=(w, h)):
                self.resize(window, w, h)
                self.wait_until(lambda: self.geometry(window)[2:] == (w, h), "the window did not take %dx%d" % (w, h))
                self.assertEqual(self.corners(window, "step%d" % step), first)
        self.resize(window, 120, 90)
        _, _, small_width, small_height = self.geometry(window)
        self.assertGreater(small_width, 120, "the window's size hints refuse a width below its smallest")
        self.assertGreater(small_height, 90, "the window's size hints refuse a height below its smallest")
        self.assertEqual(self.corners(window, "smallest"), first)
        self.resize(window, width, height)
        self.wait_until(lambda: self.geometry(window)[2:] == (width, height), "the window did not grow back")
        self.assertEqual(self.corners(window, "back"), first)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class Picture:
    """A screenshot's pixels, read once."""

    def __init__(self, path):
        size = run("identify", "-format", "%w %h", path).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                                  timeout=PATIENCE).stdout
        self.path = path

    def __eq__(self, other):
        return self.raw == other.raw

    def crop(self, x, y, width, height):
        """The pixels of a rectangle, row after row."""
        stride = self.width * 3
        return b"".join(self.raw[(y + row) * stride + x * 3:(y + row) * stride + (x + width) * 3]
                        for row in range(height))


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
