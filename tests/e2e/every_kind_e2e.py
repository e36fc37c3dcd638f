#!/usr/bin/env python3
"""Every disc kind that kavorctl makes, end to end: made, filled with what the
kind takes (files with awkward names, sox tones, lame MP3s, an image the
program saved itself, a disc in the emulated drive), saved as an image and
written to the emulated recorder, both read back from outside (xorriso,
isoinfo and 7z for volumes; bchunk for audio) and compared file by file by
sha256 and sample by sample. Kinds this machine cannot feed (a Mac part
needs a mounted HFS volume, a SCSI device, a CD-i application) are refused
with the program's own words and a failing kavorctl.
Usage: every_kind_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import hashlib
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e as base  # noqa: E402
from disc_writes_e2e import EmulatedDisc, run  # noqa: E402
from audio_sources_e2e import samples  # noqa: E402
from xa_e2e import cooked  # noqa: E402
import sessions_copies_e2e  # noqa: E402

RATE = 44100
RAW = 2352
# Hidden desktop files the program puts at the root of some volumes.
DESKTOP = ("Desktop DB", "Desktop DF")


def on_volume(name):
    """The name as the volume's Joliet tree carries it: the characters that
    tree forbids become underscores."""
    return re.sub(r"[*:;?\\]", "_", name)


def sha256_tree(folder):
    """Every file below folder by its path, with its sha256."""
    sums = {}
    for top, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                sums[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return sums


class EveryKindCase(EmulatedDisc):
    def setUp(self):
        super().setUp()
        self.env["KAVOR_SOUND_OUTPUT"] = "memory"

    def path(self, name):
        return os.path.join(self.home, name)

    def tool(self, *command, **options):
        done = run(*command, **options)
        self.assertEqual(done.returncode, 0, "%s: %s%s" % (" ".join(command), done.stdout, done.stderr))
        return done.stdout

    def use_recorder(self, kind, *extra):
        with open(self.settings, "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = %s\n" % (self.medium, kind))
            for line in extra:
                f.write(line + "\n")

    # Fixtures, made at test time.

    def awkward_folder(self, name="AWKWARD"):
        """Names with spaces, accents, a semicolon, mixed case, a long one;
        an empty file and files across sector edges."""
        folder = self.path(name)
        os.makedirs(os.path.join(folder, "sub dir", "deeper"))
        files = {
            "a file é ü.txt": b"accents and spaces\n",
            "Mixed Case NAME.Txt": b"case\n",
            "semi;colon.dat": os.urandom(2049),
            "long name " + "x" * 50 + ".bin": os.urandom(300001),
            "empty": b"",
            os.path.join("sub dir", "two.dots.in.name.txt"): os.urandom(2048),
            os.path.join("sub dir", "deeper", "100% (copy) & more.raw"): os.urandom(65537),
        }
        for relative, data in files.items():
            with open(os.path.join(folder, relative), "wb") as f:
                f.write(data)
        return folder

    def tone(self, name, seconds, *synth):
        out = self.path(name)
        self.tool("sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", out, "synth", str(seconds), *synth)
        return out

    def pcm(self, source):
        out = source + ".raw"
        self.tool("sox", source, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-c", "2", "-r",
                  str(RATE), out)
        with open(out, "rb") as f:
            return f.read()

    # Driving the program.

    def session(self, *steps, options=("--headless",)):
        self.start(*options)
        for step in steps:
            self.run_ok(*step)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return err

    def save_and_write(self, kind, *adds, settings=()):
        """The kind made, filled by each add, saved as an image and written
        to the recorder in one run of the program; the image's path."""
        image = self.path(kind + ".img")
        steps = [("make", kind)] + [("add",) + tuple(add) for add in adds]
        steps += [("set", name, value) for name, value in settings]
        steps += [("save-image", image), ("write", "--no-verify", "--no-eject")]
        self.session(*steps)
        return image

    def refused(self, steps, failing, message):
        """Every step succeeds, then failing fails with exit 1 and exactly
        message on stderr (a pattern where message is compiled); the program
        quits cleanly afterwards. What the program said."""
        self.start("--headless", "--no-scan")
        for step in steps:
            self.run_ok(*step)
        done = self.kavorctl(*failing)
        self.assertEqual(done.returncode, 1, "kavorctl %s: %s" % (" ".join(failing), done.stdout))
        if isinstance(message, re.Pattern):
            self.assertRegex(done.stderr.strip(), message)
        else:
            self.assertEqual(done.stderr.strip(), message)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return err

    # Reading back from outside.

    def extracted(self, iso):
        out = self.path("OUT-%d" % len(os.listdir(self.home)))
        self.tool("xorriso", "-osirrox", "on", "-indev", iso, "-extract", "/", out)
        return out

    def written_volume(self):
        """The recorder's first track as a 2048-byte volume, whatever its
        sector form (a DVD has only the one)."""
        if getattr(self, "dvd", False):
            return self.export("written.iso")
        cue = self.export("written.cue")
        with open(cue) as f:
            sheet = f.read()
        mode = sheet.split("TRACK 01", 1)[1].split()[0]
        size = int(mode.split("/")[1]) if "/" in mode else 2048
        return cooked(cue[:-4] + ".bin", size, self.path("written.iso"))

    def assert_volume_holds(self, iso, folder, what):
        want = {on_volume(name): sha for name, sha in sha256_tree(folder).items()}
        got = sha256_tree(self.extracted(iso))
        for name in DESKTOP:
            got.pop(name, None)
        self.assertEqual(sorted(got), sorted(want), what + ": the names")
        differ = sorted(name for name in want if got[name] != want[name])
        self.assertEqual(differ, [], what + ": files whose sha256 differs")
        # Other readers find the same files.
        listing = self.tool("7z", "l", iso)
        self.assertIn("long name " + "x" * 50 + ".bin", listing, what)
        self.tool("isoinfo", "-d", "-i", iso)

    def assert_data_kind(self, kind, *settings):
        self.need("xorriso", "isoinfo", "7z")
        folder = self.awkward_folder()
        image = self.save_and_write(kind, (folder,), settings=settings)
        self.assert_volume_holds(image, folder, kind + " image")
        self.assert_volume_holds(self.written_volume(), folder, kind + " disc")

    def tracks(self, image, cue, prefix, swap):
        with open(cue) as f:
            count = len(re.findall(r"TRACK \d+ AUDIO", f.read()))
        out = self.path(prefix)
        self.tool("bchunk", "-w", *(["-s"] if swap else []), image, cue, out)
        found = []
        for number in range(1, count + 1):
            with open("%s%02d.wav" % (out, number), "rb") as f:
                found.append(f.read()[44:])
        return found

    def assert_same_samples(self, track, pcm, what):
        """Every sample of the source, by value, where the track holds it;
        only the first and last sector may differ (the fades at a track's
        edges), and what follows the sound is silence."""
        self.assertGreaterEqual(len(track), len(pcm), what)
        inner = slice(RAW, len(pcm) - RAW)
        got, want = samples(track[inner]), samples(pcm[inner])
        first = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), None)
        self.assertIsNone(first, "%s: sample %s differs" % (what, first))
        self.assertEqual(track[len(pcm):].strip(b"\0"), b"", what + ": after the sound")


class DataKindTest(EveryKindCase):
    def test_iso9660(self):
        # Its own naming is ISO level 1 (8.3 in upper case): the awkward
        # names need the Joliet tree.
        self.assert_data_kind("iso9660", ("iso-naming", "joliet"))

    def test_files_and_folders(self):
        self.assert_data_kind("files-and-folders")

    def test_cd_rom_xa(self):
        self.assert_data_kind("cd-rom-xa")

    def test_dvd_udf(self):
        self.use_recorder("dvd-r", "capacity = 65536")
        self.dvd = True
        self.assert_data_kind("dvd-udf")

    def test_mp3(self):
        self.need("xorriso", "isoinfo", "7z", "sox", "lame")
        folder = self.path("MUSIC")
        os.makedirs(os.path.join(folder, "Side B"))
        for number, name in enumerate(("01 Intro - Ça commence.mp3", "Side B/02 (live) & more.MP3")):
            source = self.tone("src%d.wav" % number, 2, "sine", str(300 + 100 * number))
            self.tool("lame", "--quiet", "-b", "128", source, os.path.join(folder, name))
        image = self.save_and_write("mp3", (folder,))
        for iso, what in ((image, "image"), (self.written_volume(), "disc")):
            want = sha256_tree(folder)
            got = sha256_tree(self.extracted(iso))
            for name in DESKTOP:
                got.pop(name, None)
            self.assertEqual(got, want, "mp3 " + what)


class AudioKindTest(EveryKindCase):
    def test_audio(self):
        self.need("sox", "bchunk")
        sources = (self.tone("one.aiff", 4.5, "sine", "440", "sine", "660"),
                   self.tone("two tone é.wav", 1.5, "sine", "300", "sine", "500"))
        # What is not sound is named in an alert and in the script's failure.
        said = self.refused([("make", "audio")], ("add", self.awkward_folder()),
                            "kavorctl: error 1: “AWKWARD” cannot be used as sound for an audio CD.")
        self.assertIn("cannot be used as sound for an audio CD", said)
        image = self.path("album.Sd2f")
        self.session(("make", "audio"), ("add", "--audio") + sources, ("save-image", image),
                     ("write", "--no-verify", "--no-eject"))
        saved = self.tracks(image, self.path("album.cue"), "img", swap=True)
        cue = self.export("rec.cue")
        written = self.tracks(cue[:-4] + ".bin", cue, "rec", swap=False)
        for where, found in (("image", saved), ("disc", written)):
            self.assertEqual(len(found), len(sources), where)
            for track, source in zip(found, sources):
                self.assert_same_samples(track, self.pcm(source), "%s, %s" % (where, os.path.basename(source)))


class ImageKindTest(EveryKindCase):
    def test_cd_rom(self):
        """A disc of images takes an image the program saved itself and
        carries it sector for sector."""
        self.need("xorriso", "isoinfo", "7z")
        folder = self.awkward_folder()
        made = self.path("made.iso")
        self.session(("make", "iso9660"), ("add", folder), ("set", "iso-naming", "joliet"), ("save-image", made),
                     options=("--headless", "--no-scan"))
        image = self.save_and_write("cd-rom", (made,))
        with open(made, "rb") as f:
            original = f.read()
        for iso, what in ((image, "image"), (self.written_volume(), "disc")):
            with open(iso, "rb") as f:
                copy = f.read()
            self.assertTrue(copy[:len(original)] == original, what + ": the image's sectors differ")
            self.assertEqual(copy[len(original):].count(0), len(copy) - len(original), what + ": after the image")
            self.assert_volume_holds(iso, folder, "cd-rom " + what)


class DiscCopyKindTest(EveryKindCase):
    # A copy on one drive, and what the program said so far, read without waiting.
    copy_disc = sessions_copies_e2e.AudioCopyTest.copy_disc
    err_so_far = sessions_copies_e2e.AudioCopyTest.err_so_far

    def test_disc_copy(self):
        """A data disc in the emulated drive, written there by the program
        itself, is copied onto the blank disc that takes its place."""
        self.need("xorriso", "isoinfo", "7z")
        folder = self.awkward_folder()
        self.session(("make", "files-and-folders"), ("add", folder), ("write", "--no-verify", "--no-eject"))
        blank = self.copy_disc()
        self.medium = blank
        self.use_recorder("cd-r")
        self.assert_volume_holds(self.written_volume(), folder, "disc-copy")


class RefusedKindTest(EveryKindCase):
    """Kinds this machine cannot feed: each refusal is the program's own."""

    def test_mac_volume(self):
        # The folder's volume is what the disc would copy: refused by name
        # in an alert and in the script's failure.
        said = self.refused([("make", "mac-volume")], ("add", self.awkward_folder()),
                            re.compile(r"^kavorctl: error 1: “[^”]+” is not a Mac \(HFS or HFS Plus\) volume\.$"))
        self.assertIn("is not a Mac (HFS or HFS Plus) volume.", said)

    def test_hybrid(self):
        self.refused([("make", "hybrid"), ("add", self.awkward_folder())], ("save-image", self.path("h.img")),
                     "kavorctl: error -50: This disc needs a mounted Mac (HFS or HFS Plus) volume for its Mac part:"
                     " set mac-volume to one first. Where this system cannot mount such a volume, make a"
                     " files-and-folders or iso9660 disc instead.")

    def test_cd_extra(self):
        self.refused([("make", "cd-extra")], ("add", self.awkward_folder()),
                     "kavorctl: error -50: A CD Extra disc takes audio files (add --audio) and, for its data"
                     " session, a mounted Mac volume (set mac-volume); other files and folders cannot be added"
                     " to it.")

    def test_scsi_copy(self):
        self.refused([("make", "scsi-copy")], ("add", self.awkward_folder()),
                     "kavorctl: error -35: “AWKWARD” lies on no disk or disc that can be copied block for block:"
                     " a copy takes a whole device, not files or folders.")

    def test_kinds_not_made_here(self):
        """Each refusal names what cannot be made and why, in one sentence."""
        cases = (
            ([("make", "cd-i")], ("add", self.awkward_folder()),
             "kavorctl: error -1302: A CD-i disc is made from one CD-i disc image, a file of 2352-byte sectors,"
             " so a folder cannot be added to it."),
        )
        for steps, failing, message in cases:
            with self.subTest(failing=failing):
                self.refused(steps, failing, message)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
