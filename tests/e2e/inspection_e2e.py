#!/usr/bin/env python3
"""Disc inspection driven from a shell: `kavorctl compare` answers as
`diff -r` and Python's filecmp do on trees that differ in content, names and
missing files, lists the differences and says by its exit status whether
there were any (0 none, 1 some, 2 an error); unreadable files and a copy
that vanishes midway are never identical.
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

if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
