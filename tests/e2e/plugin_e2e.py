#!/usr/bin/env python3
"""The file managers' "Add to Kavor Disc" action, run as GNOME Files runs it
(from the folder shown, the selected names as arguments), adds the files to
the disc of a running kavor --headless; xorriso lists them in the image the
disc is saved as.
Usage: plugin_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import shutil
import subprocess
import sys
import unittest

import kavor_e2e
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers

SCRIPT = os.path.join("ZurarIv.plugin", "nautilus", "scripts", "Add to Kavor Disc")


class FileManagerActionTest(ScriptHelpers, PrivateHome):
    def install_script(self):
        """The script where the installer puts it, as the bundle carries it."""
        folder = os.path.join(self.home, "data", "nautilus", "scripts")
        os.makedirs(folder)
        installed = os.path.join(folder, os.path.basename(SCRIPT))
        shutil.copy2(os.path.join(kavor_e2e.BUNDLE_DIR, "Resources", SCRIPT), installed)
        self.assertTrue(os.access(installed, os.X_OK))
        return installed

    def test_the_script_adds_the_selected_files_to_the_running_programs_disc(self):
        self.need("xorriso")
        script = self.install_script()
        shown = os.path.join(self.home, "Shown Folder")
        os.makedirs(shown)
        for name in ("-notes.txt", "two words.txt"):
            with open(os.path.join(shown, name), "w") as f:
                f.write(name + "\n")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        path = os.pathsep.join([os.path.dirname(os.path.abspath(kavor_e2e.KAVORCTL)),
                                os.path.dirname(os.path.abspath(kavor_e2e.KAVOR)),
                                os.environ.get("PATH", "")])
        run = subprocess.run([script, "-notes.txt", "two words.txt"], cwd=shown, env=dict(self.env, PATH=path),
                             capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        image = os.path.join(self.home, "added.iso")
        self.run_ok("save-image", image)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        listing = subprocess.run(["xorriso", "-indev", image, "-find", "/", "-type", "f"], capture_output=True,
                                 text=True, timeout=PATIENCE)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        self.assertIn("-notes.txt", listing.stdout)
        self.assertIn("two words.txt", listing.stdout)


if __name__ == "__main__":
    kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR, kavor_e2e.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
