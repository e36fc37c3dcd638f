#!/usr/bin/env python3
"""Draws the bundle's own icons into resources/icons/ with ImageMagick.

The icons of files, folders and discs stand in where the desktop's icon theme
has none (folder, application-x-executable, text-x-generic, media-optical),
and the file tree's icon suites: 7001 folder, 7002 file, 7003 application,
7004 volume, and 7006 to 7008 the invisible folder, file and application; the data
disc list's markers: 7005 the arrow before an item's own name, 7009 an item
of an imported session, 7010 its check mark, 7011 a name Joliet cannot hold;
the audio track list's suites: 7600 a sound file, 7601 an AIFF file, 7602 a
track of an audio CD, 7603 the mark of the playing track.
Each at 16 and 32 pixels, named NAME-SIZE.png. Run from anywhere:

    python3 tools/draw-icons.py
"""

import os
import subprocess
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icons")

# Pictures in MVG on a 32 × 32 canvas; the 16-pixel forms are the same scaled.
FOLDER = """
stroke '#2F5F8F' stroke-width 1.5 fill '#8DB8E2'
path 'M 2.5,8 L 2.5,5.5 Q 2.5,4 4,4 L 11,4 L 13.5,7 L 28,7 Q 29.5,7 29.5,8.5 L 29.5,10 Z'
fill '#6FA8DC'
roundrectangle 2.5,9.5 29.5,27.5 2,2
stroke '#A9CBEA' stroke-width 1 line 4,11.5 28,11.5
"""

DOCUMENT = """
stroke '#555555' stroke-width 1.5 fill '#FFFFFF'
path 'M 6.5,2.5 L 19.5,2.5 L 26.5,9.5 L 26.5,29.5 L 6.5,29.5 Z'
fill '#DDDDDD' path 'M 19.5,2.5 L 19.5,9.5 L 26.5,9.5 Z'
stroke '#9A9A9A' stroke-width 1.5
line 10,14 23,14 line 10,18 23,18 line 10,22 23,22 line 10,26 18,26
"""

APPLICATION = """
stroke '#3B2A7A' stroke-width 1.5 fill '#7E6BD1'
polygon 16,2.5 29.5,16 16,29.5 2.5,16
fill '#B9AEF0' stroke-width 1
polygon 16,8 24,16 16,24 8,16
fill '#3B2A7A' stroke none circle 16,16 16,18
"""

CD = """
stroke '#6B6B78' stroke-width 1.5 fill '#D9D9E3'
circle 16,16 16,2.5
stroke '#A7C4E0' stroke-width 3 fill none
circle 16,16 16,7
stroke '#E9B7D4' stroke-width 2
circle 16,16 16,10
stroke '#6B6B78' stroke-width 1.5 fill '#FFFFFF'
circle 16,16 16,12.5
"""

ARROW = """
stroke '#404040' stroke-width 3 fill none
line 27,16 8,16
stroke none fill '#404040'
polygon 3,16 13,8 13,24
"""

OLD_SESSION = """
stroke '#6B6B78' stroke-width 1.5 fill '#C9C9D3'
circle 16,16 16,3.5
stroke '#8A8A96' stroke-width 2 fill none
circle 16,16 16,9
stroke '#6B6B78' stroke-width 1.5 fill '#FFFFFF'
circle 16,16 16,13
"""

CHECK = """
stroke '#2E8B2E' stroke-width 4 fill none
polyline 5,17 13,25 27,7
"""

ATTENTION = """
stroke '#8A6A00' stroke-width 1.5 fill '#F5C400'
polygon 16,3 29.5,28.5 2.5,28.5
stroke none fill '#2B2B2B'
rectangle 14.5,11 17.5,21
rectangle 14.5,23 17.5,26
"""

SOUND_FILE = DOCUMENT.split("stroke '#9A9A9A'")[0] + """
stroke '#2F5F8F' stroke-width 1.5 fill none
line 19,12 19,24 line 19,12 24,14
stroke none fill '#2F5F8F'
ellipse 15.5,24 3.5,2.8 0,360
"""

AIFF_FILE = DOCUMENT.split("stroke '#9A9A9A'")[0] + """
stroke '#2E7D5B' stroke-width 1.5 fill none
polyline 9,20 11,14 13,25 15,11 17,23 19,16 21,21 24,19
"""

CD_TRACK = CD + """
stroke none fill '#2F5F8F'
rectangle 22,3 24,15
ellipse 20,15 3.5,2.8 0,360
"""

PLAYING = """
stroke '#1E5E1E' stroke-width 1.5 fill '#3FB23F'
polygon 7,4 28,16 7,28
"""

ICONS = {
    "folder": (FOLDER, 1.0),
    "application-x-executable": (APPLICATION, 1.0),
    "text-x-generic": (DOCUMENT, 1.0),
    "media-optical": (CD, 1.0),
    "7001": (FOLDER, 1.0),
    "7002": (DOCUMENT, 1.0),
    "7003": (APPLICATION, 1.0),
    "7004": (CD, 1.0),
    "7006": (FOLDER, 0.45),
    "7007": (DOCUMENT, 0.45),
    "7008": (APPLICATION, 0.45),
    "7005": (ARROW, 1.0),
    "7009": (OLD_SESSION, 1.0),
    "7010": (CHECK, 1.0),
    "7011": (ATTENTION, 1.0),
    "7600": (SOUND_FILE, 1.0),
    "7601": (AIFF_FILE, 1.0),
    "7602": (CD_TRACK, 1.0),
    "7603": (PLAYING, 1.0),
}


def draw(name, picture, opacity, size):
    path = os.path.join(OUT, "%s-%d.png" % (name, size))
    scale = size / 32.0
    command = ["convert", "-size", "%dx%d" % (size, size), "xc:none",
               "-draw", "scale %g,%g %s" % (scale, scale, " ".join(picture.split()))]
    if opacity < 1.0:
        command += ["-channel", "A", "-evaluate", "multiply", str(opacity), "+channel"]
    # No dates or other chunks that change between runs.
    command += ["-strip", "PNG32:" + path]
    subprocess.run(command, check=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (picture, opacity) in ICONS.items():
        for size in (16, 32):
            draw(name, picture, opacity, size)
    return 0


if __name__ == "__main__":
    sys.exit(main())
