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
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers, openbox_on
from gtk_services_e2e import DRAG_SOURCE

SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_lsan.supp")
BUNDLE_ID = "com.kavor.Kavor"
SCREEN = "1280x800x24"
# The window manager's frame around a window's content: title bar above.
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "convert")
# The program's burn button and gauge stand in a bar this high at the
# window's bottom; the bar's line above them is its top.
BOTTOM_BAR_HEIGHT = 60
CORNER_WIDTH = 120
# Where buttons are, from the bottom-right corner of their window: the burn
# button of the main window, OK (Write) and Cancel of the recorder settings
# sheet, OK of the sheet after a write; the Audio tab from the main window's
# top-left corner.
BURN_BUTTON_INSET = (36, 30)
SETTINGS_OK_INSET = (54, 25)
SETTINGS_CANCEL_INSET = (149, 25)
WRITTEN_OK_INSET = (61, 27)
AUDIO_TAB = (282, 57)


def run(*words, **options):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE, **options)


class OwnDisplay:
    """An X server of its own, on the first free display it finds, with
    openbox managing its windows."""

    def __init__(self, env, screen=SCREEN):
        self.env = env
        reading, writing = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(writing), "-screen", "0", screen, "-nolisten", "tcp"],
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
        try:
            self.manager = openbox_on(env)
        except AssertionError:
            self.close()
            raise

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
    # The X server's screen: width x height x depth.
    screen_size = SCREEN

    def setUp(self):
        super().setUp()
        self.need(*TOOLS)
        self.env["NO_AT_BRIDGE"] = "1"
        options = [self.env["LSAN_OPTIONS"]] if self.env.get("LSAN_OPTIONS") else []
        self.env["LSAN_OPTIONS"] = ":".join(options + ["suppressions=" + SUPPRESSIONS])
        self.display = OwnDisplay(self.env, self.screen_size)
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
        """The window's place on the screen and size, its menu bar included."""
        shown = run("xwininfo", "-id", window, env=self.env).stdout
        value = lambda name: int(shown.split(name + ":")[1].split()[0])
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def sheets(self, parent):
        """The program's shown windows that lie on the parent's content
        without a name: its sheets."""
        ids = run("xdotool", "search", "--onlyvisible", "--class", "kavor", env=self.env).stdout.split()
        return [w for w in ids if w != parent and not run("xdotool", "getwindowname", w, env=self.env).stdout.strip()
                and self.geometry(w)[0] > self.geometry(parent)[0]]

    def new_sheet(self, parent, before=()):
        return self.wait_until(lambda: next((w for w in self.sheets(parent) if w not in before), None),
                               "no sheet showed")

    def gone(self, window):
        return window not in run("xdotool", "search", "--onlyvisible", "--class", "kavor", env=self.env).stdout.split()

    def click(self, x, y):
        self.x("xdotool", *base.pointer_to(x, y, self.env))
        self.x("xdotool", "click", "1")

    def key(self, window, key):
        self.x("xdotool", "windowactivate", "--sync", window)
        self.x("xdotool", "key", key)

    def screen(self, name):
        """The whole screen as a text listing of its pixels' colours, read
        through ImageMagick: rows of (r, g, b)."""
        path = os.path.join(self.home, name + ".ppm")
        self.x("import", "-window", "root", "-depth", "8", path)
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

    def unnamed_shown(self):
        """The program's shown windows without a name: its drawers."""
        ids = run("xdotool", "search", "--onlyvisible", "--class", "kavor", env=self.env).stdout.split()
        return [w for w in ids if not run("xdotool", "getwindowname", w, env=self.env).stdout.strip()]

    def iconic(self, window):
        return "Iconic" in run("xprop", "-id", window, "WM_STATE", env=self.env).stdout

    # --- The program

    def start_program(self):
        self.start()
        return self.find_window("Kavor|Untitled|Data")


class WindowSizeTest(WindowManaged):
    def corners(self, window, name):
        """The bottom bar's left end as pixels, and where the burn button's
        red lies from the bottom-right corner of the window: both stay the
        same, wherever the window's edges are, when the views follow them."""
        x, y, width, height = self.geometry(window)
        picture = self.settled(window, name)
        left = picture.crop(x, y + height - BOTTOM_BAR_HEIGHT, CORNER_WIDTH, BOTTOM_BAR_HEIGHT)
        red = picture.red_centre(x + width - CORNER_WIDTH, y + height - BOTTOM_BAR_HEIGHT, CORNER_WIDTH,
                                 BOTTOM_BAR_HEIGHT)
        self.assertIsNotNone(red, "the burn button shows at the window's bottom-right corner")
        return left, (x + width - red[0], y + height - red[1])

    def resize(self, window, width, height):
        self.x("xdotool", "windowsize", "--sync", window, str(width), str(height))
        time.sleep(0.5)

    def test_the_bottom_bar_follows_every_size_and_the_smallest_size_holds(self):
        window = self.start_program()
        _, _, width, height = self.geometry(window)
        first = self.corners(window, "first")
        for step, (w, h) in enumerate(((width + 240, height + 160), (width + 60, height + 40), (width, height))):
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


class ScaledWindowTest(WindowManaged):
    """A desktop that asks for larger text (GDK_DPI_SCALE, or Xft.dpi in the
    X server's resources) gets the program's windows larger as a whole: the
    bottom bar, the list's rows and a sheet's buttons stand where the scale
    puts them, and clicks there reach them."""

    screen_size = "2560x1600x24"
    # The main window's content at the plain scale.
    PLAIN_SIZE = (600, 505)
    SETTINGS_WIDTH = 460
    # The centre of the burn button's red, from the window's bottom-right
    # corner at the plain scale.
    BURN_RED_INSET = (36, 16)
    FIRST_ROW = (300, 124)

    def clipboard_uri(self):
        done = run("xclip", "-selection", "clipboard", "-o", "-t", "text/uri-list", env=self.env)
        return done.stdout.strip() if done.returncode == 0 else ""

    def check_scaled(self, factor):
        folder = os.path.join(self.home, "Listed")
        os.makedirs(folder, exist_ok=True)
        window = self.start_program()
        self.run_ok("add", folder)
        picture = self.settled(window, "scaled")
        x, y, width, height = self.geometry(window)
        self.assertEqual(width, round(self.PLAIN_SIZE[0] * factor), "the window's width follows the scale")
        self.assertGreater(height, round(self.PLAIN_SIZE[1] * factor), "the window's content follows the scale")
        scaled = lambda length: round(length * factor)
        # The burn button's red stands at the bottom-right corner, as far in
        # as the scale puts it.
        red = picture.red_centre(x + width - scaled(CORNER_WIDTH), y + height - scaled(BOTTOM_BAR_HEIGHT),
                                 scaled(CORNER_WIDTH), scaled(BOTTOM_BAR_HEIGHT))
        self.assertIsNotNone(red, "the burn button shows in the scaled bottom bar")
        for got, inset in zip((x + width - red[0], y + height - red[1]), self.BURN_RED_INSET):
            self.assertLessEqual(abs(got - scaled(inset)), scaled(3), "the burn button's place follows the scale")
        # The list's first row is where the scale puts it: a click there
        # selects it, and Copy puts its folder on the clipboard.
        self.click(x + scaled(self.FIRST_ROW[0]), y + (height - scaled(self.PLAIN_SIZE[1])) + scaled(self.FIRST_ROW[1] - 22))
        self.x("xdotool", "key", "ctrl+c")
        uri = self.wait_until(self.clipboard_uri, "a click on the scaled list's first row selected nothing")
        self.assertEqual(uri.rstrip("/"), "file://" + folder)
        # The recorder settings sheet comes out scaled too, and its Cancel
        # button takes a click where the scale puts it.
        self.click(x + width - scaled(BURN_BUTTON_INSET[0]), y + height - scaled(BURN_BUTTON_INSET[1]))
        sheet = self.new_sheet(window)
        sx, sy, sw, sh = self.geometry(sheet)
        self.assertEqual(sw, scaled(self.SETTINGS_WIDTH), "the sheet's width follows the scale")
        self.click(sx + sw - scaled(SETTINGS_CANCEL_INSET[0]), sy + sh - scaled(SETTINGS_CANCEL_INSET[1]))
        self.wait_until(lambda: self.gone(sheet), "Cancel did not take a click in the scaled sheet")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def test_gdk_dpi_scale_one_and_a_half_scales_the_windows(self):
        self.need("xclip")
        self.env["GDK_DPI_SCALE"] = "1.5"
        self.check_scaled(1.5)

    def test_xft_dpi_192_doubles_the_windows(self):
        self.need("xclip")
        self.x("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", "Xft.dpi:\t192\n")
        self.check_scaled(2)


class SmallScreenScaleTest(WindowManaged):
    """Larger text asked for on a screen too small to hold the main window
    at that scale: the windows grow only as far as the main window still
    fits the screen."""

    def test_gdk_dpi_scale_two_on_a_small_screen_grows_the_window_only_as_far_as_it_fits(self):
        self.env["GDK_DPI_SCALE"] = "2"
        window = self.start_program()
        self.settled(window, "small")
        x, y, width, height = self.geometry(window)
        screen_width, screen_height = (int(n) for n in SCREEN.split("x")[:2])
        self.assertGreaterEqual(min(x, y), 0, "the window starts on the screen")
        self.assertLessEqual(x + width, screen_width, "the window ends on the screen")
        self.assertLessEqual(y + height, screen_height, "the window ends on the screen")
        # 800 pixels hold the main window's smallest height one and a half
        # times, not twice.
        self.assertEqual(width, round(ScaledWindowTest.PLAIN_SIZE[0] * 1.5), "the scale is the largest that fits")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class CrispTextTest(WindowManaged):
    """At a text scale between whole steps the windows draw their text afresh
    at the larger size: the empty data list's advice at 1.5 has more hard
    edges than the same text drawn at the plain scale and magnified one and a
    half times, and the bottom bar still ends the window."""

    screen_size = "2560x1600x24"
    # The empty data list's advice ("Drag files and folders here, ..."),
    # from the main window's content's top-left corner at the plain scale.
    LABELS = (70, 176, 450, 18)

    def labels(self, factor, name):
        """The labels' pixels on the screen at a scale, as a PNG file."""
        window = self.start_program()
        picture = self.settled(window, name)
        x, y, width, height = self.geometry(window)
        scaled = lambda length: round(length * factor)
        top = y + height - scaled(ScaledWindowTest.PLAIN_SIZE[1])
        red = picture.red_centre(x + width - scaled(CORNER_WIDTH), y + height - scaled(BOTTOM_BAR_HEIGHT),
                                 scaled(CORNER_WIDTH), scaled(BOTTOM_BAR_HEIGHT))
        self.assertIsNotNone(red, "the burn button shows in the bottom bar at the window's bottom")
        left, down, across, high = (scaled(n) for n in self.LABELS)
        path = os.path.join(self.home, name + "-labels.png")
        self.x("convert", picture.path, "-crop", "%dx%d+%d+%d" % (across, high, x + left, top + down), "+repage", path)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return path

    def hard_edges(self, path):
        """Neighbouring pixels, across and down, whose greys differ by more
        than half the range: the edges of text drawn at the screen's own
        resolution; a magnified drawing smears them over two pixels."""
        grey = Picture(path, "gray")
        count = 0
        for row in range(grey.height - 1):
            for column in range(grey.width - 1):
                here = grey.raw[row * grey.width + column]
                count += abs(here - grey.raw[row * grey.width + column + 1]) > 128
                count += abs(here - grey.raw[(row + 1) * grey.width + column]) > 128
        return count

    def test_text_at_one_and_a_half_is_drawn_afresh_not_magnified(self):
        plain = self.labels(1, "plain")
        magnified = os.path.join(self.home, "magnified.png")
        self.x("convert", plain, "-filter", "Triangle", "-resize", "150%", magnified)
        self.env["GDK_DPI_SCALE"] = "1.5"
        fresh = self.labels(1.5, "fresh")
        self.assertGreater(self.hard_edges(plain), 200, "the advice shows")
        self.assertGreater(self.hard_edges(fresh), 1.5 * self.hard_edges(magnified),
                           "the text at 1.5 is crisper than the plain text magnified")


class GdkScaleSmallScreenTest(WindowManaged):
    """GTK's whole-number GDK_SCALE 2 on a 1280x800 screen leaves GTK 640x400
    of its pixels, less than the main window needs: the program's own scale
    goes below one (never below one of its pixels to one of the screen's) so
    that the main window and its formats drawer lie on the screen, and the
    bottom bar still ends the window."""

    def test_gdk_scale_two_on_a_small_screen_keeps_the_window_and_drawer_on_it(self):
        self.env["GDK_SCALE"] = "2"
        window = self.start_program()
        self.wait_until(lambda: self.unnamed_shown(), "the formats drawer did not show")
        picture = self.settled(window, "gdk-scale")
        screen_width, screen_height = (int(n) for n in SCREEN.split("x")[:2])
        shown = run("xdotool", "search", "--onlyvisible", "--class", "kavor", env=self.env).stdout.split()
        for each in shown:
            x, y, width, height = self.geometry(each)
            with self.subTest(window=run("xdotool", "getwindowname", each, env=self.env).stdout.strip()):
                self.assertGreaterEqual(min(x, y), 0, "the window starts on the screen")
                self.assertLessEqual(x + width, screen_width, "the window ends on the screen")
                self.assertLessEqual(y + height, screen_height, "the window ends on the screen")
        # 400 of GTK's pixels hold the main window's smallest height three
        # quarters of the way: one and a half of the screen's pixels to each
        # of the program's.
        x, y, width, height = self.geometry(window)
        self.assertEqual(width, round(ScaledWindowTest.PLAIN_SIZE[0] * 1.5), "the scale is the largest that fits")
        scaled = lambda length: round(length * 1.5)
        red = picture.red_centre(x + width - scaled(CORNER_WIDTH), y + height - scaled(BOTTOM_BAR_HEIGHT),
                                 scaled(CORNER_WIDTH), scaled(BOTTOM_BAR_HEIGHT))
        self.assertIsNotNone(red, "the burn button shows in the bottom bar at the window's bottom")
        for got, inset in zip((x + width - red[0], y + height - red[1]), ScaledWindowTest.BURN_RED_INSET):
            self.assertLessEqual(abs(got - scaled(inset)), scaled(3), "the burn button's place follows the scale")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class SheetClickTest(WindowManaged):
    """Sheets on the main window take the mouse: the recorder settings
    sheet's buttons, the sheet that tells the disc was written."""

    def open_recorder_settings(self):
        window = self.start_program()
        self.run_ok("add", self.make_folder())
        x, y, width, height = self.geometry(window)
        self.click(x + width - BURN_BUTTON_INSET[0], y + height - BURN_BUTTON_INSET[1])
        return window, self.new_sheet(window)

    def click_from_corner(self, window, inset):
        x, y, width, height = self.geometry(window)
        self.click(x + width - inset[0], y + height - inset[1])

    def test_ok_in_the_recorder_settings_sheet_takes_a_click(self):
        window, sheet = self.open_recorder_settings()
        self.click_from_corner(sheet, SETTINGS_CANCEL_INSET)
        self.wait_until(lambda: self.gone(sheet), "Cancel did not close the recorder settings sheet")
        self.assertFalse(os.path.exists(self.medium()), "cancelling writes nothing")
        sheet = self.new_sheet_after_burn(window)
        self.click_from_corner(sheet, SETTINGS_OK_INSET)
        self.wait_until(lambda: self.gone(sheet), "the sheet's OK button (Write) did not take the click")
        self.wait_until(lambda: os.path.exists(self.medium()), "OK did not start the write")
        self.finish_after_write(window)

    def new_sheet_after_burn(self, window):
        x, y, width, height = self.geometry(window)
        self.click(x + width - BURN_BUTTON_INSET[0], y + height - BURN_BUTTON_INSET[1])
        return self.new_sheet(window)

    def finish_after_write(self, window):
        """Each sheet that comes after the write (written, then verified
        when the verification started by itself) closes with a click on OK;
        the written disc holds the folder."""
        closed = []
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline and self.run_ok("get", "busy").strip() == "true":
            shown = [w for w in self.sheets(window) if w not in closed]
            if not shown:
                time.sleep(0.2)
                continue
            self.click_from_corner(shown[0], WRITTEN_OK_INSET)
            self.wait_until(lambda: self.gone(shown[0]), "a click on OK did not close the sheet after the write")
            closed.append(shown[0])
        self.assertTrue(closed, "no sheet told that the disc was written")
        self.assertEqual(self.run_ok("get", "busy").strip(), "false")
        image = os.path.join(self.home, "written.iso")
        exported = run(os.path.join(os.path.dirname(base.KAVOR), "mmcsim-export"), self.settings, image)
        self.assertEqual(exported.returncode, 0, exported.stderr)
        listing = run("xorriso", "-indev", image, "-find", "/", "-name", "a.txt")
        self.assertIn("a.txt", listing.stdout + listing.stderr)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def test_the_disc_written_sheet_closes_with_a_click_after_a_write(self):
        self.need("xorriso")
        window, sheet = self.open_recorder_settings()
        self.key(sheet, "Return")
        self.wait_until(lambda: self.gone(sheet), "Return did not start the write")
        self.finish_after_write(window)

    def medium(self):
        return os.path.join(self.home, "disc.bin")


class ApplicationMenuTest(WindowManaged):
    def test_ctrl_q_quits_with_exit_0(self):
        window = self.start_program()
        self.key(window, "ctrl+q")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class MinimizeTest(WindowManaged):
    def test_minimize_iconifies_the_window_and_restoring_brings_it_back(self):
        window = self.start_program()
        drawers = self.wait_until(lambda: self.unnamed_shown(), "the formats drawer did not show")
        self.key(window, "ctrl+m")
        self.wait_until(lambda: self.iconic(window), "Minimize did not iconify the window")
        self.assertIn("%#x" % int(window), self.client_list(), "the window manager keeps the window in its list")
        self.wait_until(lambda: not self.unnamed_shown(), "the drawer went on showing without its window")
        self.x("xdotool", "windowactivate", window)
        self.wait_until(lambda: not self.iconic(window), "the window did not come back")
        self.wait_until(lambda: self.unnamed_shown() == drawers, "the drawer did not come back with its window")
        self.key(window, "ctrl+q")
        code, err = self.ended()
        self.assertEqual(code, 0, err)





class DropOnceTest(WindowManaged):
    """The desktop hands a drop over once: one sound file dropped on the
    Audio tab becomes one track, with no alert of a name already there."""

    def drag(self, path, to_x, to_y):
        source = subprocess.Popen(["/usr/bin/python3", "-c", DRAG_SOURCE, path, "900", "500"], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (source.terminate(), source.wait(timeout=PATIENCE)))
        handle = self.find_window("^kavor-drag-source$")
        sx, sy, sw, sh = self.geometry(handle)
        fx, fy = sx + sw // 2, sy + sh // 2
        self.x("xdotool", *base.pointer_to(fx, fy, self.env))
        self.x("xdotool", "mousedown", "1")
        # A drag begins once the mouse has moved a few pixels; the target
        # hears of it as the mouse moves over it.
        for step in range(1, 21):
            self.x("xdotool", *base.pointer_to(fx + (to_x - fx) * step // 20, fy + (to_y - fy) * step // 20,
                                                self.env))
        self.x("xdotool", *base.pointer_to(to_x + 1, to_y + 1, self.env))
        self.x("xdotool", "mouseup", "1")

    def on_screen(self):
        """The program's shown windows that lie on the screen: GTK keeps a
        window of one pixel off the screen for a drop's data."""
        ids = run("xdotool", "search", "--onlyvisible", "--class", "kavor", env=self.env).stdout.split()
        return {w for w in ids if min(self.geometry(w)[:2]) >= 0 and min(self.geometry(w)[2:]) > 1}

    def test_one_sound_file_dropped_on_the_audio_tab_gives_one_track_and_no_alert(self):
        self.need("sox")
        if run("/usr/bin/python3", "-c", "import gi").returncode != 0:
            self.skipTest("PyGObject is not installed")
        sound = os.path.join(self.home, "tone.aiff")
        made = run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", sound, "synth", "2", "sine", "440")
        self.assertEqual(made.returncode, 0, made.stderr)
        window = self.start_program()
        x, y, width, height = self.geometry(window)
        self.click(x + AUDIO_TAB[0], y + AUDIO_TAB[1])
        self.wait_until(lambda: self.run_ok("get", "audio-track-count").strip() == "0", "the Audio tab did not open")
        shown = self.on_screen()
        self.drag(sound, x + width // 2, y + height // 2)
        self.wait_until(lambda: self.run_ok("get", "audio-track-count").strip() != "0", "the drop added no track")
        # What the drop could still bring about has had its time once the
        # program answers a script again.
        time.sleep(2)
        self.assertEqual(self.run_ok("get", "audio-track-count").strip(), "1")
        self.assertEqual(self.on_screen() - shown, set(), "no alert showed after the drop")
        self.assertEqual(self.run_ok("get", "busy").strip(), "false")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertNotIn("already exists", err)


class Picture:
    """A screenshot's pixels, read once."""

    def __init__(self, path, form="rgb"):
        self.path = path
        if form == "rgb" and path.endswith(".ppm"):
            self.read_ppm()
            return
        size = run("identify", "-format", "%w %h", path).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.raw = subprocess.run(["convert", path, "-depth", "8", form + ":-"], capture_output=True,
                                  timeout=PATIENCE).stdout

    def read_ppm(self):
        """A binary portable pixmap of 8-bit samples is its rows of (r, g, b)
        after a short header: read here, not through two more programs."""
        with open(self.path, "rb") as f:
            data = f.read()
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            if data[at:at + 1] == b"#":
                at = data.index(b"\n", at)
                continue
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise AssertionError("%s is not a pixmap of 8-bit samples" % self.path)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.raw = data[at + 1:at + 1 + self.width * self.height * 3]

    def __eq__(self, other):
        return self.raw == other.raw

    def red_centre(self, x, y, width, height):
        """The centre of the strongly red pixels of a rectangle, or None."""
        found = [(x + column, y + row) for row in range(height) for column in range(width)
                 if self.is_red(x + column, y + row)]
        if not found:
            return None
        return (round(sum(p[0] for p in found) / len(found)), round(sum(p[1] for p in found) / len(found)))

    def is_red(self, x, y):
        at = (y * self.width + x) * 3
        r, g, b = self.raw[at], self.raw[at + 1], self.raw[at + 2]
        return r > 170 and g < 80 and b < 80

    def crop(self, x, y, width, height):
        """The pixels of a rectangle, row after row."""
        stride = self.width * 3
        return b"".join(self.raw[(y + row) * stride + x * 3:(y + row) * stride + (x + width) * 3]
                        for row in range(height))


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
