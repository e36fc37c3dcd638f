#!/usr/bin/env python3
"""What a script learns from the real program through kavorctl: a refused
event prints the program's own words for it and ends non-zero; the status
tells how the last write ended; a long save draws its progress on a
terminal; documents are saved, opened and saved at quit; CD-Text switched on
by a script reaches the written disc (read back by cd-info); a cue sheet is
added as its bin/cue disc; and a question asked during a headless run is
answered from --answers or reported with the answer taken.
Usage: script_failures_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import pty
import re
import subprocess
import sys
import threading
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateHome, ScriptHelpers

# What kavorctl printed before any event carried the program's message.
GENERIC = ("the event failed", "An internal error occurred")


def write_text(path, text):
    with open(path, "w") as f:
        f.write(text)


def cue_sheet(folder, name, image):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write('FILE "%s" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n' % image)
    return path


class ScriptCase(ScriptHelpers, PrivateHome):
    def tool(self, *command):
        done = subprocess.run(list(command), capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(done.returncode, 0, "%s: %s" % (" ".join(command), done.stderr))
        return done.stdout

    def with_recorder(self):
        settings = os.path.join(self.config, "Kavor", "mmcsim.conf")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\n" % os.path.join(self.home, "medium.bin"))
        return settings

    def assert_refused(self, words, message):
        run = self.kavorctl(*words)
        self.assertNotEqual(run.returncode, 0, "kavorctl %s succeeded: %s" % (" ".join(words), run.stdout))
        self.assertIn(message, run.stderr, "kavorctl %s" % " ".join(words))
        for generic in GENERIC:
            self.assertNotIn(generic, run.stderr)
        return run.stderr

    def small_disk(self):
        """A 1 MB file system of the test's own (tmpfs, root only)."""
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        folder = os.path.join(self.home, "small")
        os.mkdir(folder)
        self.tool("mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", folder)
        self.addCleanup(subprocess.run, ["umount", folder], timeout=PATIENCE)
        return folder


class FailureTableTest(ScriptCase):
    def test_each_refused_event_prints_the_programs_own_message_and_a_non_zero_status(self):
        folder = self.make_folder()
        big = os.path.join(self.home, "BIG")
        os.mkdir(big)
        with open(os.path.join(big, "big.bin"), "wb") as f:
            f.write(os.urandom(3 * 1024 * 1024))
        vanishing = os.path.join(self.home, "GONE")
        os.mkdir(vanishing)
        write_text(os.path.join(vanishing, "del.bin"), "soon gone\n")
        noise = os.path.join(self.home, "noise.wav")
        write_text(noise, "not a sound\n")
        garbage = os.path.join(self.home, "garbage.iso")
        write_text(garbage, "not an image\n")
        lost_cue = cue_sheet(self.home, "lost.cue", "missing.bin")
        full = self.small_disk()
        self.start("--headless", "--no-scan")

        # (what makes the disc, the refused words, the program's words)
        table = [
            (["make", "files-and-folders"], ["add", os.path.join(self.home, "missing")], "could not be found"),
            ([], ["set", "title", ""], "not a text of at least one character"),
            ([], ["save-image", os.path.join(self.home, "empty.iso")], "There is nothing to write"),
            ([], ["add", "--audio", noise], "“noise.wav” cannot be used as sound for an audio CD"),
            (["make", "files-and-folders"], ["write", "--quiet"], "There is no recorder to write the disc with"),
            ([], ["eject"], "There is no recorder"),
            ([], ["tray"], "There is no recorder"),
            ([], ["set", "simulation-mode", "true"], "There is no recorder"),
            (["make", "cd-rom"], ["add", garbage], "The format of the disc image “garbage.iso” could not be recognised"),
            ([], ["add", lost_cue], "The image file that the cue sheet \"lost.cue\" describes could not be found"),
            (["make", "mac-volume"], ["add", folder], "is not a Mac (HFS or HFS Plus) volume"),
            ([], ["set", "mac-volume", folder], "is not a Mac (HFS or HFS Plus) volume"),
            (["make", "scsi-copy"], ["set", "source-id", "6"], "No ready device with blocks that can be copied answers at bus"),
            ([], ["get", "iso-naming"], 'The property "iso naming" does not apply to this kind of disc (scsi copy).'),
            (["make", "audio"], ["set", "bootable", "true"],
             'The property "bootable" does not apply to this kind of disc (audio).'),
            (["make", "files-and-folders"], ["get", "source-unit"],
             'The property "source unit" does not apply to this kind of disc (files and folders).'),
            (["make", "mac-volume"], ["get", "mac-volume"], "No Mac volume has been chosen for this disc yet: set mac-volume."),
            ([], ["cancel"], "There is nothing to cancel: no write, image save or wait for a disc is under way."),
            ([], ["save", os.path.join(self.home, "no such", "disc.kvr")],
             "“disc.kvr” cannot be saved: its folder “%s” does not exist." % os.path.join(self.home, "no such")),
            (["make", "files-and-folders"], None, None),
            ([], ["add", big], None),
            ([], ["save-image", "--quiet", os.path.join(full, "big.iso")],
             "There is not enough room for the disc image: it needs 3.2 MB, but only 1 MB are free."),
            (["make", "files-and-folders"], ["add", vanishing], None),
        ]
        for setup, words, message in table:
            if setup:
                self.run_ok(*setup)
            if words is None:
                continue
            if message is None:
                self.run_ok(*words)
                continue
            with self.subTest(words=" ".join(words)):
                self.assert_refused(words, message)

        os.remove(os.path.join(vanishing, "del.bin"))
        said = self.assert_refused(["save-image", os.path.join(self.home, "gone.iso")],
                                   "These items can no longer be found")
        self.assertIn("del.bin", said)
        self.assertFalse(os.path.exists(os.path.join(self.home, "gone.iso")))

        # Refused before the quit's question could be asked: nobody can
        # choose where an untitled document goes.
        self.run_ok("add", folder)
        said = self.assert_refused(["quit", "--saving", "yes"], "Kavor did not quit")
        self.assertIn("Save As", said)
        self.assertIn("-> Cancel", said)
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err[-6000:])


class StatusTest(ScriptCase):
    def test_the_status_after_a_failed_synchronous_write_tells_the_failure(self):
        folder = self.make_folder()
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)
        self.assertNotEqual(self.kavorctl("write", "--quiet").returncode, 0)
        first = self.run_ok("status").strip()
        self.assertRegex(first, r"^-11003 The last write failed \(error -11003\): There is no recorder")
        # The code reads once; the text keeps the failure.
        second = self.run_ok("status").strip()
        self.assertTrue(second.startswith("0 The last write failed"), second)
        self.run_ok("save-image", "--quiet", os.path.join(self.home, "out.iso"))
        self.assertEqual(self.run_ok("status").strip(), "0 The last image save succeeded.")
        self.run_ok("quit")
        self.assertEqual(self.ended()[0], 0)


class ProgressTest(ScriptCase):
    def on_terminal(self, *words):
        """kavorctl with its stderr on a terminal: its status and all it drew."""
        master, slave = pty.openpty()
        run = subprocess.Popen([base.KAVORCTL] + list(words), env=self.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        drawn = []

        def read():
            while True:
                try:
                    chunk = os.read(master, 4096)
                except OSError:
                    return
                if not chunk:
                    return
                drawn.append(chunk)

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        try:
            run.communicate(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            run.kill()
            run.wait()
            self.fail("kavorctl did not end")
        reader.join(PATIENCE)
        os.close(master)
        return run.returncode, b"".join(drawn).decode("utf-8", "replace")

    def test_save_image_draws_a_bar_on_a_terminal_and_nothing_when_quiet_or_logged(self):
        folder = os.path.join(self.home, "DATA")
        os.mkdir(folder)
        # Enough data that the save lasts past the first look at its status.
        with open(os.path.join(folder, "data.bin"), "wb") as f:
            for _ in range(128):
                f.write(os.urandom(1024 * 1024))
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)

        code, drawn = self.on_terminal("save-image", os.path.join(self.home, "a.iso"))
        self.assertEqual(code, 0, drawn)
        self.assertRegex(drawn, r"\r\x1b\[K\[[#-]{24}\] [^\r]*\d+%")
        self.assertTrue(drawn.endswith("\r\x1b[K"), "the bar's line is cleared at the end")

        code, drawn = self.on_terminal("save-image", "--quiet", os.path.join(self.home, "b.iso"))
        self.assertEqual((code, drawn), (0, ""))
        logged = self.kavorctl("save-image", os.path.join(self.home, "c.iso"))
        self.assertEqual((logged.returncode, logged.stderr), (0, ""))
        self.run_ok("quit")
        self.assertEqual(self.ended()[0], 0)


class DocumentScriptTest(ScriptCase):
    def listing(self, image):
        return self.tool("xorriso", "-indev", image, "-find", "/", "-type", "f")

    def test_save_open_and_quit_saving_yes_keep_the_disc_in_its_document(self):
        self.need("xorriso")
        folder = self.make_folder()
        extra = os.path.join(self.home, "EXTRA")
        os.mkdir(extra)
        write_text(os.path.join(extra, "later.txt"), "added after the save\n")
        document = os.path.join(self.home, "disc.kvr")

        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)
        self.run_ok("save", document)
        self.assertTrue(os.path.getsize(document) > 0)
        self.run_ok("add", "--path", "DIR", extra)
        self.run_ok("quit", "--saving", "yes")
        self.assertEqual(self.ended()[0], 0)

        self.start("--headless", "--no-scan")
        self.run_ok("open", document)
        image = os.path.join(self.home, "out.iso")
        self.run_ok("save-image", "--quiet", image)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)
        names = self.listing(image)
        self.assertIn("sub/b.txt", names)
        self.assertIn("later.txt", names, "the quit saved what was added after the save")


    def test_quit_saving_yes_saves_an_untitled_document_where_the_answers_file_says(self):
        self.need("xorriso")
        folder = self.make_folder()
        document = os.path.join(self.home, "Untitled disc.kvr")
        answers = os.path.join(self.home, "answers")
        write_text(answers, document + "\n")

        self.start("--headless", "--no-scan", "--answers", answers)
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)
        self.run_ok("quit", "--saving", "yes")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertTrue(os.path.getsize(document) > 0, "the quit saved the untitled document")

        self.start("--headless", "--no-scan")
        self.run_ok("open", document)
        image = os.path.join(self.home, "out.iso")
        self.run_ok("save-image", "--quiet", image)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)
        self.assertIn("sub/b.txt", self.listing(image))

class CDTextTest(ScriptCase):
    def test_cd_text_switched_on_by_a_script_is_on_the_written_disc(self):
        self.need("sox", "cd-info")
        settings = self.with_recorder()
        sound = os.path.join(self.home, "song.aiff")
        self.tool("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", sound, "synth", "4", "sine", "440")
        self.start("--headless")
        self.run_ok("make", "audio")
        self.assertEqual(self.run_ok("get", "cd-text").strip(), "false")
        self.run_ok("set", "cd-text", "true")
        self.assertEqual(self.run_ok("get", "cd-text").strip(), "true")
        self.run_ok("add", "--audio", sound)
        self.run_ok("set", "title", "MY ALBUM")
        self.run_ok("write", "--quiet", "--no-verify")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)

        cue = os.path.join(self.home, "disc.cue")
        self.tool(os.path.join(os.path.dirname(base.KAVOR), "mmcsim-export"), settings, cue)
        info = self.tool("cd-info", "--no-device-info", "--cue-file", cue)
        self.assertRegex(info, r"CD-TEXT for Disc:\s*\n\s*TITLE: MY ALBUM")
        self.assertRegex(info, r"CD-TEXT for Track\s+1:\s*\n\s*TITLE: song")


class AddCueSheetTest(ScriptCase):
    def test_adding_a_cue_sheet_makes_its_bin_cue_disc(self):
        self.need("xorriso")
        source = os.path.join(self.home, "SRC")
        os.mkdir(source)
        write_text(os.path.join(source, "hello.txt"), "hello\n")
        self.tool("xorriso", "-outdev", os.path.join(self.home, "in.bin"), "-map", source, "/")
        sheet = cue_sheet(self.home, "in.cue", "in.bin")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", sheet)
        self.assertEqual(self.run_ok("get", "track-count").strip(), "1")
        image = os.path.join(self.home, "out.iso")
        self.run_ok("save-image", "--quiet", image)
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)
        self.assertIn("hello.txt", self.tool("xorriso", "-indev", image, "-find", "/", "-type", "f"))


class QuestionTest(ScriptCase):
    """ISO level 1 names stop at eight levels: the write asks first."""

    def write_deep_folder(self, *options):
        self.with_recorder()
        deep = os.path.join(self.home, "DEEP")
        os.makedirs(os.path.join(deep, *"abcdefghij"))
        write_text(os.path.join(deep, *"abcdefghij", "f.txt"), "deep\n")
        self.start("--headless", *options)
        self.run_ok("make", "iso9660")
        self.run_ok("add", deep)
        self.run_ok("set", "iso-naming", "iso-level-1")
        run = self.kavorctl("write", "--quiet", "--no-verify")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)
        return run

    def test_a_question_is_answered_from_the_answers_file_and_the_script_told(self):
        answers = os.path.join(self.home, "answers")
        with open(answers, "w") as f:
            f.write("1\n")
        run = self.write_deep_folder("--answers", answers)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertRegex(run.stderr, r"kavorctl: asked: Some folders lie more than eight levels deep.* -> Write")

    def test_a_question_nobody_answers_is_reported_with_the_answer_taken(self):
        run = self.write_deep_folder()
        self.assertNotEqual(run.returncode, 0)
        self.assertRegex(run.stderr, r"Some folders lie more than eight levels deep.*\? -> Cancel")


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
