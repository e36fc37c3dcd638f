#!/usr/bin/env python3
"""The network recording service, sending side: a server written here from
the protocol listens on 127.0.0.1; the real program, told the address as a
user types it in "Other Remote Recorder…", writes a disc to it. The server
checks every line the program sends, and refuses or drops where a case
says so.
Usage: network_client_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import base64
import hashlib
import hmac
import os
import socket
import subprocess
import sys
import threading
import unittest

import kavor_e2e as base
from kavor_e2e import PATIENCE, PrivateHome, PrivateKeyring, ScriptHelpers
from network_e2e import DIGITS, GUEST_KEY, answer, item_list

WAIT = 30
CLOSED = item_list(("TestUnitReadyResult", 0), ("MediaType", 1), ("IsBlank", 0), ("IsWritable", 0),
                   ("IsErasable", 0), ("FreeSectors", 0))
EMPTY = item_list(("TestUnitReadyResult", 1), ("MediaType", 255), ("IsBlank", 0), ("IsWritable", 0),
                  ("IsErasable", 0), ("FreeSectors", 0))
MEDIUM = item_list(("TestUnitReadyResult", 0), ("MediaType", 1), ("IsBlank", 1), ("IsWritable", 1),
                   ("IsErasable", 0), ("FreeSectors", 359847))


def items(text):
    """An item list as (name, value) pairs."""
    pairs, at = [], 0
    while at < len(text):
        length = ord(text[at])
        name, _, value = text[at + 1:at + 1 + length].partition("=")
        pairs.append((name, value))
        at += 1 + length
    return pairs


class FakeServer(threading.Thread):
    """One session, on a thread: what the program sent is kept in lines and
    data; a failed check ends the session and is kept in problem."""

    def __init__(self, refuse=None, drop_after=None, media=(), password=None):
        super().__init__(daemon=True)
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.settimeout(WAIT)
        self.port = self.listener.getsockname()[1]
        self.refuse = refuse
        self.drop_after = drop_after
        # The media the first requests for the medium are answered with, as
        # the user swaps discs; a blank one after them.
        self.media = media
        self.requests = 0
        # A server that refuses guests and takes this password.
        self.password = password
        self.lines = []
        self.data = b""
        self.problem = None
        self.pending = b""

    def line(self):
        while True:
            if self.pending[:1] == b"\xff":
                raise AssertionError("a pack where a line was expected")
            if b"\n" in self.pending:
                text, self.pending = self.pending.split(b"\n", 1)
                self.lines.append(text.decode())
                return self.lines[-1]
            got = self.sock.recv(65536)
            if not got:
                raise EOFError("the program closed")
            self.pending += got

    def exactly(self, size):
        while len(self.pending) < size:
            got = self.sock.recv(65536)
            if not got:
                raise EOFError("the program closed in a pack")
            self.pending += got
        out, self.pending = self.pending[:size], self.pending[size:]
        return out

    def pack(self):
        head = self.exactly(4)
        if head[0] != 0xFF or head[1] != 0:
            raise AssertionError("no data pack: %r" % head)
        return self.exactly(((head[2] << 8) | head[3]) + 1)

    def send(self, text):
        self.sock.sendall(text.encode() + b"\n")

    def expect(self, prefix):
        got = self.line()
        while got == "NOP":
            self.send("ACK NOP")
            got = self.line()
        if not got.startswith(prefix):
            raise AssertionError("expected %r, got %r" % (prefix, got))
        return got[len(prefix):]

    def run(self):
        try:
            self.sock, _ = self.listener.accept()
            self.sock.settimeout(WAIT)
            self.session()
        except Exception as e:  # the test reads it
            self.problem = e
        finally:
            self.listener.close()
            if hasattr(self, "sock"):
                self.sock.close()

    def session(self):
        self.expect("SIZZLEVOIRE 1.0")
        self.send("SIZZLEVOIRE 1.0")
        if self.refuse == 803:
            # A server that serves others already says so in place of the
            # challenge and closes.
            self.send("ERROR 803 the server refuses the session")
            return
        challenge = base64.b64encode(b"<12345.1700000000@127.0.0.1>").decode()
        self.send("CHALLENGE " + challenge)
        kind, key = self.expect("AUTH ").split(" ")
        if self.refuse == 802:
            if (kind, key) != ("GUEST", answer(GUEST_KEY, challenge)):
                raise AssertionError("a guest answer first, not %r" % kind)
            self.send("ERROR 802 not accepted")
            # No password kept, nobody to ask: the program says so and ends.
            self.expect("ERROR 804 ")
            return
        if (kind, key) != ("GUEST", answer(GUEST_KEY, challenge)):
            raise AssertionError("wrong guest answer %r %r" % (kind, key))
        if self.password is not None:
            self.send("ERROR 802 not accepted")
            kind, key = self.expect("AUTH ").split(" ")
            if (kind, key) != ("USER", answer(self.password, challenge)):
                raise AssertionError("no answer keyed with the kept password: %r" % kind)
        self.send("ACK AUTH 0")
        self.send("ACK SELECTRECORDER %s 1" % self.expect("SELECTRECORDER "))
        coded = self.expect("SETUSERINFO ")
        self.user = dict(items(base64.b64decode(coded).decode()))
        self.send("ACK SETUSERINFO %s 2" % coded)
        got = self.line()
        while got.startswith("REQUESTMEDIA 1") or got == "NOP":
            if got == "NOP":
                self.send("ACK NOP")
            else:
                self.requests += 1
                medium = self.media[self.requests - 1] if self.requests <= len(self.media) else MEDIUM
                self.send("ACK REQUESTMEDIA 1 1 %s 3" % base64.b64encode(medium.encode()).decode())
            got = self.line()
        if not got.startswith("SETHINTS 1 "):
            raise AssertionError("expected the hints, got %r" % got)
        self.hints = dict(items(base64.b64decode(got[len("SETHINTS 1 "):]).decode()))
        self.send("ACK %s 4" % got)
        got = self.line()
        self.fork = None
        if got.startswith("SETRESFORK "):
            self.fork = base64.b64decode(got[len("SETRESFORK "):], validate=True)
            self.send("ACK SETRESFORK 5")
            got = self.line()
        if not got.startswith("EASYBURN "):
            raise AssertionError("expected the job, got %r" % got)
        total = int(got[len("EASYBURN "):])
        self.send("ACK EASYBURN %d 6" % total)
        while len(self.data) < total:
            if self.drop_after is not None and len(self.data) >= self.drop_after:
                self.sock.shutdown(socket.SHUT_RDWR)
                return
            self.data += self.pack()
        if len(self.data) != total:
            raise AssertionError("%d bytes for %d announced" % (len(self.data), total))
        self.expect("CLOSE")
        self.send("CLOSE")


class ClientTest(ScriptHelpers, PrivateHome):
    def setUp(self):
        super().setUp()
        self.start("--headless")
        self.run_ok("make", "files-and-folders")
        folder = self.make_folder()
        with open(os.path.join(folder, "noise.bin"), "wb") as f:
            f.write(os.urandom(2000000))
        self.run_ok("add", "--title", "SENT", folder)
        self.folder = folder

    def write_to(self, server):
        server.start()
        self.run_ok("set", "recorder", "127.0.0.1:%d" % server.port)
        done = self.kavorctl("write", "--no-verify")
        server.join(WAIT)
        self.assertFalse(server.is_alive())
        return done

    def test_a_disc_goes_to_the_server_line_by_line_as_the_protocol_says(self):
        server = FakeServer()
        done = self.write_to(server)
        self.assertIsNone(server.problem, server.lines)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(server.user), ["DiscName", "HostName", "UserName"])
        self.assertTrue(server.user["DiscName"])
        self.assertEqual(server.hints["DiscName"], server.user["DiscName"])
        self.assertNotEqual(server.hints["DiscType"], "6")
        self.assertIn("WriteDAO", server.hints)
        # The password never travels, only the answer keyed with the guest key.
        self.assertFalse([line for line in server.lines if GUEST_KEY in line])
        image = os.path.join(self.home, "received.iso")
        with open(image, "wb") as f:
            f.write(server.data)
        out = os.path.join(self.home, "OUT")
        read = subprocess.run(["xorriso", "-osirrox", "on", "-indev", image, "-extract", "/", out],
                              capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual(read.returncode, 0, read.stderr)
        diff = subprocess.run(["diff", "-r", "-x", "Desktop DB", "-x", "Desktop DF", self.folder, out],
                              capture_output=True, text=True)
        self.assertEqual(diff.stdout + diff.stderr, "")

    def test_the_wait_for_a_blank_disc_follows_the_servers_medium(self):
        # The server's written disc is taken out and a blank one put in, or
        # swapped between two of the program's requests.
        for swap in ((CLOSED, CLOSED, EMPTY, EMPTY), (CLOSED, CLOSED, CLOSED)):
            with self.subTest(swap=len(swap)):
                server = FakeServer(media=swap)
                done = self.write_to(server)
                self.assertIsNone(server.problem, server.lines)
                self.assertEqual(done.returncode, 0, done.stderr)
                # The program kept asking while the server's disc was
                # written, and went on once a blank one was in.
                self.assertGreater(server.requests, len(swap))
                self.assertEqual(len(server.data) % 2048, 0)

    def test_refusals_and_a_lost_connection_end_the_write_with_their_message(self):
        cases = (
            (dict(refuse=803), "not sharing its recorders now"),
            (dict(drop_after=300000), "The connection to the other computer was lost."),
        )
        for arguments, message in cases:
            with self.subTest(**arguments):
                server = FakeServer(**arguments)
                done = self.write_to(server)
                self.assertIsNone(server.problem, server.lines)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(message, done.stderr)
                # The program is not left writing: the next job is taken.
                self.assertEqual(self.run_ok("get", "busy").strip(), "false")

    def test_a_refused_guest_without_a_password_ends_with_code_804(self):
        server = FakeServer(refuse=802)
        done = self.write_to(server)
        self.assertIsNone(server.problem, server.lines)
        self.assertNotEqual(done.returncode, 0)
        self.assertTrue(server.lines[-1].startswith("ERROR 804 "), server.lines)


class KeptPasswordTest(PrivateKeyring, ScriptHelpers, PrivateHome):
    SECRET = "l0ft-burner"

    def test_a_password_kept_in_the_keyring_answers_a_server_that_refuses_guests(self):
        self.need(*self.KEYRING_TOOLS)
        server = FakeServer(password=self.SECRET)
        # Kept as a length byte and the bytes, under the name the user typed.
        self.start_in_keyring("--headless",
                              before='printf %s "$KAVOR_TEST_SECRET" | secret-tool store --label=Kavor '
                              'service KavorAnywhere account "USER@127.0.0.1:$KAVOR_TEST_PORT" && '
                              'unset KAVOR_TEST_SECRET && ',
                              env={"KAVOR_TEST_SECRET": chr(len(self.SECRET)) + self.SECRET,
                                   "KAVOR_TEST_PORT": str(server.port)})
        self.run_ok("make", "files-and-folders")
        self.run_ok("add", self.make_folder())
        server.start()
        self.run_ok("set", "recorder", "127.0.0.1:%d" % server.port)
        done = self.kavorctl("write", "--no-verify")
        server.join(WAIT)
        self.assertIsNone(server.problem, server.lines)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertFalse([line for line in server.lines if self.SECRET in line])
        self.run_ok("quit", "--saving", "no")
        _, err = self.program.communicate(timeout=PATIENCE)
        self.assertNotIn(self.SECRET, err)


class AudioClientTest(ScriptHelpers, PrivateHome):
    def test_an_audio_disc_sends_its_sound_file_description_before_its_sound(self):
        self.start("--headless")
        tracks = []
        for name, seconds in (("a", "1.3"), ("b", "2.1")):
            path = os.path.join(self.home, name + ".aiff")
            subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", seconds, "sine", "440"],
                           check=True, timeout=PATIENCE)
            tracks.append(path)
        self.run_ok("make", "audio")
        self.run_ok("add", "--audio", *tracks)
        server = FakeServer()
        server.start()
        self.run_ok("set", "recorder", "127.0.0.1:%d" % server.port)
        done = self.kavorctl("write", "--no-verify")
        server.join(WAIT)
        self.assertIsNone(server.problem, server.lines)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(server.hints["DiscType"], "6")
        self.assertTrue(server.fork)
        for name in (b"sample-size", b"sample-rate", b"channels"):
            self.assertIn(name, server.fork)
        job = [i for i, line in enumerate(server.lines) if line.startswith("EASYBURN ")][0]
        fork = [i for i, line in enumerate(server.lines) if line.startswith("SETRESFORK ")][0]
        self.assertLess(fork, job)
        # Both tracks' sound, 2352 bytes a block, and the gap between them.
        blocks = len(server.data) // 2352
        self.assertEqual(len(server.data) % 2352, 0)
        self.assertGreaterEqual(blocks, (13 + 21) * 75 // 10 + 150)
        # The sound is what a saved image of the disc holds.
        saved = os.path.join(self.home, "saved.sd2f")
        self.run_ok("save-image", saved)
        with open(saved, "rb") as f:
            self.assertEqual(f.read(), server.data)


if __name__ == "__main__":
    base.KAVOR, base.KAVORCTL, base.REZC, base.SOURCE_DIR, base.BUNDLE_DIR = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
