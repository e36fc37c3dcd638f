#!/usr/bin/env python3
"""The network recording service, receiving side: a client written here from
the protocol (banners, challenge, AUTH with HMAC-MD5, user information,
medium state, hints, the image in packs, status, close) talks to the real
program on 127.0.0.1, and the disc it sends is read back from the emulated
recorder's medium. The same client drives the refusals.
Usage: network_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import base64
import hashlib
import hmac
import os
import plistlib
import socket
import sys
import time
import unittest

import kavor_e2e as base
from disc_writes_e2e import EmulatedDisc, run
from kavor_e2e import PATIENCE, PrivateKeyring

GUEST_KEY = "KAVOR"
DIGITS = "0123456789:bcdef"
# Every wait of the client ends: a frame that does not come in this many
# seconds fails the test.
WAIT = 30


def answer(key, challenge):
    mac = hmac.new(key.encode(), challenge.encode(), hashlib.md5).digest()
    return "".join(DIGITS[b >> 4] + DIGITS[b & 15] for b in mac)


def item_list(*pairs):
    text = ""
    for name, value in pairs:
        item = "%s=%s" % (name, value)
        text += chr(len(item)) + item
    return text


def b64(text):
    return base64.b64encode(text.encode()).decode()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Client:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
        self.pending = b""

    def close(self):
        self.sock.close()

    def send(self, line):
        self.sock.sendall(line.encode() + b"\n")

    def raw(self, data):
        self.sock.sendall(data)

    def pack(self, data, kind=0):
        self.sock.sendall(bytes([0xFF, kind, (len(data) - 1) >> 8, (len(data) - 1) & 0xFF]) + data)

    def line(self):
        while b"\n" not in self.pending:
            got = self.sock.recv(65536)
            if not got:
                raise EOFError("the server closed: %r" % self.pending)
            self.pending += got
        text, self.pending = self.pending.split(b"\n", 1)
        return text.decode()

    def ended(self):
        """Whether the server closed the connection (within WAIT)."""
        try:
            while True:
                got = self.sock.recv(65536)
                if not got:
                    return True
        except (socket.timeout, ConnectionResetError):
            return False

    def hello(self):
        self.send("SIZZLEVOIRE 1.0")
        banner = self.line()
        assert banner == "SIZZLEVOIRE 1.0", banner
        challenge = self.line()
        assert challenge.startswith("CHALLENGE "), challenge
        self.challenge = challenge[len("CHALLENGE "):]
        return self.challenge

    def login(self, kind="GUEST", key=GUEST_KEY):
        self.hello()
        self.send("AUTH %s %s" % (kind, answer(key, self.challenge)))
        return self.line()


class ServiceHome(EmulatedDisc):
    """A private home with an emulated CD-R recorder, the service on a port of
    its own, short time-outs, and the program started with sharing on."""

    SESSION_TIMEOUT = 3

    def setUp(self):
        super().setUp()
        self.port = free_port()
        prefs = {"KavorAnywhere port": self.port, "KavorAnywhere session timeout": self.SESSION_TIMEOUT,
                 "KavorAnywhere acceptance timeout": 1}
        with open(os.path.join(self.config, "Kavor", "com.kavor.Kavor.plist"), "wb") as f:
            plistlib.dump(prefs, f, fmt=plistlib.FMT_XML)
        self.clients = []

    def tearDown(self):
        for client in self.clients:
            client.close()
        super().tearDown()

    def serve(self):
        self.start("--headless")
        self.run_ok("set", "sharing", "true")
        self.assertEqual(self.run_ok("get", "sharing").strip(), "true")

    def client(self):
        made = Client(self.port)
        self.clients.append(made)
        return made

    def make_image(self):
        folder = self.make_folder()
        with open(os.path.join(folder, "noise.bin"), "wb") as f:
            f.write(os.urandom(900000))
        image = os.path.join(self.home, "sent.iso")
        made = run("xorriso", "-as", "mkisofs", "-J", "-V", "SENT", "-o", image, folder)
        self.assertEqual(made.returncode, 0, made.stderr)
        return image

    def upload(self, client, image, disc_name="Holiday", watch=lambda sent, total: None):
        """Sends the image as a client does; watch is called with the bytes
        sent and the image's size before the image goes and when half of it
        went."""
        self.assertEqual(client.login(), "ACK AUTH 0")
        client.send("SELECTRECORDER 0")
        self.assertEqual(client.line(), "ACK SELECTRECORDER 0 1")
        info = b64(item_list(("DiscName", disc_name), ("UserName", "Test User"), ("HostName", "client")))
        client.send("SETUSERINFO " + info)
        self.assertEqual(client.line(), "ACK SETUSERINFO %s 2" % info)
        client.send("REQUESTMEDIA 1")
        media = client.line().split(" ")
        self.assertEqual(media[:4], ["ACK", "REQUESTMEDIA", "1", "1"], media)
        state = base64.b64decode(media[4]).decode()
        self.assertIn("IsBlank=1", state)
        client.send("NOP")
        self.assertEqual(client.line(), "ACK NOP")
        hints = b64(item_list(("SpeedCD", 63), ("SpeedDVD", 63), ("NumCopies", 1), ("MountEjectOption", 0),
                              ("CloseDisc", 1), ("VerifyData", 0), ("SimulationMode", 0), ("BurnProof", 1),
                              ("WriteDAO", 0), ("DisplaySettings", 0), ("DiscName", disc_name), ("DiscType", 4),
                              ("DiscSubtype", 0)))
        client.send("SETHINTS 1 " + hints)
        self.assertEqual(client.line(), "ACK SETHINTS 1 %s 4" % hints)
        with open(image, "rb") as f:
            data = f.read()
        watch(0, len(data))
        client.send("EASYBURN %d" % len(data))
        self.assertEqual(client.line(), "ACK EASYBURN %d 5" % len(data))
        half = len(data) // 2 // 65536 * 65536
        for at in range(0, len(data), 65536):
            if at == half:
                watch(half, len(data))
            client.pack(data[at:at + 65536])
        return 5

    def wait_for_job(self, client, job):
        deadline = time.monotonic() + PATIENCE
        seen = []
        while time.monotonic() < deadline:
            client.send("STATUS %d" % job)
            reply = client.line()
            seen.append(reply)
            words = reply.split(" ")
            self.assertEqual(words[:3], ["ACK", "STATUS", str(job)], reply)
            if words[3] != "INPROGRESS":
                return words[3], seen
            time.sleep(0.2)
        self.program.kill()
        self.fail("the job never ended: %s\n%s" % (seen[-3:], self.program.communicate()[1][-3000:]))


class UploadTest(ServiceHome):
    def test_an_uploaded_image_is_written_on_the_recorder_and_its_status_told(self):
        self.need("xorriso", "cmp")
        image = self.make_image()
        self.serve()
        client = self.client()
        job = self.upload(client, image, disc_name="../../escape/Holiday")
        state, seen = self.wait_for_job(client, job)
        self.assertEqual(state, "SUCCESS", seen)
        # While it ran, the job's progress only grew and stayed short of the
        # whole, which its success alone reports.
        shares = [int(reply.split(" ")[4]) for reply in seen if reply.split(" ")[3] == "INPROGRESS"]
        self.assertEqual(shares, sorted(shares), seen)
        self.assertTrue(all(0 <= share < 1000000 for share in shares), seen)
        self.assertTrue(seen[-1].startswith("ACK STATUS %d SUCCESS 1000000 " % job), seen)
        client.send("CLOSE")
        self.assertEqual(client.line(), "CLOSE")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        exported = self.export("disc.iso")
        size = os.path.getsize(image)
        self.assertEqual(run("cmp", "-n", str(size), image, exported).returncode, 0)
        # A data track is never shorter than its minimum: what follows the
        # image is the recorder's padding.
        with open(exported, "rb") as f:
            f.seek(size)
            tail = f.read()
        self.assertEqual(tail.count(0), len(tail))
        # The received image stayed in the program's own folder, whatever the
        # client called its disc.
        received = [os.path.relpath(os.path.join(top, name), self.home)
                    for top, _, names in os.walk(self.home) for name in names if "Holiday" in name]
        self.assertTrue(received)
        for path in received:
            self.assertEqual(os.path.dirname(path), os.path.join("Documents", "Kavor Converted Items"), path)
        self.assertFalse(os.path.exists(os.path.join(self.home, "escape")))
        # The client's settings held for its write only.
        with open(os.path.join(self.config, "Kavor", "com.kavor.Kavor.plist"), "rb") as f:
            self.assertTrue(plistlib.load(f).get("display recorder settings", True))

    def test_the_receiving_machine_shows_the_wait_for_the_image_then_the_share_received(self):
        self.need("xorriso")
        image = self.make_image()
        self.serve()
        shown = []

        def watch(sent, total):
            # The write's progress as a script on this machine sees it, once
            # all that was sent has arrived.
            expected = ("Receiving the disc image…: %d%%" % (sent * 100 // total) if sent
                        else "Waiting for the disc image…: 0%")
            deadline = time.monotonic() + PATIENCE
            while not self.run_ok("status").strip().endswith(expected) and time.monotonic() < deadline:
                time.sleep(0.1)
            shown.append(self.run_ok("status").strip())
            self.assertTrue(shown[-1].endswith(expected), shown)

        client = self.client()
        job = self.upload(client, image, watch=watch)
        self.assertEqual(self.wait_for_job(client, job)[0], "SUCCESS")
        self.assertEqual(len(shown), 2)

    def test_eject_and_close_tray_jobs_are_done_and_reported(self):
        self.serve()
        for word in ("EJECT", "CLOSETRAY"):
            with self.subTest(job=word):
                client = self.client()
                self.assertEqual(client.login(), "ACK AUTH 0")
                client.send(word)
                self.assertEqual(client.line(), "ACK %s 1" % word)
                self.assertEqual(self.wait_for_job(client, 1)[0], "SUCCESS")
                client.send(word)
                self.assertTrue(client.line().startswith("ERROR 806 "))
                client.send("CLOSE")
                self.assertEqual(client.line(), "CLOSE")


class RefusalTest(ServiceHome):
    def test_a_third_connection_is_refused_and_the_first_two_go_on(self):
        self.serve()
        first, second = self.client(), self.client()
        for each in (first, second):
            self.assertEqual(each.login(), "ACK AUTH 0")
        third = self.client()
        self.assertEqual(third.line(), "SIZZLEVOIRE 1.0")
        self.assertTrue(third.line().startswith("ERROR 803 "))
        self.assertTrue(third.ended())
        for each in (first, second):
            each.send("NOP")
            self.assertEqual(each.line(), "ACK NOP")

    def test_three_wrong_answers_close_the_connection(self):
        self.serve()
        client = self.client()
        client.hello()
        for _ in range(3):
            client.send("AUTH GUEST " + answer("WRONG", client.challenge))
            self.assertTrue(client.line().startswith("ERROR 802 "))
        self.assertTrue(client.ended())
        # A user answer is no use without a server password.
        client = self.client()
        self.assertTrue(client.login("USER", "").startswith("ERROR 802 "))

    def test_wrong_commands_get_their_numbered_errors(self):
        self.serve()
        client = self.client()
        self.assertEqual(client.login(), "ACK AUTH 0")
        for line, code in (("nop", 805), ("REQUESTMEDIA 0", 995), ("REQUESTMEDIA 1x", 995), ("SETHINTS 1", 995),
                           ("SETHINTS  1 YQ==", 995), ("STATUS", 994), ("STATUS -1", 994), ("STATUS 1", 994),
                           ("SETUSERINFO !!!", 809), ("EASYBURN 999999999999999999", 801)):
            with self.subTest(line=line):
                client.send(line)
                self.assertTrue(client.line().startswith("ERROR %d " % code))
        client.pack(b"x")
        self.assertTrue(client.line().startswith("ERROR 991 "))
        client.send("NOP")
        self.assertEqual(client.line(), "ACK NOP")

    def test_stalled_garbage_and_huge_lengths_end_their_own_session_only(self):
        self.serve()
        pid = self.program.pid
        # A pack header that announces 65536 bytes and sends none, a line that
        # never ends, and plain garbage: each ends by the session time-out.
        stalled = self.client()
        stalled.line()
        stalled.raw(b"\xff\x00\xff\xff")
        endless = self.client()
        endless.line()
        endless.raw(b"A" * 70000)
        self.assertTrue(endless.line().startswith("ERROR 993 "))
        for each in (stalled, endless):
            self.assertTrue(each.ended())
        rss = [int(l.split()[1]) for l in open("/proc/%d/status" % pid) if l.startswith("VmRSS")][0]
        for _ in range(60):
            noise = self.client()
            noise.line()
            noise.raw(os.urandom(4096))
            noise.close()
            self.clients.remove(noise)
        # Noise that still holds the two places is dropped by the time-out;
        # then a client is served again.
        deadline = time.monotonic() + self.SESSION_TIMEOUT * 5
        while True:
            good = self.client()
            good.send("SIZZLEVOIRE 1.0")
            self.assertEqual(good.line(), "SIZZLEVOIRE 1.0")
            challenge = good.line()
            if challenge.startswith("CHALLENGE "):
                break
            self.assertLess(time.monotonic(), deadline, "no place for a client after the noise")
            time.sleep(0.5)
        good.send("AUTH GUEST " + answer(GUEST_KEY, challenge[len("CHALLENGE "):]))
        self.assertEqual(good.line(), "ACK AUTH 0")
        later = [int(l.split()[1]) for l in open("/proc/%d/status" % pid) if l.startswith("VmRSS")][0]
        self.assertLess(later - rss, 64 * 1024, "kB more resident memory after the noise")

    def test_the_service_listens_only_while_sharing_is_on(self):
        self.start("--headless")
        with self.assertRaises(OSError):
            Client(self.port)
        self.run_ok("set", "sharing", "true")
        self.assertEqual(self.client().line(), "SIZZLEVOIRE 1.0")
        self.run_ok("set", "sharing", "false")
        with self.assertRaises(OSError):
            Client(self.port)


class PasswordTest(PrivateKeyring, ServiceHome):
    """The service password lives in the desktop's secret store: the program
    runs in a private D-Bus session with a keyring of its own, where the
    password was stored as the preferences' sheet stores it."""

    SECRET = "pässword of the day"

    def start_in_keyring(self):
        self.need(*self.KEYRING_TOOLS)
        super().start_in_keyring("--headless",
                                 before='printf %s "$KAVOR_TEST_SECRET" | secret-tool store --label=Kavor '
                                 'service KavorAnywhere account "recording password" && unset KAVOR_TEST_SECRET && ',
                                 env={"KAVOR_TEST_SECRET": self.SECRET})

    def test_a_user_with_the_stored_password_gets_in_and_guests_and_wrong_answers_do_not(self):
        with open(os.path.join(self.config, "Kavor", "com.kavor.Kavor.plist"), "rb") as f:
            prefs = plistlib.load(f)
        prefs["sizzlevoire requires password"] = True
        with open(os.path.join(self.config, "Kavor", "com.kavor.Kavor.plist"), "wb") as f:
            plistlib.dump(prefs, f, fmt=plistlib.FMT_XML)
        self.start_in_keyring()
        self.run_ok("set", "sharing", "true")
        # As a client runs it: the guest first, then the password it keeps,
        # then one typed by its user.
        client = self.client()
        client.hello()
        for kind, key, reply in (("GUEST", GUEST_KEY, "ERROR 802 "), ("USER", "wrong", "ERROR 802 "),
                                 ("USER", self.SECRET, "ACK AUTH 0")):
            with self.subTest(kind=kind, key=key):
                client.send("AUTH %s %s" % (kind, answer(key, client.challenge)))
                self.assertTrue(client.line().startswith(reply))
        client.send("NOP")
        self.assertEqual(client.line(), "ACK NOP")
        self.assertEqual(self.client().login("USER", self.SECRET), "ACK AUTH 0")
        self.run_ok("quit", "--saving", "no")
        code, err = self.ended()
        self.assertEqual(code, 0, err)
        self.assertNotIn(self.SECRET, err)
        with open(os.path.join(self.config, "Kavor", "com.kavor.Kavor.plist"), "rb") as f:
            self.assertNotIn(self.SECRET.encode(), f.read())


class FreeSpaceTest(ServiceHome):
    """The converted-items folder on a small volume of its own: an image that
    would eat into the last 64 MiB there is refused, and the session goes on."""

    KEEP_FREE = 64 * 1024 * 1024

    def setUp(self):
        super().setUp()
        self.documents = os.path.join(self.home, "Documents")
        os.makedirs(self.documents)
        self.mounted = False

    def tearDown(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.mounted:
            run("umount", self.documents)
        super().tearDown()

    def mount_small_volume(self, megabytes):
        if os.geteuid() != 0:
            self.skipTest("mounting a small volume needs root")
        done = run("mount", "-t", "tmpfs", "-o", "size=%dm,mode=0700" % megabytes, "tmpfs", self.documents)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.mounted = True

    def test_an_image_larger_than_the_room_left_is_refused_and_a_smaller_one_then_written(self):
        self.need("xorriso", "cmp", "mount", "umount")
        image = self.make_image()
        self.mount_small_volume(72)
        self.serve()
        client = self.client()
        self.assertEqual(client.login(), "ACK AUTH 0")
        # About 8 MiB may be used: 9 MiB is too much, whatever the volume
        # keeps for itself.
        client.send("EASYBURN %d" % (9 * 1024 * 1024))
        self.assertTrue(client.line().startswith("ERROR 801 "))
        self.assertEqual(os.listdir(os.path.join(self.documents, "Kavor Converted Items")), [])
        client.send("NOP")
        self.assertEqual(client.line(), "ACK NOP")
        client.send("CLOSE")
        self.assertEqual(client.line(), "CLOSE")
        # Another client is served, and its image, which fits, is written.
        client = self.client()
        job = self.upload(client, image)
        self.assertEqual(self.wait_for_job(client, job)[0], "SUCCESS")
        self.run_ok("quit", "--saving", "no")
        self.assertEqual(self.ended()[0], 0)
        size = os.path.getsize(image)
        self.assertEqual(run("cmp", "-n", str(size), image, self.export("disc.iso")).returncode, 0)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
