#!/usr/bin/env python3
"""Makes the menu themes in resources/Themes: layered '8BPS' documents whose
named layers the video menus take their pieces and places from (the
background, three item frames with their selected variants, the picture
places, the arrows and their selected variants, and empty text layers that
mark where the title, the remote-control numbers and the three text lines of
each item go). The artwork is drawn here with ImageMagick, which writes each
image of the sequence as a layer named by its label.
Run once with ImageMagick installed; the results are committed."""
import os
import subprocess
import sys

WIDTH, HEIGHT = 720, 540
FRAME_W, FRAME_H = 200, 160
FRAME_TOP = 130
FRAME_LEFTS = (40, 260, 480)

THEMES = {
    "Evening Blue": {"top": "#0b1d4a", "bottom": "#2a5caa", "frame": "#dfe8ff", "selected": "#ffd23f"},
    "Slate Green": {"top": "#0e2e24", "bottom": "#3f7a5e", "frame": "#e6f5ec", "selected": "#ff9f40"},
}


def layer(name, width, height, x, y, draw=None, fill="none"):
    """One layer of the document: an image of its own size at its place."""
    words = ["(", "-size", "%dx%d" % (width, height), fill if ":" in fill else "xc:" + fill]
    if draw:
        words += draw
    words += ["-repage", "+%d+%d" % (x, y), "-set", "label", name, ")"]
    return words


def frame_drawing(colour, width):
    return ["-fill", "none", "-stroke", colour, "-strokewidth", str(width),
            "-draw", "roundrectangle %d,%d %d,%d 14,14" % (width, width, FRAME_W - width - 1, FRAME_H - width - 1)]


def arrow_drawing(colour, pointing_left):
    points = "50,8 12,30 50,52" if pointing_left else "12,8 50,30 12,52"
    return ["-fill", colour, "-stroke", "#00000080", "-strokewidth", "2", "-draw", "polygon " + points]


def theme(colours):
    words = ["convert"]
    # The first image is the merged picture the format wants before the layers.
    words += ["(", "-size", "%dx%d" % (WIDTH, HEIGHT), "gradient:%s-%s" % (colours["top"], colours["bottom"]), ")"]
    words += layer("background", WIDTH, HEIGHT, 0, 0,
                   ["-fill", "#ffffff18", "-stroke", "none", "-draw", "circle 600,90 600,260",
                    "-draw", "circle 120,480 120,600"],
                   fill="gradient:%s-%s" % (colours["top"], colours["bottom"]))
    for n, left in enumerate(FRAME_LEFTS, 1):
        words += layer("frame %d" % n, FRAME_W, FRAME_H, left, FRAME_TOP, frame_drawing(colours["frame"], 4))
    for n, left in enumerate(FRAME_LEFTS, 1):
        words += layer("frame %d selected" % n, FRAME_W, FRAME_H, left, FRAME_TOP,
                       frame_drawing(colours["selected"], 7))
    for n, left in enumerate(FRAME_LEFTS, 1):
        words += layer("image %d" % n, FRAME_W - 24, FRAME_H - 24, left + 12, FRAME_TOP + 12)
    words += layer("title", 600, 64, 60, 30)
    for n, left in enumerate(FRAME_LEFTS, 1):
        for line in (1, 2, 3):
            words += layer("text %d%d" % (n, line), FRAME_W, 36, left, FRAME_TOP + FRAME_H + 4 + 38 * (line - 1))
    for n, left in enumerate(FRAME_LEFTS, 1):
        words += layer("indextext %d" % n, 40, 48, left + 40, FRAME_TOP - 52)
    words += layer("backward", 64, 60, 40, 452, arrow_drawing(colours["frame"], True))
    words += layer("forward", 64, 60, 616, 452, arrow_drawing(colours["frame"], False))
    words += layer("backward selected", 64, 60, 40, 452, arrow_drawing(colours["selected"], True))
    words += layer("forward selected", 64, 60, 616, 452, arrow_drawing(colours["selected"], False))
    return words


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Themes")
    os.makedirs(folder, exist_ok=True)
    for name, colours in sorted(THEMES.items()):
        path = os.path.join(folder, name + ".psd")
        subprocess.run(theme(colours) + ["-background", "none", "-depth", "8", "-compress", "RLE", path], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
