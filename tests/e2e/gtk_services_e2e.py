#!/usr/bin/env python3
"""The desktop services of the GTK presenter, driven from outside on a private
X display (xvfb-run) in a private home: a folder dragged in from another
program, copy and paste through the CLIPBOARD, and GTK's print dialog.
Usage: gtk_services_e2e.py KAVOR KAVORCTL TEST_PLATFORM_CARBON [unittest args]
Runs itself again under xvfb-run when it has no display of its own."""
import os
import plistlib
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

from kavor_e2e import pointer_to

KAVOR = KAVORCTL = TEST_PLATFORM_CARBON = None
# Generous: the machine may be slow and busy; nothing here measures speed.
PATIENCE = 60
UNDER_XVFB = "KAVOR_E2E_UNDER_XVFB"

# Offers one file or folder (argument 1) as text/uri-list from a window of its
# own, the way a file manager does; arguments 2 and 3, where given, place the
# window.
DRAG_SOURCE = r"""
import sys
import gi
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk

uri = GLib.filename_to_uri(sys.argv[1], None)
window = Gtk.Window(title="kavor-drag-source")
window.set_default_size(160, 160)
place = [int(a) for a in sys.argv[2:4]] if len(sys.argv) > 3 else [0, 620]
window.move(*place)
box = Gtk.EventBox()
box.add(Gtk.Label(label="DRAG ME"))
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                    Gdk.DragAction.COPY)
box.connect("drag-data-get", lambda w, c, data, i, t: data.set_uris([uri]))
window.add(box)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


def python_with_gi():
    """A Python that has PyGObject: ours, or the system's."""
    for python in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(python) and subprocess.run([python, "-c", "import gi"], capture_output=True).returncode == 0:
            return python
    return None


def wait_until(test, what):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("never happened: " + what)


class Desktop(unittest.TestCase):
    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no display: xvfb-run is not installed")
        missing = [tool for tool in ("xdotool", "xclip", "xorriso", "pdfinfo") if not shutil.which(tool)]
        if missing:
            self.skipTest("not installed: " + ", ".join(missing))
        self.home = tempfile.mkdtemp(prefix="kavor-gtk-e2e-")
        self.runtime = os.path.join(self.home, "run")
        os.mkdir(self.runtime, 0o700)
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"), XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_RUNTIME_DIR=self.runtime, GTK_USE_PORTAL="0", NO_AT_BRIDGE="1")
        # A user is there to answer, so a first start would open the setup
        # assistant: this home has run it already.
        preferences = os.path.join(self.home, "config", "Kavor")
        os.makedirs(preferences, mode=0o700)
        with open(os.path.join(preferences, "com.kavor.Kavor.plist"), "wb") as f:
            plistlib.dump({"last setup assistant run version": 0xFFFFFFFF}, f)
        # Under AddressSanitizer: GTK's own allocations held until exit.
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_services_lsan.supp")
        self.env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"),
                                                          "suppressions=" + suppressions]))
        self.processes = []

    def tearDown(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.communicate()
        shutil.rmtree(self.home, ignore_errors=True)

    def spawn(self, *command, **options):
        process = subprocess.Popen(list(command), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True, **options)
        self.processes.append(process)
        return process

    def xdotool(self, *words):
        run = subprocess.run(["xdotool"] + list(words), env=self.env, capture_output=True, text=True,
                             timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout

    def find_window(self, name):
        return self.xdotool("search", "--sync", "--onlyvisible", "--name", name).split()[0]

    def geometry(self, window):
        """The window's x, y, width and height on the screen."""
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", window).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def start_kavor(self):
        program = self.spawn(KAVOR, "--no-scan")
        folder = os.path.join(self.runtime, "kavor")

        def listening():
            if program.poll() is not None:
                self.fail("kavor ended at start: %s" % program.stderr.read())
            return os.path.isdir(folder) and any(stat.S_ISSOCK(os.lstat(os.path.join(folder, name)).st_mode)
                                                 for name in os.listdir(folder))
        wait_until(listening, "kavor listens")
        self.kavor = program

    def kavorctl(self, *words):
        run = subprocess.run([KAVORCTL] + list(words), env=self.env, capture_output=True, text=True,
                             timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, "kavorctl %s: %s" % (" ".join(words), run.stderr))
        return run.stdout

    def quit_kavor(self):
        self.kavorctl("quit", "--saving", "no")
        self.assertEqual(self.kavor.wait(timeout=PATIENCE), 0)

    def make_folder(self):
        folder = os.path.join(self.home, "DIR")
        os.makedirs(os.path.join(folder, "sub", "deeper"))
        for name, text in (("a.txt", "first\n"), ("sub/b.txt", "second\n"), ("sub/deeper/c.bin", "\x00\x01" * 999)):
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        return folder

    def image_equals(self, folder):
        image = os.path.join(self.home, "out.iso")
        # A drop reaches the disc on one of the loop's next passes; until then
        # the disc is empty and cannot be saved.
        wait_until(lambda: subprocess.run([KAVORCTL, "save-image", image], env=self.env, capture_output=True,
                                          timeout=PATIENCE).returncode == 0, "the disc saved as an image")
        out = os.path.join(self.home, "OUT")
        extract = subprocess.run(["xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", out],
                                 capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(extract.returncode, 0, extract.stderr)
        # One folder on an empty disc becomes its root; the Mac side's desktop
        # files stand hidden beside its items.
        diff = subprocess.run(["diff", "-r", "-x", "Desktop DB", "-x", "Desktop DF", folder, out],
                              capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(diff.returncode, 0, diff.stdout + diff.stderr)

    def document_window(self):
        """The data disc's window: the largest window kavor shows."""
        self.kavorctl("make", "files-and-folders")
        pid = str(self.kavor.pid)
        ids = wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", pid], env=self.env,
                                                capture_output=True, text=True).stdout.split(), "a kavor window")
        return max(ids, key=lambda w: self.geometry(w)[2] * self.geometry(w)[3])

    def drag(self, folder, target):
        """Drags the folder from a drag source of our own to the middle of
        the target window."""
        x, y, width, height = self.geometry(target)
        python = python_with_gi()
        if not python:
            self.skipTest("PyGObject is not installed")
        source = self.spawn(python, "-c", DRAG_SOURCE, folder)
        sx, sy, sw, sh = self.geometry(self.find_window("^kavor-drag-source$"))
        fx, fy = sx + sw // 2, sy + sh // 2
        tx, ty = x + width // 2, y + height // 2
        self.xdotool(*pointer_to(fx, fy, self.env))
        self.xdotool("mousedown", "1")
        # A drag begins only once the mouse has moved a few pixels, and the
        # target hears of it only as the mouse moves over it.
        for step in range(1, 21):
            self.xdotool(*pointer_to(fx + (tx - fx) * step // 20, fy + (ty - fy) * step // 20, self.env))
        self.xdotool(*pointer_to(tx + 1, ty + 1, self.env))
        self.xdotool("mouseup", "1")

    def clipboard(self):
        run = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env, capture_output=True,
                             text=True, timeout=PATIENCE)
        return run.stdout if run.returncode == 0 else ""


class DropTest(Desktop):
    def test_a_folder_dragged_in_from_another_program_goes_on_the_disc(self):
        folder = self.make_folder()
        self.start_kavor()
        self.drag(folder, self.document_window())
        self.image_equals(folder)
        self.quit_kavor()


class ServicesTest(Desktop):
    """The services on their own, in the toolbox's test program under a
    display, each test there waiting for what is done here."""

    def test_a_folder_dragged_from_another_program_arrives_as_a_file_url_item(self):
        folder = self.make_folder()
        self.env["KAVOR_DESKTOP_DROP_EXPECT"] = folder
        run = self.spawn(TEST_PLATFORM_CARBON, "--gtest_filter=GtkDropsTest.*")
        target = self.find_window("^kavor-drop-target$")
        self.drag(folder, target)
        out, err = run.communicate(timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, out + err)
        self.assertNotIn("[  SKIPPED ]", out)

    def test_the_scrap_and_the_clipboard_follow_each_other(self):
        self.env["KAVOR_DESKTOP_TEST"] = "1"
        run = self.spawn(TEST_PLATFORM_CARBON, "--gtest_filter=GtkClipboardTest.*")
        out, err = run.communicate(timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, out + err)
        self.assertNotIn("[  SKIPPED ]", out)


    def test_a_put_file_dialog_answers_what_is_typed_in_the_desktops_file_chooser(self):
        target = os.path.join(self.home, "saved.iso")
        self.env["KAVOR_DESKTOP_SAVE_AS"] = target
        run = self.spawn(TEST_PLATFORM_CARBON, "--gtest_filter=GtkFileDialogsTest.*")
        chooser = self.find_window("^Save Image$")
        self.xdotool("windowfocus", "--sync", chooser)
        # The name field has the focus, its proposed name selected.
        self.xdotool("key", "ctrl+a")
        self.xdotool("type", target)
        self.xdotool("key", "Return")
        out, err = run.communicate(timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, out + err)
        self.assertNotIn("[  SKIPPED ]", out)


class ClipboardTest(Desktop):
    def test_copy_in_the_data_pane_gives_the_listing_and_pasted_text_names_the_disc(self):
        folder = self.make_folder()
        self.start_kavor()
        window = self.document_window()
        self.kavorctl("add", folder)
        x, y, width, height = self.geometry(window)
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool(*pointer_to(x + width // 2, y + height // 2, self.env), "click", "1")
        self.xdotool("key", "ctrl+c")
        # The listing may first ask which names to list: its default lists all.
        self.xdotool("key", "Return")
        listing = wait_until(lambda: "a.txt" in self.clipboard() and self.clipboard(), "the listing on the clipboard")
        for name in ("DIR", "sub", "b.txt", "c.bin"):
            self.assertIn(name, listing)

        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input="PASTED", env=self.env, text=True,
                       timeout=PATIENCE, check=True)
        # The first row, the disc, selected, opens its name for editing on
        # Return; the name is the volume's.
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "Down", "Return")
        self.xdotool("key", "ctrl+a", "ctrl+v", "Return")
        image = os.path.join(self.home, "out.iso")

        def volume_named():
            self.kavorctl("save-image", image)
            described = subprocess.run(["xorriso", "-indev", image, "-pvd_info"], capture_output=True, text=True,
                                       timeout=PATIENCE)
            return "'PASTED'" in described.stdout + described.stderr
        wait_until(volume_named, "the disc named by the pasted text")
        self.quit_kavor()


    def clipboard_as(self, target):
        """The clipboard's bytes of that target as text, line ends kept."""
        done = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", target], env=self.env,
                              capture_output=True, timeout=PATIENCE)
        return done.stdout.decode() if done.returncode == 0 else ""

    def test_a_selected_file_copies_as_its_file_url_and_a_pasted_uri_list_goes_on_the_disc(self):
        folder = os.path.join(self.home, "My Files")
        os.makedirs(folder)
        first, second, third = (os.path.join(folder, name) for name in ("a.txt", "b c.txt", "d%e.txt"))
        for path in (first, second, third):
            with open(path, "w") as f:
                f.write(path + "\n")
        self.start_kavor()
        window = self.document_window()
        self.kavorctl("add", first)
        self.kavorctl("add", second)
        x, y, width, height = self.geometry(window)
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool(*pointer_to(x + width // 2, y + height // 2, self.env), "click", "1")
        # The disc's row, opened; then its second file.
        self.xdotool("key", "Down", "ctrl+Right", "Down", "Down", "ctrl+c")
        # The listing may first ask which names to list.
        self.xdotool("key", "Return")
        url = "file://" + urllib.parse.quote(second)
        wait_until(lambda: self.clipboard_as("text/uri-list") == url + "\r\n", "the file's URL on the clipboard")
        self.assertEqual(self.clipboard_as("x-special/gnome-copied-files"), "copy\n" + url)

        subprocess.run(["xclip", "-selection", "clipboard", "-t", "text/uri-list", "-i"],
                       input="file://" + urllib.parse.quote(third) + "\r\n", env=self.env, text=True,
                       timeout=PATIENCE, check=True)
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "ctrl+v")
        image = os.path.join(self.home, "pasted.iso")

        def on_disc():
            self.kavorctl("save-image", image)
            listing = subprocess.run(["xorriso", "-indev", image, "-find", "/", "-type", "f"], capture_output=True,
                                     text=True, timeout=PATIENCE)
            return "d%e.txt" in listing.stdout
        wait_until(on_disc, "the pasted file on the disc")
        self.quit_kavor()


class PrintTest(Desktop):
    def test_return_in_gtks_print_dialog_prints_six_pages_to_the_pdf_file_it_names(self):
        target = os.path.join(self.home, "printed.pdf")
        self.env["KAVOR_DESKTOP_PRINT_TO"] = target
        run = self.spawn(TEST_PLATFORM_CARBON, "--gtest_filter=GtkPrintDialogsTest.*")
        dialog = self.find_window("^Print$")
        # The printers come in after the dialog shows; Return prints once the
        # file printer is chosen.
        def printed():
            if run.poll() is not None:
                return True
            subprocess.run(["xdotool", "windowfocus", "--sync", dialog, "key", "Return"], env=self.env,
                           capture_output=True, timeout=PATIENCE)
            time.sleep(0.5)
            return run.poll() is not None
        wait_until(printed, "the print dialog answered")
        out, err = run.communicate()
        self.assertEqual(run.returncode, 0, out + err)
        self.assertNotIn("[  SKIPPED ]", out)
        info = subprocess.run(["pdfinfo", target], capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(info.returncode, 0, info.stderr)
        pages = [line.split()[1] for line in info.stdout.splitlines() if line.startswith("Pages:")]
        self.assertEqual(pages, ["6"])


if __name__ == "__main__":
    if not os.environ.get(UNDER_XVFB) and shutil.which("xvfb-run"):
        os.environ[UNDER_XVFB] = "1"
        os.environ.pop("DISPLAY", None)
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", sys.executable] + sys.argv)
    if not os.environ.get(UNDER_XVFB):
        os.environ.pop("DISPLAY", None)
    KAVOR, KAVORCTL, TEST_PLATFORM_CARBON = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
