#!/usr/bin/env python3
"""Drives the test server program (transport_test_server) and kavorctl with
the Python client of client.py, which was written from the protocol page
alone. Usage: client_test.py SERVER KAVORCTL"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import client  # noqa: E402

SERVER = KAVORCTL = None
NOBODY = 65534


def object_specifier_of_class():
    return client.record_desc("obj ", [
        ("want", client.type_desc("prop")),
        ("form", client.enum_desc("prop")),
        ("seld", client.type_desc("pcls")),
        ("from", client.Desc("null")),
    ])


class Served(unittest.TestCase):
    """A test server in a runtime folder of its own."""

    def setUp(self):
        self.runtime = tempfile.mkdtemp(prefix="kavor-client-test-")
        self.folder = os.path.join(self.runtime, "kavor")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        self.server = None

    def tearDown(self):
        if self.server:
            self.server.stdin.close()
            self.server.wait(timeout=60)
            self.server.stdout.close()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def start_server(self, prefix=()):
        self.server = subprocess.Popen(list(prefix) + [SERVER], env=self.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True)
        self.assertEqual(self.server.stdout.readline().strip(), "ready")

    def get_class(self):
        conn = client.Connection(self.folder)
        try:
            return conn.send_event("core", "getd", [("----", object_specifier_of_class())], return_id=5)
        finally:
            conn.close()

    def assert_served(self):
        return_id, params = self.get_class()
        self.assertEqual(return_id, 5)
        self.assertEqual(client.error_number(params), 0)
        self.assertEqual(params[b"----"].type, b"type")
        self.assertEqual(params[b"----"].data, b"capp")


class ClientTest(Served):
    def test_the_class_of_the_application_is_capp(self):
        self.start_server()
        self.assert_served()
        conn = client.Connection(self.folder)
        # Several events on one connection, each answered in turn.
        for n in range(3):
            _, params = conn.send_event("zzzz", "zzzz", return_id=n)
            self.assertEqual(client.error_number(params), -1708)
        conn.close()

    def test_bad_messages_get_error_replies_and_the_next_client_is_served(self):
        self.start_server()
        good = client.event_body("core", "getd", [("----", object_specifier_of_class())])
        nested = client.Desc("null")
        for _ in range(33):
            nested = client.list_desc([nested])
        cases = [
            ("truncated", client.frame(good[:-3]), -1702),
            ("cut off by the client", client.frame(good)[:-3], -1702),
            ("oversized", struct.pack(">I", 16 * 1024 * 1024 + 1) + good, -1702),
            ("wrong version", client.frame(client.event_body("core", "getd", version=2)), -1706),
            ("over-nested", client.frame(client.event_body("core", "getd", [("----", nested)])), -1702),
            ("relative file URL", client.frame(client.event_body(
                "aevt", "odoc", [("----", client.list_desc([client.Desc("furl", b"notes.txt")]))])), -10001),
        ]
        # A client that stops within a message and stays holds up no one.
        stalled = client.Connection(self.folder)
        stalled.send_bytes(client.frame(good)[:7])
        self.assert_served()
        stalled.close()
        for name, data, errn in cases:
            with self.subTest(name):
                conn = client.Connection(self.folder)
                conn.send_bytes(data)
                conn.end_sending()
                reply = conn.read_reply()
                self.assertIsNotNone(reply, "no error reply")
                self.assertEqual(client.error_number(reply[1]), errn)
                self.assertTrue(reply[1][b"errs"].data)
                self.assertTrue(conn.closed_by_peer())
                conn.close()
                self.assert_served()

    def test_kavorctl_sends_an_event_and_prints_the_direct_object(self):
        self.start_server()
        run = subprocess.run([KAVORCTL, "send", "core", "getd", "----=type:pcls"], env=self.env,
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout.strip(), "capp")
        run = subprocess.run([KAVORCTL, "send", "zzzz", "zzzz", "savo=enum:no", "----=furl:x.txt"],
                             env=self.env, capture_output=True, text=True, timeout=60)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("-1708", run.stderr)

    def test_kavorctl_says_clearly_when_no_copy_runs(self):
        run = subprocess.run([KAVORCTL, "send", "core", "getd"], env=self.env, capture_output=True, text=True,
                             timeout=60)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("no copy", run.stderr)


class OtherUserTest(Served):
    def test_a_server_under_another_user_refuses_root(self):
        if os.geteuid() != 0:
            self.skipTest("needs root to run the server under another user")
        setpriv = shutil.which("setpriv")
        if not setpriv:
            self.skipTest("setpriv is not available")
        os.chmod(self.runtime, 0o755)
        os.chown(self.runtime, NOBODY, NOBODY)
        self.start_server([setpriv, "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"])
        # Root passes the folder's modes, so the server's own check is what
        # stands; the client's checks are left out to reach it.
        conn = client.Connection(self.folder, check=False)
        self.assertEqual(client.peer_uid(conn.sock), NOBODY)
        try:
            reply = conn.send_event("core", "getd")
        except (BrokenPipeError, ConnectionResetError):
            reply = None
        conn.close()
        self.assertIsNone(reply, "root was served by another user's copy")


if __name__ == "__main__":
    SERVER, KAVORCTL = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
