#!/usr/bin/env python3
"""The network recording service between two copies of the program, A and B,
on one machine: the whole script runs in a network and mount namespace of its
own (loopback only, with multicast), with a private system bus and an Avahi
daemon limited to lo, so that no packet leaves the machine. B shares its
emulated recorder; A finds it, and services others publish, in its recorder
menu.
Usage: network_share_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import plistlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE
from network_e2e import ServiceHome

INSIDE = "KAVOR_NETWORK_NAMESPACE"
TYPE = "_sizzlevoire._tcp"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path=/run/dbus/system_bus_socket</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/><allow send_destination="*" eavesdrop="true"/>
<allow receive_sender="*"/></policy></busconfig>
"""
AVAHI_CONFIG = """[server]
host-name=kavor-b
allow-interfaces=lo
use-ipv4=yes
use-ipv6=no
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-aaaa-on-ipv4=no
"""

DAEMONS = []


def enter_namespace():
    """Runs this script again inside namespaces of its own; returns its exit
    code. Root needs no user namespace (the daemon's own user must stay
    mapped); anybody else maps to root in one."""
    flags = ["-n", "-m"] if os.geteuid() == 0 else ["-r", "-n", "-m"]
    env = dict(os.environ, **{INSIDE: "1"})
    return subprocess.run(["unshare"] + flags + [sys.executable] + sys.argv, env=env).returncode


def wait_for(predicate, what):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        got = predicate()
        if got:
            return got
        time.sleep(0.2)
    raise AssertionError("never happened: " + what)


def setUpModule():
    subprocess.run(["ip", "link", "set", "lo", "up", "multicast", "on"], check=True)
    # A private /run: the bus socket and the daemon's pid file are this
    # namespace's own.
    subprocess.run(["mount", "-t", "tmpfs", "tmpfs", "/run"], check=True)
    for folder in ("/run/dbus", "/run/avahi-daemon"):
        os.makedirs(folder)
    conf = tempfile.mkdtemp(prefix="kavor-netns-")
    with open(os.path.join(conf, "bus.conf"), "w") as f:
        f.write(BUS_CONFIG)
    with open(os.path.join(conf, "avahi.conf"), "w") as f:
        f.write(AVAHI_CONFIG)
    DAEMONS.append(subprocess.Popen(["dbus-daemon", "--nofork", "--config-file=" + os.path.join(conf, "bus.conf")]))
    wait_for(lambda: os.path.exists("/run/dbus/system_bus_socket"), "the private bus")
    DAEMONS.append(subprocess.Popen(["avahi-daemon", "-f", os.path.join(conf, "avahi.conf"), "--no-drop-root",
                                     "--no-chroot", "--no-rlimits", "--no-proc-title"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    wait_for(lambda: subprocess.run(["avahi-browse", "-at", "-p"], capture_output=True, timeout=PATIENCE)
             .returncode == 0, "the Avahi daemon")


def tearDownModule():
    for daemon in reversed(DAEMONS):
        daemon.terminate()
        try:
            daemon.wait(timeout=10)
        except subprocess.TimeoutExpired:
            daemon.kill()
            daemon.wait()


def browse(port):
    """avahi-browse's resolved lines of the service type at the port (the
    services of earlier cases may linger a moment), as fields."""
    done = subprocess.run(["avahi-browse", "-rpt", TYPE], capture_output=True, text=True, timeout=PATIENCE)
    return [fields for fields in (line.split(";") for line in done.stdout.splitlines() if line.startswith("="))
            if len(fields) > 8 and fields[8] == str(port)]


def unescape(name):
    return re.sub(r"\\(\d{3})", lambda m: chr(int(m.group(1))), name)


class Machine(ServiceHome):
    """One copy of the program with its own home and emulated recorder."""

    def recorders(self):
        return [line for line in self.run_ok("get", "recorders").splitlines() if line]


class NetworkPair(ServiceHome):
    def setUp(self):
        super().setUp()
        self.others = []
        self.publishers = []

    def tearDown(self):
        for publisher in self.publishers:
            if publisher.poll() is None:
                publisher.kill()
                publisher.wait()
        for other in self.others:
            other.tearDown()
        super().tearDown()

    def machine_a(self):
        a = Machine("run")
        a.setUp()
        self.others.append(a)
        a.start("--headless")
        a.run_ok("make", "files-and-folders")
        return a


class DiscoveryTest(NetworkPair):
    def test_a_shared_recorder_is_published_with_its_text_record_and_listed_on_the_other_machine(self):
        self.serve()
        self.run_ok("make", "files-and-folders")
        found = wait_for(lambda: browse(self.port), "B's service")
        self.assertEqual(len(found), 1, found)
        fields = found[0]
        name = unescape(fields[3])
        self.assertRegex(name, r"^.+ @ .+ \(\d+\)$")
        self.assertEqual(fields[5:8], ["local", "kavor-b.local", "127.0.0.1"], fields)
        self.assertEqual(fields[8], str(self.port))
        self.assertRegex(fields[9], r'^"AppID=\d+"$')
        recorder, machine = re.match(r"^(.+) @ (.+) \(\d+\)$", name).groups()

        a = self.machine_a()
        listed = wait_for(lambda: [item for item in a.recorders() if machine in item], "B's recorder on A")
        self.assertEqual(listed, ["%s on %s (127.0.0.1)" % (recorder, machine)])
        # B never lists its own service.
        self.assertFalse([item for item in self.run_ok("get", "recorders").splitlines() if machine in item])

        # Sharing off withdraws the service, and A's menu follows; A, which
        # had chosen B's recorder, is back on its own.
        a.run_ok("set", "recorder", listed[0])
        self.run_ok("set", "sharing", "false")
        wait_for(lambda: not browse(self.port), "B's service withdrawn")
        wait_for(lambda: not [item for item in a.recorders() if machine in item], "B's recorder gone from A")
        wait_for(lambda: a.run_ok("get", "recorder").strip() == "Kavor EMULATED MMC", "A's own recorder current")

    def test_a_service_another_program_publishes_comes_and_goes_in_the_menu(self):
        a = self.machine_a()
        shelf = "Shelf Drive on Attic (127.0.0.1)"
        publisher = subprocess.Popen(["avahi-publish", "-s", "Shelf Drive @ Attic (7)", TYPE, "9385", "AppID=1"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.publishers.append(publisher)
        wait_for(lambda: shelf in a.recorders(), "the published service on A")
        # Listed after the local recorder; the other remote recorder item
        # stays last.
        items = a.recorders()
        self.assertEqual(items[0], "Kavor EMULATED MMC")
        self.assertEqual(items[-1], "Other Remote Recorder…")
        self.assertIn(shelf, items[1:-1])
        publisher.terminate()
        publisher.wait(timeout=PATIENCE)
        wait_for(lambda: shelf not in a.recorders(), "the service gone from A")


class RemoteWriteTest(NetworkPair):
    def shared_b(self, start=True):
        """B shares (started here, or already running); A lists it. Answers
        A and B's item on A."""
        if start:
            self.serve()
        elif self.run_ok("get", "sharing").strip() != "true":
            # The withdrawn service must be gone from the daemon first: a
            # record of it still cached would be listed on A, then dropped
            # as it expires, taking A's chosen recorder with it.
            wait_for(lambda: not browse(self.port), "B's withdrawn service gone")
            self.run_ok("set", "sharing", "true")
        name = unescape(wait_for(lambda: browse(self.port), "B's service")[0][3])
        recorder, machine = re.match(r"^(.+) @ (.+) \(\d+\)$", name).groups()
        a = self.machine_a()
        item = "%s on %s (127.0.0.1)" % (recorder, machine)
        wait_for(lambda: item in a.recorders(), "B's recorder on A")
        return a, item

    def set_preference(self, key, value):
        """B's preferences before B starts."""
        path = os.path.join(self.config, "Kavor", "com.kavor.Kavor.plist")
        with open(path, "rb") as f:
            prefs = plistlib.load(f)
        prefs[key] = value
        with open(path, "wb") as f:
            plistlib.dump(prefs, f, fmt=plistlib.FMT_XML)

    def wait_until_b_wrote(self):
        """B's job runs after A's upload: B is busy a while, then not."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.run_ok("get", "busy").strip() != "true":
            time.sleep(0.2)
        wait_for(lambda: self.run_ok("get", "busy").strip() == "false", "B's write to end")

    def test_a_data_disc_written_on_a_burns_on_b_as_a_saves_it(self):
        self.need("xorriso", "cmp")
        a, item = self.shared_b()
        a.run_ok("set", "recorder", item)
        self.assertEqual(a.run_ok("get", "recorder").strip(), item)
        folder = a.make_folder()
        with open(os.path.join(folder, "noise.bin"), "wb") as f:
            f.write(os.urandom(700000))
        a.run_ok("add", "--title", "SENT", folder)
        a.run_ok("write", "--no-verify")
        saved = os.path.join(a.home, "saved.iso")
        a.run_ok("save-image", saved)
        self.wait_until_b_wrote()
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        exported = self.export("disc.iso")
        # The two images were made a moment apart: the same bytes but for
        # the volume's and the directories' time stamps.
        with open(saved, "rb") as f:
            mine = f.read()
        with open(exported, "rb") as f:
            theirs = f.read()
        self.assertGreaterEqual(len(theirs), len(mine))
        differing = [at for at in range(len(mine)) if mine[at] != theirs[at]]
        self.assertLess(len(differing), 200, differing[:20])
        self.assertEqual(theirs[len(mine):].count(0), len(theirs) - len(mine))
        self.assert_same_tree(folder, self.extract(exported))

    def test_an_audio_disc_written_on_a_burns_on_b_with_its_tracks(self):
        self.need("sox", "bchunk")
        a, item = self.shared_b()
        tracks = []
        for name, seconds, tone in (("a", "1.3", "440"), ("b", "5.2", "660")):
            path = os.path.join(a.home, name + ".aiff")
            made = subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", seconds, "sine",
                                   tone], capture_output=True, timeout=PATIENCE)
            self.assertEqual(made.returncode, 0, made.stderr)
            tracks.append(path)
        a.run_ok("make", "audio")
        a.run_ok("add", "--audio", *tracks)
        a.run_ok("set", "recorder", item)
        a.run_ok("write", "--no-verify")
        self.wait_until_b_wrote()
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        # B's medium, split into its tracks by bchunk, holds A's tracks
        # sample for sample, each after its pause as a local write has it.
        cue = self.export("exported.cue")
        with open(cue) as f:
            sheet = f.read()
        self.assertEqual(len(re.findall(r"TRACK \d+ AUDIO", sheet)), 2, sheet)
        out = os.path.join(self.home, "track")
        split = subprocess.run(["bchunk", "-w", cue[:-len(".cue")] + ".bin", cue, out], capture_output=True,
                               timeout=PATIENCE)
        self.assertEqual(split.returncode, 0, split.stderr)
        for number, source in enumerate(tracks, 1):
            raw = subprocess.run(["sox", source, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-"],
                                 capture_output=True, timeout=PATIENCE)
            self.assertEqual(raw.returncode, 0, raw.stderr)
            with open("%s%02d.wav" % (out, number), "rb") as f:
                data = f.read()[44:]
            pcm = raw.stdout
            self.assertEqual(data[2352:len(pcm) - 2352], pcm[2352:-2352], source)
            self.assertEqual(data[len(pcm):].strip(b"\0"), b"", source)

    def test_a_write_stopped_by_the_receiving_side_ends_on_both_and_leaves_both_recorders_usable(self):
        self.need("xorriso")
        # Each stop comes while B asks its user whether to take the disc
        # (B would ask longer than the test waits, so the stop can never come
        # after the upload): B's sharing going off cuts the connection; B's
        # user refusing the request refuses it; A's user cancelling cuts it
        # off, silently, B's question goes at once and B writes nothing.
        # Sharing comes on again for the next.
        self.set_preference("KavorAnywhere acceptance timeout", 3 * PATIENCE)
        cases = (
            ("B stops sharing", lambda a: self.run_ok("set", "sharing", "false"),
             "The connection to the other computer was lost."),
            ("B cancels", lambda a: self.run_ok("cancel"), "The other computer did not accept the disc."),
            ("A cancels", lambda a: a.run_ok("cancel"), None),
        )
        for number, (what, stop, message) in enumerate(cases):
            with self.subTest(what):
                a, item = self.shared_b(start=number == 0)
                a.run_ok("set", "recorder", item)
                folder = a.make_folder()
                with open(os.path.join(folder, "noise.bin"), "wb") as f:
                    f.write(os.urandom(64 * 1024 * 1024))
                a.run_ok("add", "--title", "LOST", folder)
                a.run_ok("write", "--async", "--no-verify")
                wait_for(lambda: self.run_ok("get", "busy").strip() == "true", "B's write to start")
                stop(a)
                wait_for(lambda: a.run_ok("get", "busy").strip() == "false", "A's write to end")
                wait_for(lambda: self.run_ok("get", "busy").strip() == "false", "B's write to end")
                self.assertRegex(a.run_ok("status"), r"^-\d+ The last write failed")
                # A, whose remote recorder is gone or refused, still works.
                a.run_ok("quit", "--saving", "no")
                code, err = a.ended()
                self.assertEqual(code, 0, err)
                if message:
                    self.assertIn(message, err)
                else:
                    self.assertNotIn("other computer", err)
        # B writes with its own recorder: no disc of A's was written there.
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", self.make_folder())
        self.run_ok("write", "--no-verify")

    def test_a_typed_address_reaches_b_and_a_wrong_one_is_refused(self):
        a, item = self.shared_b()
        a.run_ok("set", "recorder", "127.0.0.1:%d" % self.port)
        self.assertRegex(a.run_ok("get", "recorder").strip(), r"127\.0\.0\.1")
        refused = a.kavorctl("set", "recorder", "no such host!")
        self.assertNotEqual(refused.returncode, 0)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    if os.environ.get(INSIDE) != "1":
        sys.exit(enter_namespace())
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
