#!/usr/bin/env python3
"""CD-ROM XA volumes and the sector forms of saved images, made by the real
program through kavorctl and read back by public tools: every sector of an
XA volume where its descriptors say, on the emulated recorder and in images;
images that claim to be ISO images in the 2048-byte form; a verify that reads
back other data fails the write.
Usage: xa_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import hashlib
import os
import struct
import subprocess
import sys
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers

USER_DATA = 2048


def run(*words, **options):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE, **options)


def user_data(sector):
    """The 2048 bytes of user data of one sector in any of the forms the
    program writes: cooked, with the 8-byte XA subheader in front, or raw
    with sync and header (mode 1 data at 16, mode 2 form 1 at 24)."""
    size = len(sector)
    if size == USER_DATA:
        return sector
    if size in (2056, 2336):
        return sector[8:8 + USER_DATA]
    if size == 2352:
        start = 24 if sector[15] == 2 else 16
        return sector[start:start + USER_DATA]
    raise ValueError("no sector form of %d bytes" % size)


def cooked(path, sector_size, out):
    """Writes the user data of every sector of path into out."""
    with open(path, "rb") as f, open(out, "wb") as o:
        while True:
            sector = f.read(sector_size)
            if not sector:
                break
            if len(sector) != sector_size:
                raise ValueError("%s ends inside a sector" % path)
            o.write(user_data(sector))
    return out


def volume_space_size(iso):
    with open(iso, "rb") as f:
        f.seek(16 * USER_DATA)
        descriptor = f.read(USER_DATA)
    assert descriptor[1:6] == b"CD001", descriptor[:8]
    return struct.unpack("<I", descriptor[80:84])[0], descriptor


def checksums(folder):
    sums = {}
    for top, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                # ISO 9660 names are upper case: compared without case.
                sums[os.path.relpath(path, folder).lower()] = hashlib.sha256(f.read()).hexdigest()
    return sums


class XADisc(ScriptHelpers, PrivateHome):
    """A private home with one emulated CD-R recorder, and a folder of many
    files whose sizes fall on and beside every sector edge."""

    def setUp(self):
        super().setUp()
        self.settings = os.path.join(self.config, "Kavor", "mmcsim.conf")
        os.makedirs(os.path.dirname(self.settings))
        self.medium = os.path.join(self.home, "disc.bin")
        self.set_recorder()

    def set_recorder(self, *faults):
        with open(self.settings, "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\n" % self.medium)
            for fault in faults:
                f.write("fault = %s\n" % fault)

    def make_many(self):
        """27 items: 22 files and 5 folders."""
        folder = os.path.join(self.home, "MANY")
        sizes = [0, 1, 511, 512, 2047, 2048, 2049, 4095, 4096, 6000, 10240, 33333, 65536, 100001, 250000]
        os.makedirs(os.path.join(folder, "docs", "old"))
        os.makedirs(os.path.join(folder, "pictures"))
        os.makedirs(os.path.join(folder, "empty"))
        os.makedirs(os.path.join(folder, "music"))
        for i, size in enumerate(sizes):
            with open(os.path.join(folder, "file%02d.dat" % i), "wb") as f:
                f.write(bytes((i * 7 + n) % 251 for n in range(size)))
        for i, size in enumerate((300, 7000, 123456)):
            with open(os.path.join(folder, "docs", "note%d.txt" % i), "wb") as f:
                f.write(os.urandom(size))
        for i, size in enumerate((2056, 2352)):
            with open(os.path.join(folder, "docs", "old", "old%d.bin" % i), "wb") as f:
                f.write(os.urandom(size))
        for i, size in enumerate((40000, 81920)):
            with open(os.path.join(folder, "pictures", "pic%d.raw" % i), "wb") as f:
                f.write(os.urandom(size))
        return folder

    def extract(self, iso):
        out = os.path.join(self.home, "OUT-%d" % len(os.listdir(self.home)))
        done = run("xorriso", "-osirrox", "on", "-indev", iso, "-extract", "/", out)
        self.assertEqual(done.returncode, 0, done.stderr)
        return out

    def assert_holds(self, iso, folder):
        """Every file of folder is in the volume with its own bytes, and the
        volume is as long as its descriptor says."""
        sectors, _ = volume_space_size(iso)
        self.assertGreaterEqual(os.path.getsize(iso), sectors * USER_DATA,
                                "the volume says %d sectors, the image holds %d"
                                % (sectors, os.path.getsize(iso) // USER_DATA))
        got = checksums(self.extract(iso))
        for desktop in ("desktop db", "desktop df"):
            got.pop(desktop, None)
        want = checksums(folder)
        differ = sorted(name for name in want if got.get(name) != want[name])
        self.assertEqual(differ, [], "files missing or changed")
        self.assertEqual(sorted(got), sorted(want))

    def export_track(self):
        """The first track of the medium as raw sectors, through a cue
        sheet, with the sheet's mode for it."""
        tool = os.path.join(os.path.dirname(base.KAVOR), "mmcsim-export")
        cue = os.path.join(self.home, "export.cue")
        done = run(tool, self.settings, cue)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(cue) as f:
            sheet = f.read()
        self.assertIn("TRACK 01", sheet)
        mode = sheet.split("TRACK 01", 1)[1].split()[0]
        return cue[:-4] + ".bin", mode

    def quit(self):
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return err

    def write_and_check_xa_volume(self, folder):
        """Writes the disc, then reads its one track back: Mode 2, an XA
        volume that holds the folder."""
        self.run_ok("write")
        self.quit()
        track, mode = self.export_track()
        self.assertEqual(mode, "MODE2/2352")
        iso = cooked(track, 2352, os.path.join(self.home, "track.iso"))
        _, descriptor = volume_space_size(iso)
        self.assertEqual(descriptor[1024:1032], b"CD-XA001")
        self.assert_holds(iso, folder)


class XALayoutTest(XADisc):
    def xa_disc(self, kind, folder):
        self.start("--headless")
        self.run_ok("make", kind)
        self.run_ok("add", folder)
        self.run_ok("set", "iso-format", "xa")
        self.assertEqual(self.run_ok("get", "iso-format").strip(), "xa")

    def test_an_xa_iso_and_hfs_volume_written_to_a_cd_r_holds_every_file_where_it_says(self):
        self.need("xorriso")
        folder = self.make_many()
        self.xa_disc("files-and-folders", folder)
        self.write_and_check_xa_volume(folder)

    def test_an_xa_iso_9660_volume_written_to_a_cd_r_holds_every_file_where_it_says(self):
        self.need("xorriso")
        folder = self.make_many()
        self.xa_disc("iso9660", folder)
        self.run_ok("write")
        self.quit()
        track, mode = self.export_track()
        self.assertEqual(mode, "MODE2/2352")
        self.assert_holds(cooked(track, 2352, os.path.join(self.home, "track.iso")), folder)

    def test_a_verify_that_reads_back_other_data_fails_the_write(self):
        # Every read of the disc after the write comes back with one byte
        # changed: the verify must see it.
        self.set_recorder("garble 0xbe 3000 A5", "garble 0x28 3000 A5")
        folder = self.make_many()
        self.xa_disc("files-and-folders", folder)
        done = self.kavorctl("write")
        self.assertNotEqual(done.returncode, 0, "a write whose verify read other data succeeded")
        # The write itself went through: it is the verify that failed it.
        self.assertIn("could not be verified", self.quit())


class XAKindTest(XADisc):
    """A disc made as a CD-ROM XA is an XA volume from the start."""

    def test_a_cd_rom_xa_disc_says_xa_and_its_folder_becomes_an_xa_volume(self):
        self.need("xorriso")
        folder = self.make_many()
        self.start("--headless")
        self.run_ok("make", "cd-rom-xa")
        self.assertEqual(self.run_ok("get", "iso-format").strip(), "xa")
        self.run_ok("add", folder)
        self.assertEqual(self.run_ok("get", "iso-format").strip(), "xa")
        self.write_and_check_xa_volume(folder)


class ImageFormTest(XADisc):
    """An image saved as an ISO image is the 2048-byte form that public
    readers take, its sectors XA on the disc or not."""

    def assert_saved_image_reads(self, kind, *settings):
        self.need("xorriso", "isoinfo", "7z", "file")
        folder = self.make_many()
        image = os.path.join(self.home, "x.iso")
        self.start("--headless", "--no-scan")
        self.run_ok("make", kind)
        self.run_ok("add", folder)
        for name, value in settings:
            self.run_ok("set", name, value)
        self.run_ok("save-image", image)
        self.quit()
        sectors, _ = volume_space_size(image)
        self.assertEqual(os.path.getsize(image), sectors * USER_DATA)
        info = run("isoinfo", "-d", "-i", image)
        self.assertEqual(info.returncode, 0, info.stderr)
        self.assertIn("Volume size is: %d" % sectors, info.stdout)
        listing = run("7z", "l", image)
        self.assertEqual(listing.returncode, 0, listing.stdout + listing.stderr)
        self.assertIn("file14.dat", listing.stdout.lower())
        self.assertIn("ISO 9660", run("file", "-b", image).stdout)
        self.assert_holds(image, folder)

    def test_an_iso_9660_disc_saves_as_a_plain_iso_image(self):
        self.assert_saved_image_reads("iso9660")

    def test_an_xa_iso_9660_disc_saves_as_a_plain_iso_image(self):
        self.assert_saved_image_reads("iso9660", ("iso-format", "xa"))

    def test_an_xa_files_and_folders_disc_saves_as_a_plain_iso_image(self):
        self.assert_saved_image_reads("files-and-folders", ("iso-format", "xa"))


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
