#!/usr/bin/env python3
"""Disc kinds made one after another by kavorctl, and folders that hold what
a disc cannot carry as it is (links, pipes, sockets, titles too long for a
volume): the images are read back with xorriso and
isoinfo, the replies with kavorctl's own output.
Usage: disc_kinds_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import re
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers  # noqa: E402


def run(*words):
    return subprocess.run(list(words), capture_output=True, text=True, timeout=PATIENCE)


class DiscKindsCase(ScriptHelpers, PrivateHome):
    def folder(self, name, files):
        folder = os.path.join(self.home, name)
        os.makedirs(folder)
        for file, text in files.items():
            with open(os.path.join(folder, file), "w") as f:
                f.write(text)
        return folder

    def fails(self, *words):
        done = self.kavorctl(*words)
        self.assertNotEqual(done.returncode, 0, "kavorctl %s succeeded: %s" % (" ".join(words), done.stdout))
        return done.stderr

    def quit(self):
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)

    def extract(self, image):
        out = os.path.join(self.home, "OUT-" + os.path.basename(image))
        done = run("xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", out)
        self.assertEqual(done.returncode, 0, done.stderr)
        return out

    def names(self, image, joliet=True):
        """The paths isoinfo lists, from the Joliet tree or the ISO 9660 one
        (lower case, no version), without the Mac side's desktop files."""
        listing = run("isoinfo", *(["-J"] if joliet else []), "-f", "-i", image)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        names = [line if joliet else line.split(";")[0].lower() for line in listing.stdout.splitlines() if line]
        return [name for name in names if name not in ("/Desktop DB", "/Desktop DF")]

    def volume_id(self, image):
        info = run("isoinfo", "-d", "-i", image)
        self.assertEqual(info.returncode, 0, info.stderr)
        match = re.search(r"^Volume id: *(.*)$", info.stdout, re.M)
        self.assertIsNotNone(match, info.stdout)
        return match.group(1).strip()


class NewDiscTest(DiscKindsCase):
    def test_each_made_disc_starts_empty_whatever_an_earlier_disc_held(self):
        self.need("xorriso", "isoinfo")
        alpha = self.folder("alpha", {"alpha.txt": "alpha\n"})
        beta = self.folder("beta", {"beta.txt": "beta\n"})
        self.start("--headless", "--no-scan")
        for kind in ("files-and-folders", "cd-rom-xa", "mac-volume"):
            with self.subTest(kind=kind):
                self.run_ok("make", "files-and-folders")
                self.run_ok("add", "--title", "A", alpha)
                self.run_ok("make", kind)
                self.run_ok("add", "--title", "B", beta)
                image = os.path.join(self.home, kind + ".iso")
                self.run_ok("save-image", image)
                names = self.names(image, joliet=False)
                self.assertTrue(any(n.endswith("/beta.txt") for n in names), names)
                self.assertFalse(any("alpha" in n for n in names), names)
        # The same folder again on a new disc is no duplicate.
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", "--title", "A", alpha)
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", "--title", "A", alpha)
        self.quit()


class LinkTest(DiscKindsCase):
    def linked_folder(self):
        folder = self.folder("links", {"real.txt": "real\n"})
        os.symlink("real.txt", os.path.join(folder, "link.txt"))
        return folder

    def test_a_link_not_followed_is_named_in_the_reply(self):
        self.need("xorriso")
        folder = self.linked_folder()
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        reply = self.run_ok("add", "--title", "L", folder)
        self.assertIn(os.path.join(folder, "link.txt"), reply)
        self.assertIn("resolve-aliases", reply)
        self.assertNotIn("real.txt", reply)
        image = os.path.join(self.home, "links.iso")
        self.run_ok("save-image", image)
        self.quit()
        out = self.extract(image)
        self.assertEqual(os.path.getsize(os.path.join(out, "link.txt")), 0)

    def test_a_followed_link_keeps_its_own_name_beside_its_target(self):
        self.need("xorriso", "isoinfo")
        folder = self.linked_folder()
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("set", "resolve-aliases", "true")
        reply = self.run_ok("add", "--title", "L", folder)
        self.assertNotIn("link.txt", reply)
        image = os.path.join(self.home, "links.iso")
        self.run_ok("save-image", image)
        self.quit()
        names = self.names(image)
        self.assertEqual(len(names), len(set(names)), names)
        self.assertIn("/link.txt", names)
        self.assertIn("/real.txt", names)
        out = self.extract(image)
        with open(os.path.join(out, "link.txt")) as f:
            self.assertEqual(f.read(), "real\n")


class LeftOutTest(DiscKindsCase):
    def test_pipes_and_sockets_are_left_out_and_named_in_the_reply(self):
        self.need("isoinfo")
        folder = self.folder("special", {"plain.txt": "plain\n"})
        os.mkdir(os.path.join(folder, "sub"))
        fifo = os.path.join(folder, "sub", "pipe")
        os.mkfifo(fifo)
        sock = os.path.join(folder, "sock")
        server = socket.socket(socket.AF_UNIX)
        self.addCleanup(server.close)
        server.bind(sock)
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        reply = self.run_ok("add", "--title", "S", folder)
        self.assertIn(fifo, reply)
        self.assertIn(sock, reply)
        self.assertNotIn("plain.txt", reply)
        image = os.path.join(self.home, "special.iso")
        self.run_ok("save-image", image)
        self.quit()
        self.assertEqual(sorted(self.names(image)), ["/plain.txt", "/sub"])


class MacPartTest(DiscKindsCase):
    def test_a_hybrid_answers_for_its_iso_side_and_refuses_an_image_without_its_mac_part(self):
        folder = self.folder("hyb", {"h.txt": "h\n"})
        image = os.path.join(self.home, "hybrid.iso")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "hybrid")
        self.run_ok("add", "--title", "HYB", folder)
        # The title names the ISO side's volume, as on the other data discs.
        self.assertTrue(self.run_ok("get", "name").startswith("HYB"))
        self.assertEqual(self.run_ok("get", "iso-naming").strip(), "relaxed")
        self.run_ok("set", "iso-naming", "joliet")
        self.assertEqual(self.run_ok("get", "iso-naming").strip(), "joliet")
        err = self.fails("save-image", image)
        self.assertIn("mac-volume", err)
        self.assertFalse(os.path.exists(image))
        self.quit()

    def test_a_cd_extra_keeps_its_audio_tracks_and_refuses_plain_folders(self):
        self.need("sox")
        tone = os.path.join(self.home, "tone.aiff")
        made = run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "2", "sine", "440")
        self.assertEqual(made.returncode, 0, made.stderr)
        folder = self.folder("extra", {"e.txt": "e\n"})
        self.start("--headless", "--no-scan")
        self.run_ok("make", "cd-extra")
        self.run_ok("add", "--audio", tone)
        self.assertEqual(self.run_ok("get", "audio-track-count").strip(), "1")
        err = self.fails("add", "--title", "B", folder)
        self.assertIn("mac-volume", err)
        self.assertEqual(self.run_ok("get", "audio-track-count").strip(), "1")
        self.quit()


class ReadLimitsTest(DiscKindsCase):
    def test_a_title_too_long_for_a_volume_is_cut_not_replaced(self):
        self.need("isoinfo")
        folder = self.folder("long", {"l.txt": "l\n"})
        image = os.path.join(self.home, "long.iso")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", "--title", "A" * 131000, folder)
        self.run_ok("save-image", image)
        self.quit()
        volume = self.volume_id(image)
        self.assertRegex(volume, r"^A+$")


class LabelTest(DiscKindsCase):
    def test_a_data_disc_is_named_by_its_volume_and_described_line_by_line_for_a_label(self):
        folder = self.folder("lab", {"a.txt": "a\n" * 5000})
        self.start("--headless", "--no-scan")
        self.run_ok("make", "iso9660")
        self.run_ok("add", "--title", "LABEL", folder)
        # The volume's own name, not the disc's description of it.
        self.assertEqual(self.run_ok("get", "name").strip("\n"), "LABEL")
        lines = [line for line in self.run_ok("get", "description").splitlines() if line]
        self.quit()
        # A header, the disc and its one data track, five fields each.
        self.assertEqual(len(lines), 3, lines)
        self.assertEqual(lines[0], "Name\tSize (KB)\tTime\tDescription\tNotes")
        for line in lines[1:]:
            fields = line.split("\t")
            self.assertEqual(len(fields), 5, line)
            self.assertEqual(fields[4], "")
            sectors = int(fields[1]) // 2
            self.assertGreater(sectors, 0)
            self.assertEqual(fields[2], "%02d:%02d" % (sectors // 75 // 60, sectors // 75 % 60), line)
        self.assertEqual(lines[1].split("\t")[0], "LABEL")
        self.assertGreaterEqual(int(lines[1].split("\t")[1]), int(lines[2].split("\t")[1]))


if __name__ == "__main__":
    (kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR,
     kavor_e2e.BUNDLE_DIR) = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
