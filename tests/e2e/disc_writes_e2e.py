#!/usr/bin/env python3
"""Discs written by the real program to an emulated recorder, driven by
kavorctl alone, and read back from the medium by public tools: a folder on a
blank CD-R, a session added to a disc that holds one, disc images burned as
they are.
Usage: disc_writes_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import re
import subprocess
import sys
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers


def run(*words, **options):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE, **options)


class EmulatedDisc(ScriptHelpers, PrivateHome):
    """A private home whose mmcsim.conf names one CD-R recorder."""

    def setUp(self):
        super().setUp()
        self.settings = os.path.join(self.config, "Kavor", "mmcsim.conf")
        os.makedirs(os.path.dirname(self.settings))
        self.medium = os.path.join(self.home, "disc.bin")
        with open(self.settings, "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\n" % self.medium)

    def put_closed_session(self, image):
        """The medium holds image as one closed data session from block 0,
        2352 bytes a block as the emulator keeps a CD."""
        with open(image, "rb") as f:
            data = f.read()
        with open(self.medium, "wb") as out:
            for at in range(0, len(data), 2048):
                out.write(data[at:at + 2048].ljust(2352, b"\0"))
        with open(self.medium + ".layout", "w") as f:
            f.write("session 1 closed\ntrack 1 0 %d 8 0\n" % (len(data) // 2048))

    def export(self, name, *options):
        tool = os.path.join(os.path.dirname(base.KAVOR), "mmcsim-export")
        path = os.path.join(self.home, name)
        done = run(tool, self.settings, path, *options)
        self.assertEqual(done.returncode, 0, done.stderr)
        return path

    def write(self, kind, *items):
        self.start("--headless")
        self.run_ok("make", kind)
        self.run_ok("add", *items)
        self.run_ok("write", "--no-verify")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def extract(self, image, *load):
        out = os.path.join(self.home, "OUT-%d" % len(os.listdir(self.home)))
        done = run("xorriso", *load, "-osirrox", "on", "-indev", image, "-extract", "/", out)
        self.assertEqual(done.returncode, 0, done.stderr)
        return out

    def assert_same_tree(self, folder, out):
        # The Mac side's desktop files stand hidden at the root of the ISO
        # tree as well; everything else is the folder as it was.
        diff = run("diff", "-r", "-x", "Desktop DB", "-x", "Desktop DF", folder, out)
        self.assertEqual(diff.stdout + diff.stderr, "")

    def make_old_disc(self):
        old = os.path.join(self.home, "old")
        os.makedirs(os.path.join(old, "docs"))
        with open(os.path.join(old, "docs", "letter.txt"), "w") as f:
            f.write("kept from the first session\n")
        with open(os.path.join(old, "photo.raw"), "wb") as f:
            f.write(os.urandom(300000))
        s1 = os.path.join(self.home, "s1.iso")
        made = run("xorriso", "-as", "mkisofs", "-J", "-V", "OLD", "-o", s1, old)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.put_closed_session(s1)
        return old

    def make_new_folder(self):
        new = os.path.join(self.home, "new")
        os.makedirs(new)
        with open(os.path.join(new, "added.txt"), "w") as f:
            f.write("written in the second session\n")
        return new

    def session_starts(self):
        """The first block of each session, from the emulator's table of
        contents (its layout file beside the medium)."""
        with open(self.medium + ".layout") as f:
            layout = f.read()
        return [int(m.group(1)) for m in re.finditer(r"^session \d+.*\ntrack \d+ (\d+)", layout, re.M)]

    def volume_id(self, image, start):
        info = run("isoinfo", "-d", "-T", str(start), "-i", image)
        self.assertEqual(info.returncode, 0, info.stderr)
        return re.search(r"^Volume id: *(.*)$", info.stdout, re.M).group(1).strip()


class FolderWriteTest(EmulatedDisc):
    def test_a_folder_written_to_a_blank_cd_r_reads_back_equal(self):
        self.need("xorriso", "diff")
        folder = self.make_folder()
        self.write("files-and-folders", folder)
        self.assert_same_tree(folder, self.extract(self.export("disc.iso")))


class AppendTest(EmulatedDisc):
    """A disc that holds one session made elsewhere gets a second one; the
    old files are taken over into the new tree."""

    def test_a_second_session_keeps_the_old_files_byte_for_byte(self):
        self.need("xorriso", "isoinfo", "diff")
        old, new = self.make_old_disc(), self.make_new_folder()
        self.write("iso9660", new)
        image = self.export("whole.iso", "--whole")
        starts = self.session_starts()
        self.assertEqual(len(starts), 2, starts)
        self.assertEqual(starts[0], 0)
        # Each session's volume stands where the table of contents says.
        self.assertEqual(self.volume_id(image, starts[0]), "OLD")
        self.assertEqual(self.volume_id(image, starts[1]), "NEW")
        listing = run("isoinfo", "-T", str(starts[1]), "-i", image, "-l")
        self.assertEqual(listing.returncode, 0, listing.stderr)
        for name in ("ADDED.TXT", "LETTER.TXT", "PHOTO.RAW"):
            self.assertIn(name, listing.stdout.upper())
        # The new session's tree (ISO 9660 names, the disc's naming) holds the
        # old files where they were and the new one at the root; the first
        # session still reads as it was made.
        last = self.extract(image, "-load", "sbsector", str(starts[1]))
        for source, name in ((os.path.join(old, "docs", "letter.txt"), "DOCS/LETTER.TXT"),
                             (os.path.join(old, "photo.raw"), "PHOTO.RAW"),
                             (os.path.join(new, "added.txt"), "ADDED.TXT")):
            self.assertEqual(run("cmp", source, os.path.join(last, name)).returncode, 0, name)
        self.assert_same_tree(old, self.extract(image, "-load", "sbsector", "0"))


class FilesAndFoldersSessionTest(EmulatedDisc):
    """A files-and-folders disc written onto a disc that holds a session of
    its own kind: the Mac side of the new session could not show the old
    files, so the write is refused with why, and the disc is left as it was;
    an ISO 9660 disc, as the refusal advises, continues the session."""

    REFUSAL = ("This disc already holds a session whose files the new session would hide: a disc with a Mac"
               " (HFS) side cannot refer to the files of an earlier session, so make an iso9660 disc to add a"
               " session that keeps them.")

    def test_a_second_session_is_refused_with_why_and_an_iso9660_one_keeps_the_old_files(self):
        self.need("xorriso", "isoinfo", "cmp")
        old, new = self.make_folder(), self.make_new_folder()
        self.start("--headless")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", old)
        self.run_ok("write", "--session", "--no-verify", "--no-eject")
        with open(self.medium, "rb") as f:
            first = f.read()
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", new)
        refused = self.kavorctl("write", "--session", "--no-verify", "--no-eject")
        # As every failed write, in an alert and in the script's failure.
        self.assertEqual(refused.returncode, 1)
        self.assertIn("a disc with a Mac (HFS) side cannot refer to the files of an earlier session", refused.stderr)
        with open(self.medium, "rb") as f:
            self.assertTrue(f.read() == first, "the refused write left the medium as it was")
        self.assertEqual(len(self.session_starts()), 1)
        self.run_ok("make", "iso9660")
        self.run_ok("add", new)
        self.run_ok("write", "--no-verify")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertIn(self.REFUSAL, err)
        image = self.export("whole.iso", "--whole")
        starts = self.session_starts()
        self.assertEqual(len(starts), 2, starts)
        # The last session's tree holds the first session's files as they
        # were and the new one beside them.
        last = self.extract(image, "-load", "sbsector", str(starts[1]))
        for source, name in ((os.path.join(old, "a.txt"), "A.TXT"),
                             (os.path.join(old, "sub", "deeper", "c.bin"), "SUB/DEEPER/C.BIN"),
                             (os.path.join(new, "added.txt"), "ADDED.TXT")):
            self.assertEqual(run("cmp", source, os.path.join(last, name)).returncode, 0, name)
        self.assert_same_tree(old, self.extract(image, "-load", "sbsector", "0"))

    def test_after_an_audio_session_a_files_and_folders_session_is_written(self):
        """Nothing is hidden when the last session holds sound."""
        self.need("isoinfo")
        with open(self.medium, "wb") as out:
            out.write(os.urandom(900 * 2352))
        with open(self.medium + ".layout", "w") as f:
            f.write("session 1 closed\ntrack 1 0 900 0 1 0 0 0 0\n")
        folder = self.make_folder()
        self.write("files-and-folders", folder)
        starts = self.session_starts()
        self.assertEqual(len(starts), 2, starts)
        # Ahead of the volume lie no data blocks: isoinfo reads it from its
        # session's start.
        image = self.export("whole.iso", "--whole")
        at = ("isoinfo", "-J", "-T", str(starts[1]), "-i", image)
        listing = run(*at, "-f")
        self.assertEqual(listing.returncode, 0, listing.stderr)
        self.assertEqual(sorted(listing.stdout.splitlines()), ["/Desktop DB", "/Desktop DF", "/a.txt", "/sub",
                                                               "/sub/b.txt", "/sub/deeper", "/sub/deeper/c.bin"])
        with open(os.path.join(folder, "sub", "deeper", "c.bin"), "rb") as f:
            data = subprocess.run(at + ("-x", "/sub/deeper/c.bin"), capture_output=True, timeout=PATIENCE).stdout
            self.assertTrue(data == f.read(), "c.bin as it was")


class ImageWriteTest(EmulatedDisc):
    """A disc image burned as a CD-ROM data track is on the medium sector for
    sector."""

    def make_image(self):
        folder = self.make_folder()
        image = os.path.join(self.home, "made.iso")
        made = run("xorriso", "-as", "mkisofs", "-J", "-V", "IMAGE", "-o", image, folder)
        self.assertEqual(made.returncode, 0, made.stderr)
        return image

    def test_a_plain_image_is_written_sector_for_sector(self):
        self.need("xorriso", "cmp")
        image = self.make_image()
        self.write("cd-rom", image)
        with open(image, "rb") as f:
            made = f.read()
        with open(self.export("disc.iso"), "rb") as f:
            track = f.read()
        # A data track is never shorter than four seconds: the recorder pads
        # a small image with zeros after its own sectors.
        self.assertEqual(track[:len(made)], made)
        self.assertEqual(track[len(made):].count(0), len(track) - len(made))

    def test_a_plain_image_onto_a_disc_that_holds_a_session_becomes_its_second_session(self):
        self.need("xorriso", "isoinfo")
        self.make_old_disc()
        self.write("cd-rom", self.make_image())
        image = self.export("whole.iso", "--whole")
        starts = self.session_starts()
        self.assertEqual(len(starts), 2, starts)
        self.assertEqual(self.volume_id(image, starts[0]), "OLD")
        # Both trees read: the old session's and the image's, moved to where
        # the new session starts.
        for start, name in ((starts[0], "LETTER.TXT"), (starts[1], "C.BIN")):
            listing = run("isoinfo", "-T", str(start), "-i", image, "-l")
            self.assertEqual(listing.returncode, 0, listing.stderr)
            self.assertIn(name, listing.stdout.upper())


class EjectTest(EmulatedDisc):
    """kavorctl eject with a recorder whose disc no system volume holds: no
    volume is found to unmount and the tray opens, which the emulator shows
    by taking its next medium once the tray is closed again."""

    def test_eject_finds_no_volumes_opens_the_tray_and_the_next_disc_takes_the_write(self):
        self.need("xorriso", "diff")
        self.make_old_disc()
        blank = os.path.join(self.home, "blank.bin")
        with open(self.settings, "a") as f:
            f.write("next medium = %s\n" % blank)
        with open(self.medium, "rb") as f:
            before = f.read()
        folder = self.make_folder()
        self.start("--headless")
        self.run_ok("eject")
        self.run_ok("tray")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)
        self.run_ok("write", "--no-verify", "--no-eject")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertNotIn("beep", err.lower(), "a volume was found that could not be unmounted")
        with open(self.medium, "rb") as f:
            self.assertEqual(f.read(), before, "the first disc was written over")
        self.assertTrue(os.path.exists(blank) and os.path.getsize(blank) > 0, "the next disc was not written")


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
