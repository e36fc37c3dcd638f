#!/usr/bin/env python3
"""A mounted HFS Plus volume becomes the Mac part of a hybrid disc made by the
real program driven by kavorctl; the image's ISO side is read by isoinfo and
its partition map by sleuthkit. Only where the kernel mounts HFS Plus (as
root, through a loop device); a printed skip elsewhere.
Usage: macvolume_e2e.py KAVOR KAVORCTL REZC SOURCE_DIR BUNDLE_DIR [unittest args]"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kavor_e2e  # noqa: E402
from kavor_e2e import PrivateHome, ScriptHelpers, PATIENCE  # noqa: E402


def kernel_mounts_hfsplus():
    with open("/proc/filesystems") as f:
        return any(line.split()[-1] == "hfsplus" for line in f if line.strip())


class HybridVolumeTest(ScriptHelpers, PrivateHome):
    def test_a_mounted_hfs_plus_volume_becomes_the_mac_part_of_a_hybrid(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a volume needs root")
        if not kernel_mounts_hfsplus():
            self.skipTest("this kernel mounts no HFS Plus volume")
        self.need("isoinfo", "mmls")
        maker = os.path.join(kavor_e2e.BUNDLE_DIR, "..", "tests", "builders", "hybrid", "kavor_hfsmaker")
        if not os.path.exists(maker):
            self.skipTest("the volume maker was not built")
        mac = self.make_folder()
        volume_image = os.path.join(self.home, "vol.img")
        subprocess.run([maker, "-type", "3", "-nomap", mac, volume_image, "VOL"], check=True, timeout=PATIENCE)
        point = os.path.join(self.home, "mnt", "VOL")
        os.makedirs(point)
        mount = subprocess.run(["mount", "-t", "hfsplus", "-o", "loop,ro", volume_image, point],
                               capture_output=True, text=True, timeout=PATIENCE)
        if mount.returncode != 0:
            self.skipTest("mount: " + mount.stderr.strip())
        try:
            iso = os.path.join(self.home, "iso")
            os.makedirs(iso)
            with open(os.path.join(iso, "only.txt"), "w") as f:
                f.write("on the ISO side\n")
            image = os.path.join(self.home, "h.iso")
            self.start("--headless", "--no-scan")
            self.run_ok("make", "hybrid")
            self.run_ok("set", "mac-volume", point)
            self.run_ok("add", iso + "/")
            self.run_ok("save-image", image)
            self.run_ok("quit", "--saving", "no")
            code, err = self.ended()
            self.assertEqual(code, 0, err)
        finally:
            subprocess.run(["umount", point], timeout=PATIENCE)
        listing = subprocess.run(["isoinfo", "-J", "-l", "-i", image], capture_output=True, text=True,
                                 timeout=PATIENCE).stdout
        self.assertIn("only.txt", listing)
        partitions = subprocess.run(["mmls", "-t", "mac", image], capture_output=True, text=True,
                                    timeout=PATIENCE).stdout
        self.assertIn("Apple_HFS", partitions)


if __name__ == "__main__":
    (kavor_e2e.KAVOR, kavor_e2e.KAVORCTL, kavor_e2e.REZC, kavor_e2e.SOURCE_DIR,
     kavor_e2e.BUNDLE_DIR) = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
