#!/usr/bin/env python3
"""The program never waits for what cannot come: a document saved and opened
again finds its items and becomes an image; a question in a headless run is
answered from the answers file or refused at once; SIGTERM and SIGINT end the
program whatever it does (idle with unsaved items, saving an image, waiting
for a disc) and leave no working files; kavorctl cancel ends a wait; a stale
working file of an image is removed by the next save to that name.
Usage: ending_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers


def checksums(folder):
    """Relative path to SHA-256 of every file below folder, but for the
    desktop database files a volume may carry for the other platform."""
    sums = {}
    for top, _, names in os.walk(folder):
        for name in names:
            if name in ("Desktop DB", "Desktop DF"):
                continue
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                sums[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return sums


def leftovers(folder):
    """Working files of image saves lying in folder."""
    return sorted(name for name in os.listdir(folder) if "partial" in name)


class Ending(ScriptHelpers, PrivateHome):
    def extract(self, image):
        """The image's files as 7-Zip reads them."""
        self.need("7z")
        out = os.path.join(self.home, "OUT-%d" % len(os.listdir(self.home)))
        done = subprocess.run(["7z", "x", "-y", "-o" + out, image], capture_output=True, text=True,
                              timeout=PATIENCE)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return out

    def image_tree(self, image):
        """The extracted folder that stands for the added one: the volume's
        root when the folder became the volume, else the folder in it."""
        out = self.extract(image)
        inside = os.path.join(out, "DIR")
        return inside if os.path.isdir(inside) else out

    def xorriso_files(self, image):
        """The files' paths below the volume's root as xorriso lists them."""
        self.need("xorriso")
        done = subprocess.run(["xorriso", "-indev", image, "-find", "/", "-type", "f"], capture_output=True,
                              text=True, timeout=PATIENCE)
        self.assertEqual(done.returncode, 0, done.stderr)
        return sorted(line.strip().strip("'").lstrip("/") for line in done.stdout.splitlines()
                      if line.startswith("'/"))

    def signal_ends(self, sent):
        """The signal ends the program at once, as a quit would, and it says
        that what was not saved is lost."""
        self.program.send_signal(sent)
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return err

    def wait_until(self, condition, what):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if condition():
                return
            if self.program.poll() is not None:
                self.fail("kavor ended while waiting for %s: %s" % (what, self.program.stderr.read()))
            time.sleep(0.02)
        self.fail("never came: " + what)


class ReopenedDocumentTest(Ending):
    """A saved document, opened in a later run, still finds its items."""

    def save_document(self, folder):
        document = os.path.join(self.home, "disc.kvr")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", "--title", "REOPENED", folder)
        self.run_ok("save", document)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)
        return document

    def test_a_reopened_document_becomes_an_image_of_its_unchanged_files(self):
        folder = self.make_folder()
        document = self.save_document(folder)
        self.start("--headless", "--no-scan")
        self.run_ok("open", document)
        image = os.path.join(self.home, "reopened.iso")
        self.run_ok("save-image", image)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertNotIn("can no longer be found", err)
        self.assertEqual(checksums(self.image_tree(image)), checksums(folder))
        self.assertIn("sub/deeper/c.bin", "\n".join(self.xorriso_files(image)).replace("DIR/", ""))

    def test_a_missing_item_is_a_question_answered_from_the_answers_file_or_refused_at_once(self):
        # (answers file lines, whether an image is made)
        cases = ((None, False), ("2\n", False), ("1\n", True))
        folder = self.make_folder()
        document = self.save_document(folder)
        os.remove(os.path.join(folder, "sub", "b.txt"))
        for answers, made in cases:
            with self.subTest(answers=answers):
                options = ["--headless", "--no-scan"]
                if answers is not None:
                    path = os.path.join(self.home, "answers")
                    with open(path, "w") as f:
                        f.write(answers)
                    options += ["--answers", path]
                self.start(*options)
                self.run_ok("open", document)
                image = os.path.join(self.home, "missing.iso")
                saved = self.kavorctl("save-image", image)
                self.assertEqual(saved.returncode == 0, made, saved.stderr)
                self.run_ok("quit", "--saving", "no")
                code, err = self.ended()
                self.assertEqual(code, 0, err)
                self.assertIn("alert 1042", err)
                self.assertEqual(os.path.exists(image), made)
                self.assertEqual(leftovers(self.home), [])
                if made:
                    files = self.xorriso_files(image)
                    self.assertFalse(any(name.endswith("b.txt") for name in files), files)
                    self.assertTrue(any(name.endswith("a.txt") for name in files), files)
                    os.remove(image)


class SignalTest(Ending):
    """SIGTERM and SIGINT end the program whatever it does."""

    def test_idle_with_unsaved_items_each_signal_ends_the_program_and_says_nothing_was_saved(self):
        folder = self.make_folder()
        for sent in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sent.name):
                self.start("--headless", "--no-scan")
                self.run_ok("make", "files-and-folders")
                self.run_ok("add", folder)
                err = self.signal_ends(sent)
                self.assertIn("unsaved changes are not saved", err)

    def make_big_sparse_tree(self):
        folder = os.path.join(self.home, "BIG")
        os.makedirs(os.path.join(folder, "inner"))
        for index in range(6):
            with open(os.path.join(folder, "inner" if index % 2 else "", "part%d.bin" % index), "wb") as f:
                f.truncate(1 << 30)
        return folder

    def test_a_signal_during_an_image_save_stops_it_and_leaves_no_working_files(self):
        folder = self.make_big_sparse_tree()
        target_folder = os.path.join(self.home, "images")
        os.mkdir(target_folder)
        for sent in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sent.name):
                self.start("--headless", "--no-scan")
                self.run_ok("make", "files-and-folders")
                self.run_ok("add", folder)
                image = os.path.join(target_folder, "big.iso")
                saving = subprocess.Popen([base.KAVORCTL, "save-image", image], env=self.env,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    self.wait_until(lambda: leftovers(target_folder), "the image's working file")
                    self.signal_ends(sent)
                    saving.communicate(timeout=PATIENCE)
                finally:
                    if saving.poll() is None:
                        saving.kill()
                        saving.wait()
                self.assertEqual(leftovers(target_folder), [])
                self.assertFalse(os.path.exists(image))

    def test_working_files_of_a_killed_save_are_removed_by_the_next_save_to_that_name(self):
        big = self.make_big_sparse_tree()
        image = os.path.join(self.home, "out.iso")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", big)
        saving = subprocess.Popen([base.KAVORCTL, "save-image", image], env=self.env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: saving.poll() is None and (saving.kill(), saving.wait()))
        self.wait_until(lambda: leftovers(self.home), "the image's working file")
        # Nothing may clean up after SIGKILL: what it leaves is stale.
        self.program.kill()
        self.program.communicate(timeout=PATIENCE)
        saving.communicate(timeout=PATIENCE)
        stale = leftovers(self.home)
        self.assertIn(".out.iso.partial", stale)
        shutil.rmtree(os.path.join(self.runtime, "kavor"), ignore_errors=True)
        folder = self.make_folder()
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)
        self.run_ok("save-image", image)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)
        self.assertEqual(leftovers(self.home), [])
        self.assertEqual(checksums(self.image_tree(image)), checksums(folder))


class CheckStopTest(Ending):
    """A cancel while the disc's files are checked, before anything is
    written, stops the save: it fails, and no image is left under its name."""

    FILES, FOLDERS = 40000, 40

    def make_many_files(self):
        folder = os.path.join(self.home, "MANY")
        for index in range(self.FOLDERS):
            os.makedirs(os.path.join(folder, "f%02d" % index))
        for index in range(self.FILES):
            open(os.path.join(folder, "f%02d" % (index % self.FOLDERS), "%05d" % index), "wb").close()
        return folder

    def test_a_cancel_while_the_files_are_checked_stops_the_save_and_leaves_no_image(self):
        folder = self.make_many_files()
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)
        image = os.path.join(self.home, "many.iso")
        saving = subprocess.Popen([base.KAVORCTL, "save-image", image], env=self.env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: saving.poll() is None and (saving.kill(), saving.wait()))
        # Before the save is under way there is nothing to cancel. The save
        # takes no event before its check lets them in, so the first cancel
        # taken lands in the check.
        self.wait_until(lambda: self.kavorctl("cancel").returncode == 0, "a cancel taken")
        _, err = saving.communicate(timeout=PATIENCE)
        self.assertNotEqual(saving.returncode, 0, "the save was cancelled")
        self.assertFalse(os.path.exists(image))
        self.assertEqual(leftovers(self.home), [])
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)


class DiscWaitTest(Ending):
    """A recorder whose disc is written and closed: a wait for a blank one
    ends only when told."""

    def setUp(self):
        super().setUp()
        settings = os.path.join(self.config, "Kavor", "mmcsim.conf")
        os.makedirs(os.path.dirname(settings))
        medium = os.path.join(self.home, "disc.bin")
        with open(settings, "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\n" % medium)
        with open(medium, "wb") as f:
            f.write(b"\0" * 2352 * 300)
        with open(medium + ".layout", "w") as f:
            f.write("session 1 closed\ntrack 1 0 300 8 0\n")

    # (what starts the wait, whether the verb answers at once)
    WAITS = ((("request-blank",), False), (("write", "--async", "--no-verify"), True))

    def start_waiting(self, words, answers_at_once):
        folder = os.path.join(self.home, "DIR")
        if not os.path.isdir(folder):
            folder = self.make_folder()
        self.start("--headless")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)
        waiting = subprocess.Popen([base.KAVORCTL] + list(words), env=self.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        self.addCleanup(lambda: waiting.poll() is None and (waiting.kill(), waiting.wait()))
        if answers_at_once:
            self.assertEqual(waiting.wait(timeout=PATIENCE), 0, waiting.stderr.read())
        self.wait_until(lambda: self.kavorctl("get", "busy").stdout.strip() == "true", "the wait")
        return waiting

    def test_kavorctl_cancel_ends_the_wait_and_the_program_then_quits(self):
        for words, at_once in self.WAITS:
            with self.subTest(wait=words[0]):
                waiting = self.start_waiting(words, at_once)
                self.run_ok("cancel")
                _, err = waiting.communicate(timeout=PATIENCE)
                if not at_once:
                    self.assertNotEqual(waiting.returncode, 0, "the request was not met")
                self.wait_until(lambda: self.kavorctl("get", "busy").stdout.strip() == "false", "the wait's end")
                if at_once:
                    self.assertNotEqual(self.run_ok("status").split()[0], "101")
                self.run_ok("quit", "--saving", "no")
                code, err = self.ended()
                self.assertEqual(code, 0, err)

    def test_sigterm_ends_the_program_while_it_waits_for_a_disc(self):
        for words, at_once in self.WAITS:
            with self.subTest(wait=words[0]):
                waiting = self.start_waiting(words, at_once)
                self.signal_ends(signal.SIGTERM)
                waiting.communicate(timeout=PATIENCE)
                self.assertEqual(leftovers(self.home), [])


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
