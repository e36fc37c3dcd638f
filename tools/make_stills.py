#!/usr/bin/env python3
"""Makes resources/stills.rez: the stock MPEG still pictures ('MPEG' 1 to 6)
a CD Extra disc gets for a jacket picture without its own stills.

Each is one black intra-coded MPEG-1 picture made by ffmpeg, stored as the
real-time file it becomes on the disc: raw 2352-byte Mode 2 Form 2 sectors
(sync, a zero address, mode 2, the subheader twice, 2324 bytes of the
stream, a zero EDC), the last sector marked as the end of the record and of
the file. 1 and 4 are at normal resolution, 2, 3, 5 and 6 at high
resolution; 1 to 3 are for NTSC players, 4 to 6 for PAL players.
Run once with ffmpeg installed; the result is committed."""
import os
import subprocess
import sys
import tempfile

STILLS = [(1, "352x240", "N"), (2, "704x480", "T"), (3, "704x480", "S"),
          (4, "352x288", "P"), (5, "704x576", "A"), (6, "704x576", "L")]
PAYLOAD = 2324
SYNC = b"\x00" + b"\xff" * 10 + b"\x00"


def frame(stream):
    sectors = bytearray()
    count = (len(stream) + PAYLOAD - 1) // PAYLOAD
    for i in range(count):
        submode = 0x62 if i + 1 < count else 0xE3  # real-time video, Form 2; the last ends the file
        subheader = bytes([1, 1, submode, 0x0F])
        payload = stream[i * PAYLOAD:(i + 1) * PAYLOAD].ljust(PAYLOAD, b"\0")
        sectors += SYNC + b"\0\0\0\x02" + subheader * 2 + payload + b"\0" * 4
    return bytes(sectors)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "stills.rez")
    lines = ["# The stock MPEG stills of CD Extra pictures, made by tools/make_stills.py."]
    with tempfile.TemporaryDirectory() as work:
        for number, size, kind in STILLS:
            path = os.path.join(work, "%d.m1v" % number)
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:size=%s:rate=25" % size,
                            "-frames:v", "1", "-c:v", "mpeg1video", "-q:v", "2", "-f", "mpeg1video", path], check=True)
            data = frame(open(path, "rb").read()).hex()
            rows = [data[at:at + 64] for at in range(0, len(data), 64)]
            lines += ["", "resource 'MPEG' %d \"Still %s\" {" % (number, kind), '    hex "%s"' % rows[0]]
            lines += ['        "%s"' % row for row in rows[1:]]
            lines.append("}")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
