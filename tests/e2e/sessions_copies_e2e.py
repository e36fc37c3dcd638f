#!/usr/bin/env python3
"""Sessions, copies and bin/cue images through kavorctl alone, read back by
public tools: a disc left open by a session write after a blank disc request,
a disk on the emulated bus copied block for block as a SCSI copy (cmp,
xorriso), an audio CD copied sample for sample from the emulated drive (bchunk), a
Video CD bin/cue opened and saved whose pointers still hit their tracks
(vcd-info, vcdxrip), and cue sheets of every mode that cuebreakpoints reads
opening in the program.
Usage: sessions_copies_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import re
import select
import sys
import time
import unittest

import kavor_e2e as base
from disc_writes_e2e import EmulatedDisc, run
import videocd_e2e
from videocd_e2e import msf

RAW = 2352


def layout_of(medium):
    with open(medium + ".layout") as f:
        return f.read()


class SessionWriteTest(EmulatedDisc):
    def test_a_session_write_after_a_blank_disc_request_leaves_the_disc_open(self):
        folder = self.make_folder()
        self.start("--headless")
        self.run_ok("make", "iso9660")
        self.run_ok("add", folder)
        self.run_ok("request-blank")
        self.run_ok("write", "--session", "--no-verify", "--no-eject")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        # Closed as a session, not finalised: a further session may follow.
        layout = layout_of(self.medium)
        self.assertRegex(layout, r"^session 1 closed", layout)
        self.assertNotIn("final", layout)


class AudioCopyTest(EmulatedDisc):
    """An audio CD in the emulated drive, its tracks after two-second
    pregaps as a disc written at once has them, copied onto the blank disc
    that takes its place: every track's samples come back where they were."""

    # (pregap, length) of each track, in sectors.
    TRACKS = ((0, 900), (150, 450), (150, 700))

    def put_audio_disc(self):
        tracks, at, layout = [], 0, ["session 1 final 0"]
        with open(self.medium, "wb") as out:
            for number, (pregap, length) in enumerate(self.TRACKS, 1):
                # Loud noise, which no copy may take for silence, and a
                # pregap of digital silence as a written disc has it.
                out.write(bytes(pregap * RAW))
                data = os.urandom(length * RAW)
                out.write(data)
                tracks.append((at + pregap, data))
                layout.append("track %d %d %d 0 1 0 0 0 %d" % (number, at + pregap, length, pregap))
                at += pregap + length
        with open(self.medium + ".layout", "w") as f:
            f.write("\n".join(layout) + "\n")
        return tracks

    def copy_disc(self):
        blank = os.path.join(self.home, "blank.bin")
        with open(self.settings, "a") as f:
            f.write("next medium = %s\n" % blank)
        self.start("--headless")
        self.run_ok("make", "disc-copy")
        # One drive: the tracks are read to the disk, the source comes out
        # and the next disc goes in once the tray closes.
        self.run_ok("write", "--async", "--no-verify", "--no-eject")
        deadline = time.monotonic() + base.PATIENCE
        while "Insert a disc" not in self.err_so_far() and time.monotonic() < deadline:
            self.assertEqual(self.run_ok("status").split()[0], "101", self.err_so_far())
            time.sleep(0.2)
        self.run_ok("tray")
        status = "101"
        while status == "101" and time.monotonic() < deadline:
            time.sleep(0.2)
            status = self.run_ok("status").split()[0]
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertEqual(status, "0", err)
        return blank

    def err_so_far(self):
        """What the program said on stderr up to now, read without waiting."""
        chunk = b""
        while select.select([self.program.stderr], [], [], 0)[0]:
            piece = os.read(self.program.stderr.fileno(), 65536)
            if not piece:
                break
            chunk += piece
        self.said = getattr(self, "said", "") + chunk.decode("utf-8", "replace")
        return self.said

    def test_an_audio_cd_copies_sample_for_sample_with_its_tracks_where_they_were(self):
        self.need("bchunk")
        tracks = self.put_audio_disc()
        blank = self.copy_disc()
        with open(self.settings, "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\n" % blank)
        cue = self.export("copy.cue")
        with open(cue) as f:
            sheet = f.read()
        starts = [msf(m) for m in re.findall(r"INDEX 01 (\d+:\d+:\d+)", sheet)]
        self.assertEqual(starts, [start for start, _ in tracks], sheet)
        out = os.path.join(self.home, "track")
        split = run("bchunk", "-w", cue[:-len(".cue")] + ".bin", cue, out)
        self.assertEqual(split.returncode, 0, split.stdout + split.stderr)
        for number, (_, data) in enumerate(tracks, 1):
            with open("%s%02d.wav" % (out, number), "rb") as f:
                copied = f.read()[44:]
            # A track runs to the next one's start: its own samples, then
            # the silence of the next pregap. Only the first and the last
            # sector of its sound may differ: the short fades at its edges.
            self.assertGreaterEqual(len(copied), len(data), "track %d" % number)
            self.assertTrue(copied[RAW:len(data) - RAW] == data[RAW:-RAW], "track %d: the samples differ" % number)
            self.assertEqual(copied[len(data):].strip(b"\0"), b"", "track %d" % number)


class SCSICopyTest(EmulatedDisc):
    """A disk on the emulated bus, chosen by a script as a SCSI copy's source
    by its address (the recorder is unit 1, the disk unit 2), is copied block
    for block: to an image and onto the recorder's disc."""

    def put_disk(self):
        self.need("xorriso")
        image = os.path.join(self.home, "source.iso")
        done = run("xorriso", "-outdev", image, "-map", self.make_folder(), "/")
        self.assertEqual(done.returncode, 0, done.stderr)
        disk = os.path.join(self.home, "disk.img")
        with open(image, "rb") as f, open(disk, "wb") as out:
            out.write(f.read())
        with open(self.settings, "a") as f:
            f.write("[disk]\nmedium = %s\nblock size = 2048\n" % disk)
        return image

    def test_a_disk_chosen_by_its_address_is_copied_block_for_block(self):
        source = self.put_disk()
        self.start("--headless")
        self.run_ok("make", "scsi-copy")
        refusals = (
            (["set", "block-count", "10"], "No source device has been chosen for this copy yet"),
            (["set", "source-unit", "256"], "A part of a device's address is a whole number from 0 to 255."),
        )
        for words, message in refusals:
            failed = self.kavorctl(*words)
            self.assertNotEqual(failed.returncode, 0)
            self.assertIn(message, failed.stderr)
        # No device answers at unit 9: the script hears which address that was.
        self.run_ok("set", "source-unit", "9")
        failed = self.kavorctl("set", "source-id", "0")
        self.assertNotEqual(failed.returncode, 0)
        self.assertIn("No ready device with blocks that can be copied answers at bus 0, id 0, unit 9.",
                      failed.stderr)
        self.run_ok("set", "source-unit", "2")
        self.run_ok("set", "source-id", "0")
        self.assertEqual([self.run_ok("get", p).strip() for p in ("source-bus", "source-id", "source-unit")],
                         ["0", "0", "2"])
        blocks = self.run_ok("get", "block-count").strip()
        failed = self.kavorctl("set", "start-block", "1")
        self.assertIn("The copy must lie within the device's %s blocks: from block 1, %s blocks would pass its end."
                      % (blocks, blocks), failed.stderr)
        image = os.path.join(self.home, "copy.iso")
        self.run_ok("save-image", "--quiet", image)
        self.run_ok("write", "--quiet", "--no-verify")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        with open(source, "rb") as f:
            original = f.read()
        with open(image, "rb") as f:
            copied = f.read()
        # A CD track lasts at least four seconds (300 blocks): a shorter
        # disk's copy is padded with zeros.
        self.assertEqual(len(copied), max(len(original), 300 * 2048))
        self.assertTrue(copied[:len(original)] == original, "the image is the disk's blocks")
        self.assertEqual(copied[len(original):].strip(b"\0"), b"")
        written = self.export("written.iso")
        with open(written, "rb") as f:
            self.assertTrue(f.read()[:len(original)] == original, "the disc holds the disk's blocks")
        names = run("xorriso", "-indev", written, "-find", "/", "-type", "f").stdout
        self.assertIn("sub/b.txt", names)

class VideoCDBinCueTest(EmulatedDisc):
    """A Video CD's bin/cue pair opened and saved again: the copy's tracks
    stand where the image's pointers say."""

    def test_a_video_cd_bin_cue_saved_again_keeps_its_track_addresses(self):
        self.need("ffmpeg", "vcdimager", "vcd-info", "vcdxrip")
        # The Video CD cases' own streams and image, made in this home.
        maker = videocd_e2e.VideoCDImageTest("test_a_plain_image_gives_back_its_streams")
        maker.home = self.home
        streams = maker.make_streams()
        maker.make_image(streams)
        made = os.path.join(self.home, "made.cue")
        self.start("--headless", "--no-scan")
        self.run_ok("open", made)
        copy = os.path.join(self.home, "copy.bin")
        self.run_ok("save-image", copy)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        # The copy is the image again: each track where the sheet and the
        # Video CD's own pointers put it. The empty sectors of the gaps may
        # leave out their optional error detection code.
        with open(os.path.join(self.home, "made.bin"), "rb") as f:
            image = f.read()
        with open(copy, "rb") as f:
            copied = f.read()
        self.assertEqual(len(copied), len(image))
        moved = [at // RAW for at in range(0, len(image), RAW) if copied[at:at + RAW - 4] != image[at:at + RAW - 4]]
        self.assertEqual(moved, [], "sectors that differ")
        # The image's sheet, naming the copy, lets the Video CD tools read
        # the copy's entries and rip its streams.
        with open(made) as f:
            sheet = f.read().replace('"made.bin"', '"copy.bin"')
        cue = os.path.join(self.home, "copy.cue")
        with open(cue, "w") as f:
            f.write(sheet)
        maker.assert_same_streams(streams, maker.rip(cue))


class CueSheetTest(EmulatedDisc):
    """A cue sheet of each mode with its image beside it, both made here and
    read by cuebreakpoints, opens as the program's disc: an image of the
    sheet's own name, and one that only the sheet's FILE line names."""

    MODES = (("MODE1/2048", 2048), ("MODE1/2352", RAW), ("MODE2/2352", RAW), ("AUDIO", RAW))

    def make_pair(self, sheet, image, mode, size):
        with open(os.path.join(self.home, image), "wb") as f:
            f.write(os.urandom(400 * size))
        cue = os.path.join(self.home, sheet)
        with open(cue, "w") as f:
            f.write('FILE "%s" BINARY\n  TRACK 01 %s\n    INDEX 01 00:00:00\n' % (image, mode))
        return cue

    def test_a_cue_sheet_of_each_mode_opens_with_its_image_of_either_name(self):
        self.need("cuebreakpoints")
        self.start("--headless", "--no-scan")
        for number, (mode, size) in enumerate(self.MODES):
            for sheet, image in (("same%d.cue" % number, "same%d.bin" % number),
                                 ("sheet%d.cue" % number, "image %d.bin" % number)):
                with self.subTest(mode=mode, image=image):
                    cue = self.make_pair(sheet, image, mode, size)
                    read = run("cuebreakpoints", cue)
                    self.assertEqual(read.returncode, 0, read.stderr)
                    opened = self.kavorctl("open", cue)
                    self.assertEqual(opened.returncode, 0, opened.stderr)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertNotIn("could not", err)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
