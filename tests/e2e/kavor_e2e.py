#!/usr/bin/env python3
"""Runs the real program in a private home (HOME, XDG_CONFIG_HOME and
XDG_RUNTIME_DIR in a temporary folder) and drives it from outside: kavorctl,
signals, a second launch, a copy of the program beside a damaged bundle.
Usage: kavor_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import hashlib
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

KAVOR = KAVORCTL = REZC = SOURCE_DIR = BUNDLE_DIR = None
# Generous: the machine may be slow and busy; nothing here measures speed.
PATIENCE = 60


def ffmpeg(*words):
    """Runs ffmpeg, quiet, on the words (the file it makes last). A file made
    from generated sources alone (test patterns, tones) is made once for all
    the cases of this build and copied to each case that asks for the same:
    the media of a video case cost more than most of what it checks, and the
    same words make the same file. Each case still gets a file of its own."""
    command = ["ffmpeg", "-nostdin", "-v", "error", "-y"] + list(words)
    sources = [i for i, word in enumerate(words) if word == "-i"]
    generated = sources and all(i >= 2 and words[i - 2:i] == ("-f", "lavfi") for i in sources)
    if not generated or not BUNDLE_DIR:
        subprocess.run(command, check=True, timeout=PATIENCE)
        return
    tool = os.stat(shutil.which("ffmpeg"))
    extension = os.path.splitext(words[-1])[1]
    key = hashlib.sha256(repr((words[:-1], extension, tool.st_size, tool.st_mtime_ns)).encode()).hexdigest()
    store = os.path.join(os.path.dirname(os.path.abspath(BUNDLE_DIR)), "Testing", "e2e-media")
    kept = os.path.join(store, key + extension)
    if not os.path.exists(kept):
        os.makedirs(store, exist_ok=True)
        # Cases beside this one may make the same file at the same time: each
        # makes its own and the last rename wins, with the same content.
        making = os.path.join(store, "%s.%d%s" % (key, os.getpid(), extension))
        subprocess.run(command[:-1] + [making], check=True, timeout=PATIENCE)
        os.replace(making, kept)
    shutil.copyfile(kept, words[-1])


def pointer_to(x, y, env=None):
    """xdotool's words that move the pointer to (x, y) and wait until it is
    there. Its --sync waits for the pointer to leave where it was, so a
    pointer already at (x, y) would hold the run for 15 seconds: that one is
    not moved."""
    shown = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=env, capture_output=True, text=True,
                           timeout=PATIENCE).stdout
    at = dict(line.split("=", 1) for line in shown.split() if "=" in line)
    there = (at.get("X"), at.get("Y")) == (str(x), str(y))
    return ["mousemove"] + ([] if there else ["--sync"]) + [str(x), str(y)]

def openbox_on(env):
    """openbox on env's display once it manages the screen. One that ends
    before it took the screen (it lost a race for something of the session
    under load) is started again; what the last one said is in the failure."""
    deadline = time.monotonic() + PATIENCE
    said = tempfile.TemporaryFile()
    manager = None
    while time.monotonic() < deadline:
        if manager is None or manager.poll() is not None:
            said.seek(0)
            said.truncate()
            manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=said)
        check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                               text=True, timeout=PATIENCE)
        if "window id" in check.stdout:
            said.close()
            return manager
        time.sleep(0.1)
    manager.terminate()
    manager.wait(timeout=PATIENCE)
    said.seek(0)
    raise AssertionError("openbox did not start: " + said.read().decode(errors="replace"))


def listens(path):
    """Whether a program answers on the socket: one left behind by a program
    that ended does not count."""
    try:
        if not stat.S_ISSOCK(os.lstat(path).st_mode):
            return False
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            probe.connect(path)
        return True
    except OSError:
        return False


class PrivateHome(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="kavor-e2e-")
        self.config = os.path.join(self.home, "config")
        self.runtime = os.path.join(self.home, "run")
        os.mkdir(self.runtime, 0o700)
        # GSettings in memory: a copy's remount switches the desktop's autorun
        # off and back, which must never reach the settings of the user who
        # runs the tests.
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.config, XDG_RUNTIME_DIR=self.runtime,
                        GSETTINGS_BACKEND="memory")
        self.program = None

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def start(self, *options):
        self.program = subprocess.Popen([KAVOR] + list(options), env=self.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if self.program.poll() is not None:
                self.fail("kavor ended at start: %s" % self.program.stderr.read())
            if self.listening():
                return
            time.sleep(0.05)
        self.fail("kavor never listened")

    def listening(self):
        """Whether the program started in this home answers scripts."""
        folder = os.path.join(self.runtime, "kavor")
        return os.path.isdir(folder) and any(listens(os.path.join(folder, name)) for name in os.listdir(folder))

    def kavorctl(self, *words):
        return subprocess.run([KAVORCTL] + list(words), env=self.env, capture_output=True, text=True,
                              timeout=PATIENCE)

    def ended(self):
        try:
            _, err = self.program.communicate(timeout=PATIENCE)
        except subprocess.TimeoutExpired:
            self.fail("kavor did not end")
        return self.program.returncode, err

    def assert_preferences_kept(self):
        folder = os.path.join(self.config, "Kavor")
        self.assertTrue(os.path.isdir(folder), "the preferences folder exists after a quit")
        reader = os.path.join(SOURCE_DIR, "tests", "app", "pref_reader.py")
        if os.path.exists(reader):
            run = subprocess.run([sys.executable, reader, folder], capture_output=True, text=True,
                                 timeout=PATIENCE)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


class QuitTest(PrivateHome):
    def test_a_script_quits_the_program_which_then_exits_0(self):
        self.start("--headless", "--no-scan")
        reply = self.kavorctl("send", "aevt", "quit")
        self.assertEqual(reply.returncode, 0, reply.stderr)
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assert_preferences_kept()

    def test_sigterm_and_sigint_quit_the_program_which_then_exits_0(self):
        for sent in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sent.name):
                self.start("--headless", "--no-scan")
                self.program.send_signal(sent)
                code, err = self.ended()
                self.assertEqual(code, 0, err)
                self.assert_preferences_kept()

    def test_a_second_launch_hands_its_files_to_the_running_copy_and_exits_0(self):
        self.start("--headless", "--no-scan")
        document = os.path.join(self.home, "disc.kvr")
        open(document, "w").close()
        second = subprocess.run([KAVOR, "--headless", document], env=self.env, capture_output=True, text=True,
                                timeout=PATIENCE)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertIsNone(self.program.poll(), "the first copy runs on")
        # The handed file went onto the disc, so the quit must say not to save.
        self.assertEqual(self.kavorctl("quit", "--saving", "no").returncode, 0)
        self.assertEqual(self.ended()[0], 0)


class ScriptHelpers:
    """A folder to put on discs and kavorctl runs that must succeed."""

    def make_folder(self):
        folder = os.path.join(self.home, "DIR")
        os.makedirs(os.path.join(folder, "sub", "deeper"))
        for name, text in (("a.txt", "first\n"), ("sub/b.txt", "second\n"), ("sub/deeper/c.bin", "\x00\x01" * 999)):
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        return folder

    def need(self, *tools):
        missing = [tool for tool in tools if not shutil.which(tool)]
        if missing:
            self.skipTest("not installed: " + ", ".join(missing))

    def run_ok(self, *words):
        run = self.kavorctl(*words)
        self.assertEqual(run.returncode, 0, "kavorctl %s: %s" % (" ".join(words), run.stderr))
        return run.stdout


class PrivateKeyring:
    """For a PrivateHome: the program in a D-Bus session of its own with an
    unlocked keyring of its own (the desktop's secret store), ended with its
    whole session at tearDown."""

    KEYRING_TOOLS = ("dbus-run-session", "gnome-keyring-daemon", "secret-tool")

    def tearDown(self):
        if self.program and self.program.poll() is None:
            os.killpg(self.program.pid, signal.SIGKILL)
            self.program.wait()
        super().tearDown()

    def start_in_keyring(self, *options, before="", env=None):
        """Runs the shell commands `before` (each ending in "&& ") inside the
        session once the keyring is unlocked, then the program with options;
        env adds to the test's environment. Returns once it listens."""
        script = ('printf %s kavor-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && ' +
                  before + 'exec "$0" "$@"')
        env = dict(self.env, **(env or {}))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.program = subprocess.Popen(["dbus-run-session", "--", "sh", "-c", script, KAVOR] + list(options),
                                        env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        start_new_session=True)
        deadline = time.monotonic() + PATIENCE
        while not self.listening():
            self.assertIsNone(self.program.poll(), "kavor ended at start")
            self.assertLess(time.monotonic(), deadline, "kavor never listened")
            time.sleep(0.05)


class MainJobTest(ScriptHelpers, PrivateHome):
    """The README's main job: a folder becomes a disc image that public tools
    read, driven by kavorctl alone."""

    def make_image(self, title):
        folder = self.make_folder()
        image = os.path.join(self.home, "out.iso")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", "--title", title, folder)
        self.run_ok("save-image", image)
        self.run_ok("quit")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        return folder, image

    def volume_id(self, image):
        info = subprocess.run(["isoinfo", "-d", "-i", image], capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(info.returncode, 0, info.stderr)
        match = re.search(r"^Volume id: *(.*)$", info.stdout, re.M)
        self.assertIsNotNone(match, info.stdout)
        return match.group(1).strip()

    def test_a_folder_added_with_a_title_becomes_an_image_that_public_tools_read(self):
        self.need("xorriso", "isoinfo", "7z")
        folder, image = self.make_image("HOLIDAY_2024")
        self.assertEqual(self.volume_id(image), "HOLIDAY_2024")
        out = os.path.join(self.home, "OUT")
        extract = subprocess.run(["xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", out],
                                 capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(extract.returncode, 0, extract.stderr)
        # The Mac side's desktop files stand hidden at the root of the ISO
        # tree as well; everything else is the folder as it was.
        diff = subprocess.run(["diff", "-r", "-x", "Desktop DB", "-x", "Desktop DF", folder, out],
                              capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(diff.stdout + diff.stderr, "")
        listing = subprocess.run(["7z", "l", image], capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        for name in ("a.txt", "sub/b.txt", "sub/deeper/c.bin"):
            self.assertIn(name, listing.stdout)

    def test_an_empty_title_names_the_volume_after_today(self):
        self.need("isoinfo")
        today = time.localtime()
        _, image = self.make_image("")
        volume = self.volume_id(image)
        date = r"%d\D%d\D%02d" % (today.tm_mon, today.tm_mday, today.tm_year % 100)
        self.assertRegex(volume, date)


class MountTest(ScriptHelpers, PrivateHome):
    """kavorctl mount on an image the program wrote: attached read-only and
    mounted where the kernel reads ISO 9660, else refused with a clear error;
    either way nothing stays attached once the image is ejected or refused."""

    def loops_of(self, image):
        run = subprocess.run(["losetup", "-n", "-O", "NAME,RO", "-j", image], capture_output=True, text=True,
                             timeout=PATIENCE)
        return run.stdout.split()

    def test_a_written_image_mounts_read_only_or_is_refused_with_nothing_attached(self):
        self.need("losetup", "xorriso", "findmnt")
        if os.geteuid() != 0:
            self.skipTest("attaching images without udisks2 needs root")
        folder = self.make_folder()
        image = os.path.join(self.home, "out.iso")
        self.start("--headless", "--no-scan")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)
        self.run_ok("save-image", image)
        mount = self.kavorctl("mount", image)
        with open("/proc/filesystems") as f:
            kernel_reads_iso = "iso9660" in f.read().split()
        if not kernel_reads_iso:
            self.assertNotEqual(mount.returncode, 0)
            self.assertIn("iso9660", mount.stderr)
            self.assertEqual(self.loops_of(image), [])
        else:
            self.assertEqual(mount.returncode, 0, mount.stderr)
            loops = self.loops_of(image)
            self.assertEqual(len(loops), 2, loops)
            self.assertEqual(loops[1], "1")
            out = os.path.join(self.home, "by-loop")
            extract = subprocess.run(["xorriso", "-osirrox", "on", "-indev", loops[0], "-extract", "/", out],
                                     capture_output=True, text=True, timeout=PATIENCE)
            self.assertEqual(extract.returncode, 0, extract.stderr)
            diff = subprocess.run(["diff", "-r", "-x", "Desktop DB", "-x", "Desktop DF", folder, out],
                                  capture_output=True, text=True, timeout=PATIENCE)
            self.assertEqual(diff.stdout + diff.stderr, "")
            target = subprocess.run(["findmnt", "-n", "-o", "TARGET", loops[0]], capture_output=True, text=True,
                                    timeout=PATIENCE).stdout.strip()
            diff = subprocess.run(["diff", "-r", "-x", "Desktop DB", "-x", "Desktop DF", folder, target],
                                  capture_output=True, text=True, timeout=PATIENCE)
            self.assertEqual(diff.stdout + diff.stderr, "")
            subprocess.run(["umount", target], timeout=PATIENCE)
        self.run_ok("quit")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertEqual(self.loops_of(image), [])
        served = subprocess.run(["findmnt", "-n", "-t", "fuse.kavor-image"], capture_output=True, text=True,
                                timeout=PATIENCE).stdout
        self.assertNotIn(self.runtime, served)


class ScriptErrorTest(PrivateHome):
    def assert_fails(self, run, number):
        self.assertNotEqual(run.returncode, 0)
        self.assertRegex(run.stderr, r"error %d: \S" % number)

    def test_without_a_running_program_kavorctl_fails_at_once(self):
        started = time.monotonic()
        run = self.kavorctl("make", "files-and-folders")
        self.assert_fails(run, -600)
        self.assertLess(time.monotonic() - started, PATIENCE / 2)

    def test_adding_a_missing_file_fails_and_leaves_the_disc_as_it_was(self):
        present = os.path.join(self.home, "present.txt")
        with open(present, "w") as f:
            f.write("here\n")
        self.start("--headless", "--no-scan")
        self.assertEqual(self.kavorctl("make", "files-and-folders").returncode, 0)
        self.assertEqual(self.kavorctl("add", present).returncode, 0)
        before = self.kavorctl("get", "size").stdout
        self.assert_fails(self.kavorctl("add", present, os.path.join(self.home, "missing.txt")), -43)
        self.assertEqual(self.kavorctl("get", "size").stdout, before)
        self.assertEqual(self.kavorctl("get", "busy").stdout.strip(), "false")
        self.assertEqual(self.kavorctl("quit").returncode, 0)
        self.assertEqual(self.ended()[0], 0)

    def test_saving_an_empty_disc_as_an_image_fails_and_writes_nothing(self):
        image = os.path.join(self.home, "empty.iso")
        self.start("--headless", "--no-scan")
        self.assertEqual(self.kavorctl("make", "cd-rom").returncode, 0)
        self.assertNotEqual(self.kavorctl("save-image", image).returncode, 0)
        self.assertFalse(os.path.exists(image))
        self.assertEqual(self.kavorctl("quit").returncode, 0)
        self.assertEqual(self.ended()[0], 0)


class ScriptedWriteTest(ScriptHelpers, PrivateHome):
    """Writes to an emulated CD-R recorder named in mmcsim.conf."""

    def setUp(self):
        super().setUp()
        folder = os.path.join(self.config, "Kavor")
        os.makedirs(folder)
        with open(os.path.join(folder, "mmcsim.conf"), "w") as f:
            f.write("[recorder]\nmedium = %s\ntype = cd-r\n" % os.path.join(self.home, "disc.bin"))

    def status(self):
        return self.run_ok("status").split()[0]

    def test_an_asynchronous_write_answers_at_once_and_its_status_reads_101_then_0(self):
        folder = self.make_folder()
        self.start("--headless")
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", folder)
        self.run_ok("write", "--async", "--no-verify")
        self.assertEqual(self.status(), "101")
        # The disc being written may not change under the writer.
        refused = self.kavorctl("add", os.path.join(folder, "a.txt"))
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("error -11004:", refused.stderr)
        self.assertEqual(self.run_ok("get", "busy").strip(), "true")
        deadline = time.monotonic() + PATIENCE
        while self.status() == "101" and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertEqual(self.status(), "0")
        self.assertEqual(self.run_ok("get", "busy").strip(), "false")
        self.run_ok("quit")
        self.assertEqual(self.ended()[0], 0)


class BrokenBundleTest(PrivateHome):
    def make_copy_without(self, rez_type, rez_id):
        """A copy of the program in bin/ beside share/kavor, a bundle whose
        resource file lacks one resource."""
        bindir = os.path.join(self.home, "copy", "bin")
        resources = os.path.join(self.home, "copy", "share", "kavor", "Resources")
        os.makedirs(bindir)
        os.makedirs(resources)
        shutil.copy(os.path.join(BUNDLE_DIR, "Info.plist"), os.path.join(resources, ".."))
        sources = []
        pattern = re.compile(r"^resource '%s' %d\b.*?^}\n" % (re.escape(rez_type), rez_id), re.S | re.M)
        for name in sorted(os.listdir(os.path.join(SOURCE_DIR, "resources"))):
            if not name.endswith(".rez"):
                continue
            with open(os.path.join(SOURCE_DIR, "resources", name), encoding="utf-8") as f:
                text = f.read()
            text, removed = pattern.subn("", text)
            path = os.path.join(self.home, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            sources.append(path)
        compiled = subprocess.run([REZC, "-o", os.path.join(resources, "Kavor.rsrc"), "--program-version", "0.1"]
                                  + sources, capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(compiled.returncode, 0, compiled.stderr)
        copy = os.path.join(bindir, "kavor")
        shutil.copy(KAVOR, copy)
        return copy

    def test_a_missing_cursor_stops_start_up_with_one_line_naming_the_resource_error(self):
        copy = self.make_copy_without("CURS", 200)
        run = subprocess.run([copy, "--headless", "--no-scan"], env=self.env, capture_output=True, text=True,
                             timeout=PATIENCE)
        self.assertNotEqual(run.returncode, 0)
        lines = run.stderr.splitlines()
        self.assertEqual(len(lines), 1, run.stderr)
        self.assertIn("-192", lines[0])


if __name__ == "__main__":
    KAVOR, KAVORCTL, REZC, SOURCE_DIR, BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
