#!/usr/bin/env python3
"""A folder written by the real program as a UDF DVD to an emulated DVD-R,
DVD+RW and DVD-RAM writer, driven by kavorctl alone: the medium is as long as
the image the program saves for the same disc, udfinfo reads it, its ISO 9660
side extracts as the folder, and mounted by the kernel's UDF driver (as root,
where it can) it is the folder.
Usage: dvd_writes_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import subprocess
import sys
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateHome
from udf_e2e import UDFHelpers


def run(*words):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE)


class DVDWriteTest(UDFHelpers, PrivateHome):
    def use_writer(self, kind):
        settings = os.path.join(self.config, "Kavor", "mmcsim.conf")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        self.medium = os.path.join(self.home, "disc-%s.bin" % kind)
        with open(settings, "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = %s\ncapacity = 65536\n" % (self.medium, kind))
        return settings

    def write_and_save(self, folder, image):
        self.start("--headless")
        self.run_ok("make", "dvd-udf")
        self.run_ok("add", folder)
        self.run_ok("save-image", image)
        self.run_ok("write", "--no-verify", "--no-eject")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def test_a_folder_written_to_each_dvd_medium_is_the_saved_image_and_reads_back(self):
        self.need("udfinfo", "xorriso", "diff")
        folder = self.make_folder()
        for kind in ("dvd-r", "dvd+rw", "dvd-ram"):
            with self.subTest(kind):
                settings = self.use_writer(kind)
                image = os.path.join(self.home, "saved-%s.iso" % kind)
                self.write_and_save(folder, image)
                exported = os.path.join(self.home, "written-%s.iso" % kind)
                tool = os.path.join(os.path.dirname(base.KAVOR), "mmcsim-export")
                done = run(tool, settings, exported)
                self.assertEqual(done.returncode, 0, done.stderr)
                # The disc's blocks (made anew for the write, so its dates
                # differ from the saved image's), then at most the zeros of
                # its last ECC block.
                saved, written = os.path.getsize(image), os.path.getsize(exported)
                self.assertGreaterEqual(written, saved)
                self.assertLess(written - saved, 16 * 2048)
                with open(exported, "rb") as f:
                    f.seek(saved)
                    self.assertEqual(f.read().count(0), written - saved)
                out = os.path.join(self.home, "OUT-%s" % kind)
                done = run("xorriso", "-osirrox", "on", "-indev", exported, "-extract", "/", out)
                self.assertEqual(done.returncode, 0, done.stderr)
                # The Mac side's desktop files stand hidden at the root as well.
                diff = run("diff", "-r", "-x", "Desktop DB", "-x", "Desktop DF", folder, out)
                self.assertEqual(diff.stdout + diff.stderr, "")
                self.run_tool("udfinfo", exported)
                skipped = self.mounted_diff(exported, folder, [])
                if os.path.isdir(os.path.join(self.home, "mnt")):
                    os.rmdir(os.path.join(self.home, "mnt"))
                if skipped:
                    print("%s: mount skipped (%s)" % (kind, skipped), file=sys.stderr)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
