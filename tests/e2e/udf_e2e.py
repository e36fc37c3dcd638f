#!/usr/bin/env python3
"""DVD discs made by the real program driven by kavorctl, read back by public
tools: a folder as a UDF bridge image (udfinfo, 7-Zip, the kernel's UDF
driver, isoinfo, xorriso, the UDF walk of the builder tests) and a DVD-Video
folder made at test time (ffmpeg, dvdauthor) read by lsdvd and dvdbackup.
Usage: udf_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PrivateHome, ScriptHelpers, PATIENCE  # noqa: E402

SECTOR = 2048


def apple_double(finder_info, fork):
    """An AppleDouble partner (RFC 1740) with Finder information and a fork."""
    header = struct.pack(">II16sH", 0x00051607, 0x00020000, b"", 2)
    first = 26 + 2 * 12
    entries = struct.pack(">III", 9, first, 32) + struct.pack(">III", 2, first + 32, len(fork))
    return header + entries + finder_info.ljust(32, b"\0") + fork


class UDFHelpers(ScriptHelpers):
    def run_tool(self, *command):
        run = subprocess.run(list(command), capture_output=True, timeout=PATIENCE)
        self.assertEqual(run.returncode, 0, "%s: %s" % (" ".join(command), run.stderr.decode("utf-8", "replace")))
        return run.stdout.decode("utf-8", "replace")

    def walk(self, image):
        script = os.path.join(kavor_e2e.SOURCE_DIR, "tests", "builders", "udf", "udf_walk.py")
        run = subprocess.run([sys.executable, script, image], capture_output=True, text=True, timeout=PATIENCE)
        summary = json.loads(run.stdout)
        self.assertEqual(summary["faults"], [])
        return summary

    def make_disc(self, add, image):
        self.start("--headless", "--no-scan")
        self.run_ok("make", "dvd-udf")
        self.run_ok("add", add)
        self.run_ok("save-image", image)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def mounted_diff(self, image, folder, excluded):
        """diff -r of the folder and the image mounted by the kernel's UDF
        driver; skipped where the machine cannot mount."""
        if os.geteuid() != 0:
            return "not root"
        point = os.path.join(self.home, "mnt")
        os.mkdir(point)
        mount = subprocess.run(["mount", "-t", "udf", "-o", "loop,ro", image, point], capture_output=True,
                               text=True, timeout=PATIENCE)
        if mount.returncode != 0:
            return "mount: " + mount.stderr.strip()
        try:
            diff = subprocess.run(["diff", "-r"] + sum((["-x", x] for x in excluded), []) + [folder, point],
                                  capture_output=True, text=True, timeout=PATIENCE)
            self.assertEqual(diff.stdout + diff.stderr, "")
        finally:
            subprocess.run(["umount", point], timeout=PATIENCE)
        return None


class UDFFolderTest(UDFHelpers, PrivateHome):
    def make_fixture(self):
        folder = os.path.join(self.home, "DIR")
        for sub in ("Three/A", "Three/B", "Three/C"):
            os.makedirs(os.path.join(folder, sub))
        files = {
            "readme.txt": b"plain\n",
            "caf\u00e9 cr\u00e8me.txt": b"accents below 256\n",
            "\u03a9mega \u65e5\u672c.txt": b"characters above 255\n",
            "L" * 120 + ".txt": b"a long name\n",
            "locked.txt": b"read only\n",
            "fork": b"data fork\n",
            "Three/A/deep.bin": bytes(range(256)) * 40,
        }
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        os.chmod(os.path.join(folder, "locked.txt"), 0o444)
        with open(os.path.join(folder, "._fork"), "wb") as f:
            f.write(apple_double(b"TEXTKAVR", b"R"))
        return folder, len(files), 4

    def test_a_folder_becomes_a_udf_bridge_image_that_public_tools_read(self):
        self.need("udfinfo", "7z", "isoinfo", "xorriso")
        folder, files, folders = self.make_fixture()
        image = os.path.join(self.home, "out.iso")
        self.make_disc(folder, image)

        summary = self.walk(image)
        tree = summary["tree"]
        # The source volume's desktop files go along, hidden.
        desktop = [name for name in ("/Desktop DB", "/Desktop DF") if name in tree]
        for name in desktop:
            self.assertTrue(tree[name]["hidden"], name)

        info = self.run_tool("udfinfo", image)
        self.assertRegex(info, r"udfrev=1\.02")
        self.assertIn("numfiles=%d\n" % (files + len(desktop)), info)
        self.assertIn("numdirs=%d\n" % (folders + 1), info)
        for line in ("owner", "organization", "contact"):
            self.assertRegex(info, line + r"=\S")

        listing = self.run_tool("7z", "l", "-tudf", image)
        for name in ("readme.txt", "caf\u00e9 cr\u00e8me.txt", "\u03a9mega \u65e5\u672c.txt", "L" * 120 + ".txt",
                     "Three/A/deep.bin", "Three/C"):
            self.assertIn(name, listing)

        self.assertEqual(tree["/Three"]["links"], 4)
        self.assertEqual(tree["/\u03a9mega \u65e5\u672c.txt"]["compression"], 16)
        self.assertEqual(tree["/readme.txt"]["compression"], 8)
        self.assertEqual(tree["/fork"]["attribute_file"]["length"], 4096)
        self.assertEqual(tree["/fork"]["attributes"]["finder_rsrc"], [1, 1])
        self.assertEqual(tree["/fork"]["resource"], "52")

        with self.subTest("the kernel's UDF driver"):
            reason = self.mounted_diff(image, folder, ["._fork", "Desktop DB", "Desktop DF"])
            if reason:
                self.skipTest("cannot mount here: " + reason)

        self.assertIn("Joliet", self.run_tool("isoinfo", "-d", "-i", image))
        joliet = self.run_tool("isoinfo", "-J", "-l", "-i", image)
        self.assertIn("readme.txt", joliet)
        out = os.path.join(self.home, "OUT")
        self.run_tool("xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", out)
        # Joliet holds 64 characters of a name: the long one is cut there.
        long_name = "L" * 120 + ".txt"
        self.assertTrue(any(name.startswith("L" * 64) for name in os.listdir(out)))
        diff = subprocess.run(["diff", "-r", "-x", "._fork", "-x", "Desktop DB", "-x", "Desktop DF", "-x",
                               long_name, "-x", "L" * 64 + "*", folder, out],
                              capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(diff.stdout + diff.stderr, "")

        # The data is stored once: the ISO extent is the UDF allocation.
        match = re.search(r"\[\s*(\d+)\s+\d+\]\s+readme\.txt", joliet)
        self.assertIsNotNone(match, joliet)
        ads = tree["/readme.txt"]["ads"]
        self.assertEqual(int(match.group(1)), summary["partition"][0] + ads[0][1])


class DVDVideoTest(UDFHelpers, PrivateHome):
    def author(self):
        self.need("ffmpeg", "dvdauthor", "lsdvd", "dvdbackup", "isoinfo", "7z")
        movie = os.path.join(self.home, "t.mpg")
        self.run_tool("ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=d=2:s=720x576:r=25", "-f",
                      "lavfi", "-i", "sine=d=2", "-target", "pal-dvd", "-y", movie)
        dvd = os.path.join(self.home, "dvd")
        env = dict(os.environ, VIDEO_FORMAT="PAL")
        for args in (["-o", dvd, "-t", movie], ["-o", dvd, "-T"]):
            run = subprocess.run(["dvdauthor"] + args, capture_output=True, env=env, timeout=PATIENCE)
            self.assertEqual(run.returncode, 0, run.stderr.decode("utf-8", "replace"))
        return os.path.join(dvd, "VIDEO_TS")

    def sectors(self, image):
        """Start sector of every file of VIDEO_TS by isoinfo."""
        listing = self.run_tool("isoinfo", "-l", "-i", image)
        return {m.group(2): int(m.group(1)) for m in re.finditer(r"\[\s*(\d+)\s+\d+\]\s+(\S+?)(?:;1)?\s*$",
                                                                  listing, re.M)}

    def test_a_video_ts_folder_becomes_a_dvd_that_players_read(self):
        video_ts = self.author()
        image = os.path.join(self.home, "out.iso")
        self.make_disc(video_ts, image)

        lsdvd = self.run_tool("lsdvd", "-a", "-c", image)
        self.assertRegex(lsdvd, r"Title: 01")
        self.assertRegex(lsdvd, r"Chapter: 01")
        backup = self.run_tool("dvdbackup", "-I", "-i", image)
        self.assertIn("VTS_01_1.VOB", backup)
        self.assertRegex(backup, r"main feature is 1")

        summary = self.walk(image)
        root = summary["tree"]["/"]["names"]
        self.assertEqual(root[0], "VIDEO_TS")
        self.assertEqual(summary["volume_id"], "DVD")

        out = os.path.join(self.home, "OUT")
        self.run_tool("7z", "x", "-tudf", "-o" + out, image)
        files = os.path.join(out, "VIDEO_TS")
        names = sorted(os.listdir(files))
        for name in names:
            if name.endswith(".BUP"):
                with open(os.path.join(files, name), "rb") as a, open(os.path.join(files, name[:-3] + "IFO"),
                                                                       "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)

        starts = self.sectors(image)
        with open(os.path.join(files, "VIDEO_TS.IFO"), "rb") as f:
            manager = f.read()
        table = struct.unpack_from(">I", manager, 0xC4)[0] * SECTOR
        count = struct.unpack_from(">H", manager, table)[0]
        self.assertGreater(count, 0)
        for i in range(count):
            entry = table + 8 + 12 * i
            title_set, start = manager[entry + 6], struct.unpack_from(">I", manager, entry + 8)[0]
            self.assertEqual(start, starts["VTS_%02d_0.IFO" % title_set] - starts["VIDEO_TS.IFO"])
        with open(os.path.join(files, "VTS_01_0.IFO"), "rb") as f:
            title = f.read()
        menu, titles = struct.unpack_from(">II", title, 0xC0)
        if "VTS_01_0.VOB" in starts:
            self.assertEqual(menu, starts["VTS_01_0.VOB"] - starts["VTS_01_0.IFO"])
        else:
            self.assertEqual(menu, 0)
        self.assertEqual(titles, starts["VTS_01_1.VOB"] - starts["VTS_01_0.IFO"])
        if "VIDEO_TS.VOB" not in starts:
            ifo_sectors = (len(manager) + SECTOR - 1) // SECTOR
            self.assertEqual(starts["VIDEO_TS.BUP"], starts["VIDEO_TS.IFO"] + ifo_sectors + 16)
        # The file set is read-only on the disc.
        self.assertEqual(summary["tree"]["/VIDEO_TS/VIDEO_TS.IFO"]["perms"], 0x14A5)


if __name__ == "__main__":
    (kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR,
     kavor_e2e.BUNDLE_DIR) = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
