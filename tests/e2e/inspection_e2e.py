#!/usr/bin/env python3
"""Disc inspection driven from a shell: `kavorctl compare` answers as
`diff -r` and Python's filecmp do on trees that differ in content, names and
missing files, lists the differences and says by its exit status whether
there were any (0 none, 1 some, 2 an error); unreadable files and a copy
that vanishes midway are never identical. `kavorctl labels` lists the label
folder as the tattoo dialog does, and `kavorctl tattoo --label` prints one of
them: the rings the emulated recorder kept, exported by mmcsim-export, are
read here.
Usage: inspection_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import filecmp
import os
import shutil
import subprocess
import sys
import threading
import time
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers

NOBODY = 65534


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def filecmp_equal(left, right):
    """filecmp's verdict, contents read in full."""
    compared = filecmp.dircmp(left, right, ignore=[])
    def same(d):
        if d.left_only or d.right_only or d.funny_files:
            return False
        _, mismatch, errors = filecmp.cmpfiles(d.left, d.right, d.common_files, shallow=False)
        return not mismatch and not errors and all(same(s) for s in d.subdirs.values())
    return same(compared)


class CompareScriptTest(ScriptHelpers, PrivateHome):
    def setUp(self):
        super().setUp()
        self.need("diff")

    def tree(self, name, files):
        root = os.path.join(self.home, name)
        os.makedirs(root, exist_ok=True)
        for path, data in files.items():
            write(os.path.join(root, path), data)
        return root

    def test_compare_answers_as_diff_and_filecmp_do_on_trees_that_differ(self):
        self.start("--headless", "--no-scan")
        base_files = {"a.txt": "first\n", "sub/b.txt": "second\n", "sub/deeper/c.bin": b"\x00\x01" * 99999}
        cases = [
            ("identical", {}, {}, []),
            ("content", {}, {"sub/b.txt": "SECOND\n"}, ["sub/b.txt"]),
            ("a late byte", {}, {"sub/deeper/c.bin": b"\x00\x01" * 99998 + b"\x00\x02"}, ["c.bin"]),
            ("length", {}, {"a.txt": "first and more\n"}, ["a.txt"]),
            ("a missing file", {"only.txt": "one side\n"}, {}, ["only.txt"]),
            ("a different name", {"name1": "n\n"}, {"name2": "n\n"}, ["name1", "name2"]),
        ]
        for number, (what, left_extra, right_extra, named) in enumerate(cases):
            with self.subTest(what):
                left = self.tree("L%d" % number, dict(base_files, **left_extra))
                right = self.tree("R%d" % number, dict(base_files, **right_extra))
                diff = subprocess.run(["diff", "-r", left, right], capture_output=True, timeout=PATIENCE)
                run = self.kavorctl("compare", left, right)
                self.assertEqual(run.returncode, diff.returncode, run.stdout + run.stderr)
                self.assertEqual(run.returncode == 0, filecmp_equal(left, right))
                lines = run.stdout.splitlines()
                self.assertEqual(len(lines), len(named), run.stdout)
                for name in named:
                    self.assertTrue(any(name in line for line in lines), "%s not in %r" % (name, run.stdout))
        # A file with itself and a file with its equal copy are identical;
        # two files that differ are not.
        files = self.tree("F", {"x": "same\n", "y": "same\n", "z": "other\n"})
        for first, second, status in (("x", "x", 0), ("x", "y", 0), ("x", "z", 1)):
            run = self.kavorctl("compare", os.path.join(files, first), os.path.join(files, second))
            self.assertEqual(run.returncode, status, run.stdout + run.stderr)

    def test_an_item_that_is_not_there_or_not_alike_is_an_error(self):
        self.start("--headless", "--no-scan")
        left = self.tree("L", {"a": "a\n"})
        for second in (os.path.join(self.home, "none"), os.path.join(left, "a")):
            run = self.kavorctl("compare", left, second)
            self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
            self.assertIn("error", run.stderr)
            self.assertEqual(run.stdout, "")

    def test_an_unreadable_file_is_a_difference_never_identical(self):
        left = self.tree("L", {"secret": "same\n", "open": "o\n"})
        right = self.tree("R", {"secret": "same\n", "open": "o\n"})
        os.chmod(os.path.join(right, "secret"), 0)
        prefix = []
        if os.geteuid() == 0:
            # Root reads every file: the program runs as nobody instead.
            self.need("setpriv")
            for folder, _, names in os.walk(self.home):
                for name in [""] + names:
                    os.chown(os.path.join(folder, name), NOBODY, NOBODY)
            prefix = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"]
        self.program = subprocess.Popen(prefix + [base.KAVOR, "--headless", "--no-scan"], env=self.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.wait_listening()
        run = subprocess.run(prefix + [base.KAVORCTL, "compare", left, right], env=self.env, capture_output=True,
                             text=True, timeout=PATIENCE)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("secret", run.stdout)
        self.assertNotIn("open", run.stdout)

    def wait_listening(self):
        folder = os.path.join(self.runtime, "kavor")
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if self.program.poll() is not None:
                self.fail("kavor ended at start: %s" % self.program.stderr.read())
            if os.path.isdir(folder) and any(base.listens(os.path.join(folder, n)) for n in os.listdir(folder)):
                return
            time.sleep(0.05)
        self.fail("kavor never listened")

    def test_a_copy_that_vanishes_midway_is_never_identical(self):
        """The copy is removed while the comparison runs. A comparison that
        ends before the removal reaches it may rightly answer identical, so
        the tree grows until one is caught midway; that one must answer
        different or failed."""
        self.start("--headless", "--no-scan")
        chunk = os.urandom(64 * 1024)
        caught = None
        for attempt in range(5):
            left = os.path.join(self.home, "L%d" % attempt)
            right = os.path.join(self.home, "R%d" % attempt)
            count = 200 * 4 ** attempt
            for i in range(count):
                write(os.path.join(left, "d%02d" % (i % 20), "f%05d.bin" % i), chunk)
            shutil.copytree(left, right)
            remover = threading.Thread(target=lambda: (time.sleep(0.05), shutil.rmtree(right, ignore_errors=True)))
            remover.start()
            run = self.kavorctl("compare", left, right)
            remover.join()
            shutil.rmtree(left, ignore_errors=True)
            self.assertIn(run.returncode, (0, 1, 2), run.stdout + run.stderr)
            if run.returncode != 0:
                caught = run
                break
        self.assertIsNotNone(caught, "every comparison answered identical although its copy went")
        # The program still runs and compares.
        files = self.tree("F", {"a": "same\n"})
        again = self.kavorctl("compare", files, files)
        self.assertEqual(again.returncode, 0, again.stderr)

    def test_a_cancelled_comparison_is_an_error_never_a_difference(self):
        """kavorctl cancel while two equal trees are compared: the answer is
        neither identical nor different, but an error that says so. A
        comparison that ends before the cancel reaches it rightly answers
        identical, so the tree grows until one is caught midway."""
        self.start("--headless", "--no-scan")
        chunk = os.urandom(256 * 1024)
        caught = None
        for attempt in range(4):
            left = os.path.join(self.home, "L%d" % attempt)
            right = os.path.join(self.home, "R%d" % attempt)
            for i in range(100 * 4 ** attempt):
                write(os.path.join(left, "f%05d.bin" % i), chunk)
            shutil.copytree(left, right)
            result = {}
            runner = threading.Thread(target=lambda: result.setdefault("run", self.kavorctl("compare", left, right)))
            runner.start()
            time.sleep(0.2)
            self.kavorctl("cancel")
            runner.join(120)
            shutil.rmtree(left, ignore_errors=True)
            shutil.rmtree(right, ignore_errors=True)
            run = result["run"]
            self.assertIn(run.returncode, (0, 2), run.stdout + run.stderr)
            if run.returncode != 0:
                caught = run
                break
        self.assertIsNotNone(caught, "every comparison ended before its cancel")
        self.assertEqual(caught.stdout, "")
        self.assertIn("cancel", caught.stderr.lower())

class TattooScriptTest(ScriptHelpers, PrivateHome):
    """A recorder that prints tattoos, holding a closed CD-R whose free area
    runs from radius 285 to 570, and a label folder of ImageMagick pictures."""

    def setUp(self):
        super().setUp()
        self.need("convert")
        folder = os.path.join(self.config, "Kavor")
        os.makedirs(folder)
        self.settings = os.path.join(folder, "mmcsim.conf")
        medium = os.path.join(self.home, "disc.bin")
        with open(self.settings, "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\nvendor = YAMAHA\nproduct = CRW-F1\n"
                    "tattoo = 285 570\n" % medium)
        with open(medium + ".layout", "w") as f:
            f.write("session 1 final 0\ntrack 1 0 300 8 0 2 4 0\n")
        self.labels = os.path.join(self.home, "Labels with ‘quotes’")
        os.makedirs(self.labels)
        # A black disc of 80 % of the picture's half side: on the disc, dark
        # up to radius 0.8 x 570 = 456.
        self.picture("Circle.png", "-size 200x200 xc:white -fill black -draw 'circle 100,100 100,20'")
        self.picture("Grey.png", "-size 64x64 xc:gray")
        with open(os.path.join(self.labels, "notes.txt"), "w") as f:
            f.write("not a label\n")

    def picture(self, name, drawing):
        made = subprocess.run("convert %s '%s'" % (drawing, os.path.join(self.labels, name)), shell=True,
                              capture_output=True, timeout=PATIENCE)
        self.assertEqual(made.returncode, 0, made.stderr)

    def rings(self):
        """The printed rings: the first and last radius, and one row a ring."""
        exported = os.path.join(self.home, "tattoo.pgm")
        tool = os.path.join(os.path.dirname(base.KAVOR), "mmcsim-export")
        run = subprocess.run([tool, self.settings, exported], capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(exported, "rb") as f:
            data = f.read()
        fields = data.split(b"\n", 4)
        self.assertEqual(fields[0], b"P5")
        inner, outer = (int(n) for n in fields[1].split()[2::2])
        width, height = (int(n) for n in fields[2].split())
        pixels = fields[4]
        self.assertEqual(len(pixels), width * height)
        return inner, outer, [pixels[row * width:(row + 1) * width] for row in range(height)]

    def test_a_label_of_the_folder_is_listed_and_printed_dark_where_it_is_dark(self):
        self.start("--headless")
        listed = self.kavorctl("labels", "--folder", self.labels)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.split("\n")[:2], ["Circle", "Grey"])
        self.run_ok("tattoo", "--label", "Circle")
        inner, outer, rows = self.rings()
        self.assertEqual((inner, outer), (285, 570))
        mean = [sum(row) / len(row) for row in rows]
        # Not inverted: dark picture, low bytes.
        for radius in range(285, 445):
            self.assertLess(mean[radius - inner], 8, "radius %d" % radius)
        for radius in range(468, 570):
            self.assertGreater(mean[radius - inner], 247, "radius %d" % radius)

    def test_names_that_are_not_labels_and_a_missing_folder_are_refused_and_nothing_is_printed(self):
        self.start("--headless")
        cases = [
            ("a name the folder lacks", ["tattoo", "--folder", self.labels, "--label", "Square"], "-43"),
            ("a file that is no label", ["tattoo", "--folder", self.labels, "--label", "notes"], "-43"),
            ("a folder that is gone", ["tattoo", "--folder", os.path.join(self.home, "gone"), "--label", "Grey"],
             "-43"),
            ("a file as the folder", ["tattoo", "--folder", os.path.join(self.labels, "Grey.png"), "--label", "Grey"],
             "-120"),
            ("a file that is no picture", ["tattoo", os.path.join(self.labels, "notes.txt")], "-10000"),
        ]
        for what, words, number in cases:
            with self.subTest(what):
                run = self.kavorctl(*words)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertIn(number, run.stderr)
        exported = subprocess.run([os.path.join(os.path.dirname(base.KAVOR), "mmcsim-export"), self.settings,
                                   os.path.join(self.home, "tattoo.pgm")], capture_output=True, text=True,
                                  timeout=PATIENCE)
        self.assertNotEqual(exported.returncode, 0)
        self.assertIn("no disc tattoo", exported.stderr)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
