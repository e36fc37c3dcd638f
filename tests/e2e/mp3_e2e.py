#!/usr/bin/env python3
"""MP3 discs made by the real program driven by kavorctl, read back by
isoinfo: MP3 files without the ".mp3" suffix get it when the user agrees,
and the image is not made when the user cancels.
Usage: mp3_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PrivateHome, ScriptHelpers, PATIENCE  # noqa: E402
from udf_e2e import apple_double  # noqa: E402

# The answers of alert 544, the MP3 files without their suffix.
ADD_SUFFIX, CANCEL = 1, 3


class MP3DiscTest(ScriptHelpers, PrivateHome):
    def make_folder(self):
        """Files typed by their AppleDouble partners: an MP3 without a
        suffix, one with an upper-case suffix, and a text file without one."""
        folder = os.path.join(self.home, "MP3S")
        os.mkdir(folder)
        for name, finder_type in (("song", b"MPG3"), ("LOUD.MP3", b"MPG3"), ("notes", b"TEXT")):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"\xff\xfb\x90\x64" + bytes(413))
            with open(os.path.join(folder, "._" + name), "wb") as f:
                f.write(apple_double(finder_type + b"KAVR", b""))
        return folder

    def save_image(self, answer):
        """The MP3 disc of the folder saved as an image with the alert
        answered; kavorctl's result of the save and the image's path."""
        answers = os.path.join(self.home, "answers")
        with open(answers, "w") as f:
            f.write("%d\n" % answer)
        self.start("--headless", "--no-scan", "--answers", answers)
        self.run_ok("make", "mp3")
        self.run_ok("add", self.make_folder())
        image = os.path.join(self.home, "out.iso")
        saved = self.kavorctl("save-image", image)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return saved, image

    def joliet_names(self, image):
        run = subprocess.run(["isoinfo", "-J", "-l", "-i", image], capture_output=True, text=True,
                             timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, run.stderr)
        names = set()
        for line in run.stdout.splitlines():
            match = re.search(r"\]\s+(.+?)\s*$", line)
            if match and match.group(1) not in (".", ".."):
                names.add(match.group(1))
        return names

    def test_an_mp3_file_without_its_suffix_gets_it_when_the_user_agrees(self):
        self.need("isoinfo")
        saved, image = self.save_image(ADD_SUFFIX)
        self.assertEqual(saved.returncode, 0, saved.stderr)
        names = self.joliet_names(image)
        self.assertIn("song.mp3", names)
        self.assertNotIn("song", names)
        # Only MP3 files lacking the suffix in any case are renamed.
        self.assertIn("LOUD.MP3", names)
        self.assertIn("notes", names)

    def test_cancelling_the_suffix_question_makes_no_image(self):
        saved, image = self.save_image(CANCEL)
        self.assertNotEqual(saved.returncode, 0)
        self.assertFalse(os.path.exists(image))


if __name__ == "__main__":
    kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR, kavor_e2e.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
