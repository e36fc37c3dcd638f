#!/usr/bin/env python3
"""The disc inspection windows at the desktop: Disc Information and Compare
chosen from the Recorder menu with the mouse open their windows, and
Command-W closes them again; folders and files dragged from another program
onto the Compare window's wells make it ready to compare; Disc Label opens
the tattoo dialog, whose preview shows the chosen label on the ring of the
disc's free area (measured on the screen), whose invert box turns it, and
whose New Label button starts the label program the preferences name. Runs under its own X server
(xvfb-run), in a private home whose mmcsim.conf names one CD-R recorder, as
the desktop tests do.
Usage: inspection_desktop_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR PROBE [unittest args]"""
import os
import plistlib
import subprocess
import sys
import time
import unittest

import gtk_desktop_e2e as desktop
import kavor_e2e as base
from kavor_e2e import PATIENCE
from gtk_desktop_e2e import OnDesktop, measure_menu, menu_resources, python_with_gi, run
from gtk_services_e2e import DRAG_SOURCE

DISC_INFORMATION_COMMAND = 25031
COMPARE_COMMAND = 25042
DISC_LABEL_COMMAND = 25092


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

    def test_disc_information_follows_a_disc_ejected_while_it_shows(self):
        window = self.main_window()
        self.choose(window, DISC_INFORMATION_COMMAND)
        if not self.wait_for(lambda: self.shown_named("Blank disc")):
            self.fail("choosing Disc Information did not open its window; shown: %s" % self.shown_names())
        self.run_ok("eject")
        if not self.wait_for(lambda: self.shown_named("No disc")):
            self.fail("the window did not say the disc went; shown: %s" % self.shown_names())
        opened = self.shown_named("No disc")[0]
        self.assertEqual(run("xdotool", "windowfocus", "--sync", opened, "key", "ctrl+w").returncode, 0)
        self.wait_until(lambda: not self.shown_named("No disc"), "the window did not close with Command-W")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def test_compare_opens_from_the_menu(self):
        self.opens_and_closes(COMPARE_COMMAND, "Compare")


class CompareWellsTest(InspectionMenuTest):
    """Two folders, then two files, dragged from another program onto the
    Compare window's wells make it ready: Start takes a click and the
    comparison lists what differs."""

    # Places in the window as its description gives them: the middle of
    # each well, the Start button's middle, and the list (left, top, width,
    # height).
    ORIGINAL_WELL = (211, 66)
    COPY_WELL = (211, 114)
    START_BUTTON = (381, 410)
    LIST = (20, 146, 401, 188)
    ROW_HEIGHT = 15
    # The line under the list that names the selected row's file (width,
    # height, left, top).
    PATH_TEXT = (401, 14, 20, 340)

    def drag(self, path, to_x, to_y):
        """Drags the file or folder from a drag source of our own, placed
        beside the window, onto the point."""
        python = python_with_gi()
        if not python:
            self.skipTest("PyGObject is not installed: no program to drag from")
        source = subprocess.Popen([python, "-c", DRAG_SOURCE, path, "900", "500"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (source.terminate(), source.wait(timeout=PATIENCE)))
        found = run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^kavor-drag-source$")
        self.assertEqual(found.returncode, 0, found.stderr)
        sx, sy, sw, sh = self.geometry(found.stdout.split()[0])
        fx, fy = sx + sw // 2, sy + sh // 2
        self.assertEqual(run("xdotool", *base.pointer_to(fx, fy), "mousedown", "1").returncode, 0)
        # A drag begins once the mouse has moved a few pixels; the target
        # hears of it as the mouse moves over it.
        for step in range(1, 21):
            point = (fx + (to_x - fx) * step // 20, fy + (to_y - fy) * step // 20)
            self.assertEqual(run("xdotool", *base.pointer_to(*point)).returncode, 0)
        self.assertEqual(run("xdotool", *base.pointer_to(to_x + 1, to_y + 1), "mouseup", "1")
                         .returncode, 0)
        return source

    def list_has_a_row(self, window):
        left, top, width, height = self.LIST
        shot = self.snapshot(window, "list.png", "%dx%d+%d+%d" % (width - 24, 16, left + 4, top + 2))
        measured = run("convert", shot, "-colorspace", "gray", "-threshold", "50%", "-negate",
                       "-format", "%[fx:mean]", "info:")
        self.assertEqual(measured.returncode, 0, measured.stderr)
        return float(measured.stdout) > 0.005

    def second_row_names_its_file(self, window):
        """Clicks the list's second row: the line under the list names the
        file of the row, as it does for the first."""
        x, y, _, _ = self.geometry(window)
        left, top, width, _ = self.LIST
        row = top + self.ROW_HEIGHT + self.ROW_HEIGHT // 2
        self.assertEqual(run("xdotool", *base.pointer_to(x + left + width // 2, y + row), "click", "1").returncode, 0)
        def named():
            shot = self.snapshot(window, "path.png", "%dx%d+%d+%d" % self.PATH_TEXT)
            measured = run("convert", shot, "-colorspace", "gray", "-threshold", "50%", "-negate",
                           "-format", "%[fx:mean]", "info:")
            return measured.returncode == 0 and float(measured.stdout) > 0.005
        return self.wait_for(named)

    def drop_on_wells(self, window, original, copy):
        x, y, _, _ = self.geometry(window)
        for item, well in ((original, self.ORIGINAL_WELL), (copy, self.COPY_WELL)):
            area = "200x30+%d+%d" % (well[0] - 100, well[1] - 15)
            before = self.snapshot(window, "before.png", area)
            source = self.drag(item, x + well[0], y + well[1])
            # The drop's data comes from the source after the button is up:
            # the source stays until the well shows what it took.
            if not self.wait_for(lambda: self.differing_pixels(before, self.snapshot(window, "well.png", area)) > 0):
                self.settled_snapshot(window, "dropped.png")
                self.fail("the well did not take %s (see dropped.png in %s)" % (item, self.home))
            source.terminate()
            source.wait(timeout=PATIENCE)
            gone = lambda: run("xdotool", "search", "--onlyvisible", "--name", "^kavor-drag-source$").returncode != 0
            self.assertTrue(self.wait_for(gone), "the drag source did not go")

    def test_folders_or_files_dropped_on_both_wells_enable_start(self):
        original, copy = os.path.join(self.home, "Original"), os.path.join(self.home, "Copy")
        for folder, text in ((original, "first\n"), (copy, "second\n")):
            os.makedirs(folder)
            for name in ("notes.txt", "other.txt"):
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text)
        self.choose(self.main_window(), COMPARE_COMMAND)
        if not self.wait_for(lambda: self.shown_named("Compare")):
            self.fail("choosing Compare did not open its window; shown: %s" % self.shown_names())
        window = self.shown_named("Compare")[0]
        x, y, _, _ = self.geometry(window)
        # The window starts comparing folders; files dropped on its wells
        # turn its pop-up to files.
        popup = self.snapshot(window, "folders.png", "140x20+20+14")
        for kind, items in (("folders", (original, copy)),
                            ("files", (os.path.join(original, "notes.txt"), os.path.join(copy, "notes.txt")))):
            with self.subTest(kind=kind):
                self.drop_on_wells(window, *items)
                turned = self.differing_pixels(popup, self.snapshot(window, "popup.png", "140x20+20+14")) > 0
                self.assertEqual(turned, kind == "files", "the pop-up shows what the wells hold")
                self.assertFalse(self.list_has_a_row(window), "the list is empty before the comparison")
                self.assertEqual(run("xdotool", *base.pointer_to(x + self.START_BUTTON[0], y + self.START_BUTTON[1]),
                                     "click", "1").returncode, 0)
                if not self.wait_for(lambda: self.list_has_a_row(window)):
                    self.snapshot("root", "compare.png")
                    self.fail("Start did not compare the dropped %s (see compare.png in %s); shown: %s"
                              % (kind, self.home, self.shown_names()))
                if kind == "folders":
                    self.assertTrue(self.second_row_names_its_file(window), "the second row's file is not named")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class TattooDialogTest(InspectionMenuTest):
    """A recorder that prints tattoos, holding a closed CD-R whose free area
    starts at half its radius; the default label folder holds one black
    picture; the preferences name a stand-in label program that notes how it
    was started."""

    def setUp(self):
        super().setUp()
        folder = os.path.join(self.config, "Kavor")
        medium = os.path.join(self.home, "disc.bin")
        with open(os.path.join(folder, "mmcsim.conf"), "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\nvendor = YAMAHA\nproduct = CRW-F1\n"
                    "tattoo = 285 570\n" % medium)
        with open(medium + ".layout", "w") as f:
            f.write("session 1 final 0\ntrack 1 0 300 8 0 2 4 0\n")
        self.labels = os.path.join(self.home, "Documents", "Disc Labels")
        os.makedirs(self.labels)
        made = run("convert", "-size", "64x64", "xc:black", os.path.join(self.labels, "Black.png"))
        self.assertEqual(made.returncode, 0, made.stderr)
        self.noted = os.path.join(self.home, "started")
        program = os.path.join(self.home, "label program")
        with open(program, "w") as f:
            f.write("#!/bin/sh\n{ echo \"$KAVOR_DISC_USAGE\"; for a in \"$@\"; do echo \"$a\"; done; } > '%s.tmp'\n"
                    "mv '%s.tmp' '%s'\n" % (self.noted, self.noted, self.noted))
        os.chmod(program, 0o755)
        plist = os.path.join(folder, desktop.BUNDLE_ID + ".plist")
        with open(plist, "rb") as f:
            values = plistlib.load(f)
        values["LabelApplication"] = "'%s'" % program
        with open(plist, "wb") as f:
            plistlib.dump(values, f)

    def click_item(self, window, top, left, bottom, right):
        """Clicks the middle of a dialog item given as its resource places it."""
        x, y, _, _ = self.geometry(window)
        middle = (x + (left + right) // 2, y + (top + bottom) // 2)
        self.assertEqual(run("xdotool", "mousemove", str(middle[0]), str(middle[1]), "click", "1").returncode, 0)

    def dark_share(self, window, name):
        """The share of the preview's pixels that are dark on the screen."""
        shot = self.settled_snapshot(window, name)
        measured = run("convert", shot, "-crop", "196x196+23+23", "+repage", "-colorspace", "gray",
                       "-threshold", "50%", "-negate", "-format", "%[fx:mean]", "info:")
        self.assertEqual(measured.returncode, 0, measured.stderr)
        return float(measured.stdout)

    def test_the_dialog_previews_the_label_on_the_free_area_and_hands_off_to_the_label_program(self):
        window = self.main_window()
        self.choose(window, DISC_LABEL_COMMAND)
        if not self.wait_for(lambda: self.shown_named("Disc Tattoo")):
            self.fail("Disc Label did not open the tattoo dialog; shown: %s" % self.shown_names())
        dialog = self.shown_named("Disc Tattoo")[0]
        # The first idle time asks the recorder for its free area: the ring
        # of a black label then covers pi (98^2 - 49^2) of the 196 x 196
        # preview (43 % of the radius, before the answer, would cover more).
        ring = 3.14159265 * (98 * 98 - 49 * 49) / (196 * 196)
        self.wait_until(lambda: abs(self.dark_share(dialog, "plain.png") - ring) < 0.02,
                        "the preview does not show the label on the free area")
        self.click_item(dialog, 236, 20, 254, 120)
        self.wait_until(lambda: self.dark_share(dialog, "inverted.png") < 0.05, "invert did not turn the preview")
        self.click_item(dialog, 136, 300, 156, 500)
        self.wait_until(lambda: os.path.exists(self.noted), "New Label started no label program")
        with open(self.noted) as f:
            usage, description, folder = f.read().splitlines()
        self.assertEqual(usage, "50")
        self.assertEqual(os.path.realpath(folder), os.path.realpath(self.labels))
        with open(description, "rb") as f:
            self.assertEqual(len(f.read().split(b"\r")[0].split(b"\t")), 5)
        self.click_item(dialog, 264, 330, 284, 410)
        self.wait_until(lambda: not self.shown_named("Disc Tattoo"), "Cancel did not close the dialog")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)



class ListRowsTest(InspectionMenuTest):
    """The lists of the inspection windows lie inside a view of a window
    built of views: their rows must be drawn inside the list, where the
    window's description places it, and not offset by the list's place in
    the window. The recorder holds a closed CD-R with one data track."""

    # The list view as the window's description places it: left, top,
    # width, height.
    DISC_INFO_LIST = (20, 76, 440, 178)

    def setUp(self):
        super().setUp()
        medium = os.path.join(self.home, "disc.bin")
        with open(medium + ".layout", "w") as f:
            f.write("session 1 final 0\ntrack 1 0 300 8 0 2 4 0\n")

    def new_window(self, before):
        """The one window the program shows that was not shown before."""
        def shown():
            return [w for w in run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split()
                    if w not in before]
        self.wait_until(shown, "no new window showed; shown: %s" % self.shown_names())
        return max(shown(), key=lambda w: self.geometry(w)[2] * self.geometry(w)[3])

    def dark_share(self, window, name, area):
        """The share of dark pixels on the screen in an area of the window
        (left, top, width, height)."""
        shot = self.snapshot(window, name, "%dx%d+%d+%d" % (area[2], area[3], area[0], area[1]))
        measured = run("convert", shot, "-colorspace", "gray", "-threshold", "50%", "-negate",
                       "-format", "%[fx:mean]", "info:")
        self.assertEqual(measured.returncode, 0, measured.stderr)
        return float(measured.stdout)

    def rows_shown(self, window, list_place, row_height, rows):
        """Each of the first rows shows text inside the list (its border and
        scroll bar left out), and the list below them is empty."""
        left, top, width, height = list_place
        inside = left + 4, width - 24
        for row in range(rows):
            band = (inside[0], top + 2 + row * row_height, inside[1], row_height - 2)
            if self.dark_share(window, "row%d.png" % row, band) < 0.005:
                return False
        below = (inside[0], top + 4 + rows * row_height, inside[1], height - 8 - rows * row_height)
        return self.dark_share(window, "below.png", below) == 0

    def test_the_disc_information_track_list_draws_its_rows_inside_the_list(self):
        window = self.main_window()
        before = run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split()
        self.choose(window, DISC_INFORMATION_COMMAND)
        info = self.new_window(before)
        # A heading row for the session and a row for its track, 14 pixels
        # each, once the worker has read the disc.
        if not self.wait_for(lambda: self.rows_shown(info, self.DISC_INFO_LIST, 14, 2)):
            self.settled_snapshot(info, "disc-information.png")
            self.fail("the track list shows no rows inside the list (see disc-information.png in %s)" % self.home)
        self.assertEqual(run("xdotool", "windowfocus", "--sync", info, "key", "ctrl+w").returncode, 0)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class VideoCDExtractionTest(ListRowsTest):
    """A Video CD of two movies written to the emulated recorder: in the disc
    information window, track 2 selected and Extract MPEG clicked, the file
    named in the save dialog receives the track's MPEG data; a volume too
    small, a cancelled save dialog or sectors that cannot be read leave no
    file behind."""

    TRACK_2_ROW = (120, 76 + 2 + 2 * 14 + 7)
    EXTRACT_BUTTON = (200, 332)

    def setUp(self):
        super().setUp()
        self.need("ffmpeg", "ffprobe")
        os.remove(os.path.join(self.home, "disc.bin.layout"))
        movie = os.path.join(self.home, "one.mpg")
        base.ffmpeg("-f", "lavfi", "-i", "testsrc=size=352x240:rate=30000/1001:d=2", "-f", "lavfi", "-i",
                    "sine=sample_rate=44100:d=2", "-target", "ntsc-vcd", "-ac", "2", movie)
        self.start("--headless")
        self.run_ok("make", "video")
        self.run_ok("set", "video-format", "vcd")
        self.run_ok("set", "on-disc-menu", "false")
        self.run_ok("add", movie)
        self.run_ok("write", "--no-verify", "--no-eject")
        self.reference = os.path.join(self.home, "reference.mpg")
        self.run_ok("extract-mpeg", "2", self.reference)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def click(self, window, spot):
        x, y, _, _ = self.geometry(window)
        self.assertEqual(run("xdotool", "mousemove", str(x + spot[0]), str(y + spot[1]), "click", "1").returncode, 0)

    def open_disc_information(self):
        """The disc information window once it lists the disc's tracks."""
        window = self.main_window()
        before = run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split()
        self.choose(window, DISC_INFORMATION_COMMAND)
        info = self.new_window(before)
        left, top, width, _ = self.DISC_INFO_LIST
        track_2 = (left + 4, self.TRACK_2_ROW[1] - 6, width - 24, 12)
        if not self.wait_for(lambda: self.dark_share(info, "row.png", track_2) > 0.005):
            self.settled_snapshot(info, "disc-information.png")
            self.fail("the track list shows no tracks (see disc-information.png in %s)" % self.home)
        return info

    def extract_track_2(self, target, info=None, answer="Return"):
        """Selects track 2, clicks Extract MPEG, names target in the save
        dialog and answers it with that key; the disc information window."""
        info = info or self.open_disc_information()
        self.click(info, self.TRACK_2_ROW)
        before = run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split()
        # The button is enabled by the window's idle time once the MPEG track
        # is the one selected: a click before that goes unheard.
        def dialog_shown():
            self.click(info, self.EXTRACT_BUTTON)
            return self.wait_for(lambda: [w for w in run("xdotool", "search", "--onlyvisible", "--class", "kavor")
                                          .stdout.split() if w not in before])
        if not self.wait_for(dialog_shown):
            self.settled_snapshot(info, "extract.png")
            self.fail("Extract MPEG showed no save dialog (see extract.png in %s)" % self.home)
        chooser = self.new_window(before)
        self.assertEqual(run("xdotool", "windowfocus", "--sync", chooser, "key", "ctrl+a").returncode, 0)
        self.assertEqual(run("xdotool", "type", "--delay", "20", target).returncode, 0)
        # What shows after the dialog is answered is new against this.
        self.shown_before_saving = run("xdotool", "search", "--onlyvisible", "--class", "kavor").stdout.split()
        self.assertEqual(run("xdotool", "key", answer).returncode, 0)
        self.wait_until(lambda: chooser not in run("xdotool", "search", "--onlyvisible", "--class", "kavor")
                        .stdout.split(), "the save dialog did not close")
        return info

    def finish(self, info):
        self.assertEqual(run("xdotool", "windowfocus", "--sync", info, "key", "ctrl+w").returncode, 0)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return err

    def test_the_selected_track_is_extracted_as_the_script_command_extracts_it(self):
        target = os.path.join(self.home, "Track two.mpg")
        info = self.extract_track_2(target)
        with open(self.reference, "rb") as f:
            expected = f.read()
        self.assertGreater(len(expected), 0)

        def extracted():
            if not os.path.exists(target):
                return False
            with open(target, "rb") as f:
                return f.read() == expected
        self.wait_until(extracted, "the extracted file is not the script command's")
        probed = run("ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0",
                     target)
        self.assertEqual(probed.returncode, 0, probed.stderr)
        self.assertIn("mpeg1video,352,240", probed.stdout.split())
        self.finish(info)

    def test_a_target_volume_too_small_says_so_and_writes_nothing(self):
        small = os.path.join(self.home, "small")
        os.makedirs(small)
        mounted = run("mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", small)
        if mounted.returncode != 0:
            self.skipTest("no small volume can be mounted here: %s" % mounted.stderr)
        self.addCleanup(lambda: run("umount", small))
        info = self.extract_track_2(os.path.join(small, "track.mpg"))
        alert = self.new_window(self.shown_before_saving)
        self.assertEqual(run("xdotool", "windowfocus", "--sync", alert, "key", "Return").returncode, 0)
        self.wait_until(lambda: alert not in run("xdotool", "search", "--onlyvisible", "--class", "kavor")
                        .stdout.split(), "the alert did not close")
        self.assertEqual(os.listdir(small), [])
        err = self.finish(info)
        self.assertIn("There is not enough room on \u201csmall\u201d for the MPEG data", err)

    def test_a_cancelled_save_or_a_track_that_cannot_be_read_leaves_no_file(self):
        folder = os.path.join(self.home, "out")
        os.makedirs(folder)
        target = os.path.join(folder, "track.mpg")
        # The middle of track 2 (it lies from sector 602 on) cannot be read.
        with open(os.path.join(self.config, "Kavor", "mmcsim.conf"), "a") as f:
            f.write("fault = unreadable 700-710\n")
        info = self.extract_track_2(target, answer="Escape")
        info = self.extract_track_2(target, info)
        alert = self.new_window(self.shown_before_saving)
        self.assertEqual(run("xdotool", "windowfocus", "--sync", alert, "key", "Return").returncode, 0)
        self.wait_until(lambda: alert not in run("xdotool", "search", "--onlyvisible", "--class", "kavor")
                        .stdout.split(), "the alert did not close")
        self.assertEqual(os.listdir(folder), [])
        err = self.finish(info)
        # The cancel said nothing; the failed read says what went wrong.
        alerts = [line for line in err.splitlines() if line.startswith("alert ")]
        self.assertEqual(len(alerts), 1, err)
        self.assertIn("(Error code -36)", alerts[0])


if __name__ == "__main__":
    desktop.under_xvfb()
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR, desktop.PROBE = sys.argv[1:7]
    unittest.main(argv=[sys.argv[0]] + sys.argv[7:])
