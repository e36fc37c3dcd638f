#!/usr/bin/env python3
"""A CD Extra disc made by the real program driven by kavorctl: a mounted HFS
Plus volume whose CD Extra folder holds INFO.CDP, a SUB_INFO file and the
album's jacket becomes the data session, written after a closed session to
the emulated recorder. On its export isoinfo finds INFO.CDP at the session's
start + 75, and a parser of INFO.CDP and SUB_INFO finds every position
right. Only where the kernel mounts HFS Plus (as root, through a loop
device); a printed skip elsewhere.
Usage: cdextra_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PATIENCE  # noqa: E402
from disc_writes_e2e import EmulatedDisc, run  # noqa: E402
from macvolume_e2e import kernel_mounts_hfsplus  # noqa: E402


def make_cd_extra_folder(root):
    """CDPLUS with INFO.CDP of one language and its SUB_INFO file (an album
    packet, a picture reference), PICTURES with the front jacket."""
    cdplus, pictures = os.path.join(root, "CDPLUS"), os.path.join(root, "PICTURES")
    os.makedirs(cdplus)
    os.makedirs(pictures)
    info = bytearray(2048)
    info[0:28] = b"CD_PLUS 0100" + b" " * 16
    info[32] = 1
    info[48:50] = b"en"
    with open(os.path.join(cdplus, "INFO.CDP"), "wb") as f:
        f.write(info)
    packets = struct.pack(">BB2s", 1, 2, b"00") + struct.pack(">BB", 2, 5) + b"Album\0"
    packets += struct.pack(">BB", 0x30, 40) + bytes(40)
    with open(os.path.join(cdplus, "SUB_INFO.en"), "wb") as f:
        f.write(b"SUB_INFO0100" + bytes(32) + struct.pack(">H", 3) + packets)
    made = run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:duration=1", "-frames:v",
               "1", "-f", "mjpeg", os.path.join(pictures, "JACKET01.00J"))
    return made


class CDExtraTest(EmulatedDisc):
    def test_the_data_session_places_info_cdp_at_its_start_plus_75(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a volume needs root")
        if not kernel_mounts_hfsplus():
            self.skipTest("this kernel mounts no HFS Plus volume")
        self.need("isoinfo", "ffmpeg", "genisoimage")
        maker = os.path.join(kavor_e2e.BUNDLE_DIR, "..", "tests", "builders", "hybrid", "kavor_hfsmaker")
        if not os.path.exists(maker):
            self.skipTest("the volume maker was not built")
        mac = os.path.join(self.home, "MAC")
        made = make_cd_extra_folder(os.path.join(mac, "CD Extra"))
        self.assertEqual(made.returncode, 0, made.stderr)
        volume_image = os.path.join(self.home, "vol.img")
        subprocess.run([maker, "-type", "3", "-nomap", mac, volume_image, "VOL"], check=True, timeout=PATIENCE)
        # A first session already on the disc: the data session starts after it.
        old = os.path.join(self.home, "old.iso")
        done = run("genisoimage", "-quiet", "-o", old, self.make_folder())
        self.assertEqual(done.returncode, 0, done.stderr)
        self.put_closed_session(old)
        point = os.path.join(self.home, "mnt", "VOL")
        os.makedirs(point)
        mount = subprocess.run(["mount", "-t", "hfsplus", "-o", "loop", volume_image, point],
                               capture_output=True, text=True, timeout=PATIENCE)
        if mount.returncode != 0:
            self.skipTest("mount: " + mount.stderr.strip())
        try:
            self.start("--headless")
            self.run_ok("make", "cd-extra")
            self.run_ok("set", "mac-volume", point)
            self.run_ok("write", "--no-verify")
            self.run_ok("quit", "--saving", "no")
            code, err = self.ended()
            self.assertEqual(code, 0, err)
        finally:
            subprocess.run(["umount", point], timeout=PATIENCE)
        whole = self.export("whole.iso", "--whole")
        starts = self.session_starts()
        self.assertEqual(len(starts), 2, starts)
        session = starts[1]
        image = os.path.join(self.home, "session.iso")
        with open(whole, "rb") as f, open(image, "wb") as out:
            out.write(f.read()[session * 2048:])
        listing = run("isoinfo", "-N", str(session), "-i", image, "-l").stdout
        line = next((l for l in listing.splitlines() if "INFO.CDP;1" in l), "")
        self.assertTrue(line, listing)
        self.assertEqual(int(line.split("[")[1].split()[0]), session + 75, line)
        check = run(sys.executable, os.path.join(kavor_e2e.SOURCE_DIR, "tests", "contents", "cdextra",
                                                 "check_cdplus.py"), image, str(session))
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)


if __name__ == "__main__":
    (kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR,
     kavor_e2e.BUNDLE_DIR) = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
