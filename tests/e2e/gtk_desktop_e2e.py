#!/usr/bin/env python3
"""The program on a desktop: each case runs under its own X server
(xvfb-run), in a private home whose mmcsim.conf names one CD-R recorder.
The main window is found by name and class, a menu item is chosen with the
mouse, the window's pixels are compared with its backing store, and
kavorctl drives the program while its window shows. Without xvfb-run, or
without xdotool and ImageMagick, the cases are skipped.
Usage: gtk_desktop_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR PROBE [unittest args]"""
import json
import os
import plistlib
import re
import shutil
import subprocess
import sys
import time
import urllib.parse
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers

PROBE = None
UNDER_XVFB = "KAVOR_E2E_XVFB"
SCREEN = "-screen 0 1280x800x24"
SIMULATION_COMMAND = 25030
SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_lsan.supp")
RECORDER_MENU = 130
BUNDLE_ID = "com.kavor.Kavor"
# Where an alert's buttons sit, whatever their titles: this far in from its
# right and bottom edges lies the default button, from its left and bottom
# edges the third button.
ALERT_DEFAULT_BUTTON_INSET = (50, 30)
ALERT_OTHER_BUTTON_INSET = (50, 30)


def run(*words, **options):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE, **options)


def menu_resources():
    """The menu bar of the resources: MBAR 1's menus as (title, items), each
    item (text without its command number, command or None)."""
    menus, bar = {}, []
    folder = os.path.join(base.SOURCE_DIR, "resources")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".rez"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            text = f.read()
        for m in re.finditer(r"^resource 'MENU' (\d+) \"[^\"]*\" \{\n(.*?)^\}", text, re.S | re.M):
            title = re.search(r'^\s*title "([^"]*)"', m.group(2), re.M).group(1)
            items = []
            for item in re.finditer(r'^\s*item "([^"]*)"', m.group(2), re.M):
                label, _, command = item.group(1).partition("#")
                items.append((label, int(command) if command else None))
            menus[int(m.group(1))] = (title, items)
        found = re.search(r"^resource 'MBAR' 1 \"[^\"]*\" \{([^}]*)\}", text, re.M)
        if found:
            bar = [int(word) for word in found.group(1).split()]
    return [menus[number] for number in bar if number in menus]


class MenuPlaces:
    """Where a title and an item of the program's menu bar are, measured on
    a GtkMenuBar built alike in this process and opened with the mouse as
    the program's is: the title's centre from the window's origin, and the
    item's centre from the title's."""

    def __init__(self, menus, title, command):
        import gi
        gi.require_version("Gtk", "3.0")
        from gi.repository import Gtk
        self.Gtk = Gtk
        window = Gtk.Window(title="menu measure")
        bar = Gtk.MenuBar()
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        box.pack_start(bar, False, False, 0)
        box.pack_end(Gtk.DrawingArea(), True, True, 0)
        window.add(box)
        window.set_default_size(400, 300)
        target = item = None
        for menu_title, items in menus:
            entry = Gtk.MenuItem(label=menu_title)
            menu = Gtk.Menu()
            for label, item_command in items:
                widget = Gtk.SeparatorMenuItem() if label == "-" else Gtk.MenuItem(label=label)
                menu.append(widget)
                if menu_title == title and item_command == command:
                    item = widget
            entry.set_submenu(menu)
            bar.append(entry)
            if menu_title == title:
                target = entry
        window.move(0, 0)
        window.show_all()
        self.settle(lambda: target.get_window() is not None and target.get_allocated_width() > 1)
        self.title = self.centre(target, window)
        clicked = run("xdotool", "mousemove", str(self.title[0] + self.origin(window)[0]),
                      str(self.title[1] + self.origin(window)[1]), "click", "1")
        assert clicked.returncode == 0, clicked.stderr
        self.settle(lambda: item.get_mapped() and item.get_allocated_height() > 1)
        place = self.centre(item, None)
        title = self.centre(target, None)
        self.item = (place[0] - title[0], place[1] - title[1])
        window.destroy()
        self.settle(lambda: True)

    def settle(self, done):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            while self.Gtk.events_pending():
                self.Gtk.main_iteration()
            if done():
                for _ in range(20):
                    while self.Gtk.events_pending():
                        self.Gtk.main_iteration()
                    time.sleep(0.01)
                return
            time.sleep(0.02)
        raise AssertionError("the measuring menu did not show")

    @staticmethod
    def origin(window):
        _, x, y = window.get_window().get_origin()
        return x, y

    def centre(self, widget, window):
        """The widget's centre on the screen, or from window's origin."""
        allocation = widget.get_allocation()
        _, x, y = widget.get_window().get_origin()
        x, y = x + allocation.x + allocation.width // 2, y + allocation.y + allocation.height // 2
        if window is not None:
            ox, oy = self.origin(window)
            x, y = x - ox, y - oy
        return x, y


def python_with_gi():
    """An interpreter that has PyGObject: this one, or the system's, where
    the distribution installs it."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if shutil.which(candidate) and run(candidate, "-c", "import gi").returncode == 0:
            return candidate
    return None


def measure_menu(python, menus, title, command):
    """MenuPlaces measured by the interpreter that has PyGObject."""
    done = run(python, os.path.abspath(__file__), "--measure", json.dumps([menus, title, command]))
    assert done.returncode == 0, done.stderr
    places = json.loads(done.stdout)
    return places["title"], places["item"]


def with_library_leaks_suppressed(env):
    """The sanitizer build's leak check leaves GTK's own keepings alone. The
    accessibility bridge stays off: its leaks come with stacks too short to
    name the library."""
    options = [env["LSAN_OPTIONS"]] if env.get("LSAN_OPTIONS") else []
    env["LSAN_OPTIONS"] = ":".join(options + ["suppressions=" + SUPPRESSIONS])
    env["NO_AT_BRIDGE"] = "1"


class OnDesktop(ScriptHelpers, PrivateHome):
    def setUp(self):
        super().setUp()
        with_library_leaks_suppressed(self.env)
        if os.environ.get(UNDER_XVFB) != "1":
            self.skipTest("xvfb-run is not installed: no X server to show windows on")
        self.need("xdotool", "xprop", "import", "compare")
        folder = os.path.join(self.config, "Kavor")
        os.makedirs(folder)
        with open(os.path.join(folder, "mmcsim.conf"), "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\n" % os.path.join(self.home, "disc.bin"))
        # A user is there to answer, so a first start would open the setup
        # assistant: this home has run it already.
        with open(os.path.join(folder, BUNDLE_ID + ".plist"), "wb") as f:
            plistlib.dump({"last setup assistant run version": 0xFFFFFFFF}, f)

    def find_window(self, name):
        """The largest shown window of that name: the main window rather
        than a drawer beside it."""
        found = run("xdotool", "search", "--sync", "--onlyvisible", "--name", name)
        self.assertEqual(found.returncode, 0, found.stderr)
        return max(found.stdout.split(), key=lambda window: self.geometry(window)[2] * self.geometry(window)[3])

    def geometry(self, window):
        shown = run("xdotool", "getwindowgeometry", "--shell", window)
        values = dict(line.split("=") for line in shown.stdout.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def snapshot(self, window, name, crop=None):
        path = os.path.join(self.home, name)
        words = ["import", "-window", window]
        if crop:
            words += ["-crop", crop, "+repage"]
        taken = run(*words + [path])
        self.assertEqual(taken.returncode, 0, taken.stderr)
        return path

    def settled_snapshot(self, window, name):
        """The window once two pictures of it in a row agree: what the
        program drew last has reached the screen."""
        previous = self.snapshot(window, "settling.png")
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            time.sleep(0.2)
            current = self.snapshot(window, name)
            if self.differing_pixels(previous, current) == 0:
                return current
            shutil.copy(current, previous)
        self.fail("the window never settled")

    def differing_pixels(self, first, second):
        compared = run("compare", "-metric", "AE", first, second, os.path.join(self.home, "diff.png"))
        self.assertIn(compared.returncode, (0, 1), compared.stderr)
        return int(float(compared.stderr.split()[0]))

    def wait_until(self, done, what):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if done():
                return
            time.sleep(0.1)
        self.fail(what)

    def shown_windows(self):
        """How many of the program's windows are mapped, open menus among them."""
        return len(run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split())

    def main_window(self):
        self.start()
        return self.find_window("Kavor|Untitled|Data")


class DesktopTest(OnDesktop):
    def test_the_main_window_shows_with_the_programs_class_and_a_menu_choice_reaches_the_model(self):
        window = self.main_window()
        wm_class = run("xprop", "-id", window, "WM_CLASS")
        self.assertEqual(wm_class.stdout.strip(), 'WM_CLASS(STRING) = "kavor", "kavor"')
        self.assertEqual(self.run_ok("get", "simulation-mode").strip(), "false")

        python = python_with_gi()
        if not python:
            self.skipTest("PyGObject is not installed: the menu cannot be measured")
        menus = menu_resources()
        title = next(t for t, items in menus if any(c == SIMULATION_COMMAND for _, c in items))
        title_place, item_place = measure_menu(python, menus, title, SIMULATION_COMMAND)
        x, y, _, _ = self.geometry(window)
        title_x, title_y = x + title_place[0], y + title_place[1]
        shown_before = self.shown_windows()
        self.assertEqual(run("xdotool", "mousemove", str(title_x), str(title_y), "click", "1").returncode, 0)
        self.wait_until(lambda: self.shown_windows() > shown_before, "the menu did not open")
        item_x, item_y = title_x + item_place[0], title_y + item_place[1]
        self.assertEqual(run("xdotool", "mousemove", str(item_x), str(item_y), "click", "1").returncode, 0)
        self.wait_until(lambda: self.run_ok("get", "simulation-mode").strip() == "true",
                        "choosing Simulation Mode did not turn simulation on")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_scripts_change_the_disc_while_the_window_shows_it_and_quit_closes_it(self):
        self.need("xorriso")
        window = self.main_window()
        self.run_ok("make", "files-and-folders")
        before = self.settled_snapshot(window, "before.png")
        folder = self.make_folder()
        self.run_ok("add", folder)
        self.wait_until(lambda: self.differing_pixels(before, self.snapshot(window, "after.png")) > 0,
                        "the window did not show the added folder")
        image = os.path.join(self.home, "out.iso")
        self.run_ok("save-image", image)
        listing = run("xorriso", "-indev", image, "-ls", "/")
        self.assertIn("DIR", listing.stdout + listing.stderr)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)
        gone = run("xdotool", "search", "--onlyvisible", "--class", "kavor")
        self.assertEqual(gone.stdout.strip(), "")

    def test_the_window_icon_is_the_document_files_once_saved_and_goes_with_the_file(self):
        window = self.main_window()

        def icon():
            shown = run("xprop", "-id", window, "_NET_WM_ICON")
            return "not found" not in shown.stdout + shown.stderr and shown.returncode == 0

        self.assertFalse(icon(), "no document file, no proxy icon")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", self.make_folder())
        document = os.path.join(self.home, "disc.kvr")
        self.run_ok("save", document)
        self.wait_until(icon, "the window never took the document file's icon")
        self.run_ok("make", "audio")
        self.wait_until(lambda: not icon(), "a disc without a file kept the proxy icon")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

    def test_a_shown_window_is_its_backing_store_pixel_for_pixel(self):
        stored = os.path.join(self.home, "stored.png")
        probe = subprocess.Popen([PROBE, stored], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 text=True)
        try:
            window = self.find_window("Kavor probe")
            width, height = (int(n) for n in run("identify", "-format", "%w %h", stored).stdout.split())
            flat = os.path.join(self.home, "stored-flat.png")
            self.assertEqual(run("convert", stored, "-background", "white", "-flatten", "-alpha", "off",
                                 flat).returncode, 0)
            # The content fills the window below its menu bar.
            _, _, _, window_height = self.geometry(window)
            crop = "%dx%d+0+%d" % (width, height, window_height - height)
            self.wait_until(lambda: self.differing_pixels(flat, self.snapshot(window, "shown.png", crop)) == 0,
                            "the window's pixels never matched its backing store")
        finally:
            probe.terminate()
            _, err = probe.communicate(timeout=PATIENCE)
        self.assertEqual(probe.returncode, 0, err)


class DesktopAlertTest(OnDesktop):
    """Alerts and sheets wait on the desktop for the user, who answers them
    with the mouse and keys; closing the main window quits."""

    def kavorctl_in_background(self, *words):
        return subprocess.Popen([base.KAVORCTL] + list(words), env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def answered(self, request):
        _, err = request.communicate(timeout=base.PATIENCE)
        return request.returncode, err

    def type_into(self, window, key):
        self.assertEqual(run("xdotool", "windowfocus", "--sync", window, "key", key).returncode, 0)

    def assert_gone(self, name):
        self.wait_until(lambda: not run("xdotool", "search", "--onlyvisible", "--name", name).stdout.strip(),
                        "the window %r stayed" % name)

    def test_an_alert_waits_as_a_window_until_its_button_is_clicked(self):
        self.main_window()
        self.run_ok("make", "files-and-folders")
        image = os.path.join(self.home, "empty.iso")
        request = self.kavorctl_in_background("save-image", image)
        alert = self.find_window("nothing to write")
        self.assertIsNone(request.poll(), "the request waits for the user")
        x, y, width, height = self.geometry(alert)
        inset_x, inset_y = ALERT_DEFAULT_BUTTON_INSET
        self.assertEqual(run("xdotool", "mousemove", str(x + width - inset_x), str(y + height - inset_y),
                             "click", "1").returncode, 0)
        code, err = self.answered(request)
        self.assertNotEqual(code, 0, "an empty disc makes no image")
        self.assertFalse(os.path.exists(image))
        self.assert_gone("nothing to write")
        self.assertIsNone(self.program.poll(), "the program runs on")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertIn("There is nothing to write: add items to the disc first. -> OK", err)

    def test_the_save_sheet_takes_escape_to_cancel_the_quit_and_a_click_on_dont_save_to_quit(self):
        self.main_window()
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", self.make_folder())

        def escape(sheet):
            self.type_into(sheet, "Escape")

        def click_the_other_button(sheet):
            # The third button of an alert sits at its left edge.
            x, y, _, height = self.geometry(sheet)
            self.assertEqual(run("xdotool", "mousemove", str(x + ALERT_OTHER_BUTTON_INSET[0]),
                                 str(y + height - ALERT_OTHER_BUTTON_INSET[1]), "click", "1").returncode, 0)

        for answer, button in ((escape, "Cancel"), (click_the_other_button, "Don't Save")):
            with self.subTest(button=button):
                request = self.kavorctl_in_background("quit", "--saving", "ask")
                answer(self.find_window("^Save the "))
                code, _ = self.answered(request)
                self.assertEqual(code == 0, button == "Don't Save")
                self.assert_gone("^Save the ")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertIn("-> Cancel", err)
        self.assertIn("-> Don't Save", err)

    def test_closing_the_main_window_quits_with_exit_0(self):
        window = self.main_window()
        self.type_into(window, "ctrl+w")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertNotIn("without being asked", err)


class DesktopEntryTest(ScriptHelpers, unittest.TestCase):
    def test_the_entry_validates_and_names_the_icon_drawn_at_every_size(self):
        self.need("desktop-file-validate", "identify")
        entry = os.path.join(base.SOURCE_DIR, "resources", "desktop", "kavor.desktop")
        checked = run("desktop-file-validate", entry)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        with open(entry, encoding="utf-8") as f:
            lines = f.read().splitlines()
        self.assertIn("Icon=kavor", lines)
        self.assertIn("StartupWMClass=kavor", lines)
        for size in (16, 22, 24, 32, 48, 64, 128, 256):
            icon = os.path.join(base.SOURCE_DIR, "resources", "icons", "app", "kavor-%d.png" % size)
            shape = run("identify", "-format", "%w %h %m", icon).stdout.split()
            self.assertEqual(shape, [str(size), str(size), "PNG"])


class HeadlessFallbackTest(ScriptHelpers, PrivateHome):
    def test_without_a_display_the_program_runs_headless(self):
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        with_library_leaks_suppressed(self.env)
        self.start("--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


def under_xvfb():
    """Runs this script again under its own X server when it is not yet."""
    if os.environ.get(UNDER_XVFB) or not shutil.which("xvfb-run"):
        return
    env = dict(os.environ, **{UNDER_XVFB: "1"})
    os.execvpe("xvfb-run", ["xvfb-run", "-a", "-s", SCREEN, sys.executable] + sys.argv, env)



class HelpTest(OnDesktop):
    """Command-? on the desktop opens the program's own help book in the
    desktop's web browser, here a stand-in that notes what it was given."""

    def make_browser(self):
        data = os.path.join(self.home, "data")
        os.makedirs(os.path.join(data, "applications"))
        log = os.path.join(self.home, "browser.log")
        script = os.path.join(self.home, "browser")
        with open(script, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s.tmp'\nmv '%s.tmp' '%s'\n" % (log, log, log))
        os.chmod(script, 0o700)
        with open(os.path.join(data, "applications", "kavor-test-browser.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Browser\nExec=%s %%u\n"
                    "MimeType=text/html;x-scheme-handler/file;\n" % script)
        os.makedirs(self.config, exist_ok=True)
        with open(os.path.join(self.config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/html=kavor-test-browser.desktop\n"
                    "x-scheme-handler/file=kavor-test-browser.desktop\n")
        self.env["XDG_DATA_HOME"] = data
        self.env["XDG_CONFIG_DIRS"] = os.path.join(self.home, "none")
        return log

    def test_command_question_mark_opens_the_help_books_start_page_in_the_browser(self):
        log = self.make_browser()
        window = self.main_window()
        self.assertEqual(run("xdotool", "windowfocus", "--sync", window, "key", "ctrl+question").returncode, 0)
        self.wait_until(lambda: os.path.exists(log), "no browser was started")
        with open(log) as f:
            address = f.read().strip()
        # GIO hands a handler of %u a local file as its path or as its URI.
        page = urllib.parse.unquote(address[len("file://"):]) if address.startswith("file://") else address
        self.assertTrue(page.endswith("/KavorHelp/index.html"), page)
        with open(page) as f:
            self.assertIn("<title>Kavor Help</title>", f.read())
        self.run_ok("quit")
        self.assertEqual(self.ended()[0], 0)

if __name__ == "__main__":
    if sys.argv[1] == "--measure":
        measured = MenuPlaces(*json.loads(sys.argv[2]))
        print(json.dumps({"title": measured.title, "item": measured.item}))
        sys.exit(0)
    under_xvfb()
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR, PROBE = sys.argv[1:7]
    unittest.main(argv=[sys.argv[0]] + sys.argv[7:])
