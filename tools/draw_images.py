#!/usr/bin/python3
"""Draws the pictures of the main window's skinned controls into resources/images/.

The image button, picture, tab bar and gauge find their pictures by name in
the bundle's resources; this script draws every file those names call for,
for the titles the windows use. Run it from anywhere after changing a
picture and commit what it writes:

    tools/draw_images.py            # writes resources/images/*.png
    tools/draw_images.py OUT_DIR    # writes elsewhere, to look first

Needs Debian's python3-cairo. Text is set in DejaVu Sans, the bundled face.
"""

import math
import os
import sys

import cairo

# --- Colours --------------------------------------------------------------

STEEL = (0.36, 0.43, 0.55)
STEEL_LIGHT = (0.78, 0.82, 0.88)
STEEL_DARK = (0.16, 0.20, 0.28)
BURN_RED = (0.80, 0.16, 0.12)
GLYPH = (0.12, 0.15, 0.22)
HIGHLIGHT = (0.30, 0.62, 0.92)
GREY = (0.55, 0.55, 0.57)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


# --- Canvas ---------------------------------------------------------------

class Picture:
    """One transparent ARGB picture, saved as PNG under its file name."""

    def __init__(self, width, height):
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
        self.cr = cairo.Context(self.surface)
        self.width = width
        self.height = height

    def save(self, folder, name):
        self.surface.write_to_png(os.path.join(folder, name))


def rounded_rect(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def vertical_gradient(y0, y1, top, bottom, alpha=1.0):
    gradient = cairo.LinearGradient(0, y0, 0, y1)
    gradient.add_color_stop_rgba(0, *top, alpha)
    gradient.add_color_stop_rgba(1, *bottom, alpha)
    return gradient


# --- Glyphs: drawn in a unit box, the caller scales ---------------------

def glyph_triangle(cr, flip=False):
    if flip:
        cr.move_to(0.75, 0.2)
        cr.line_to(0.25, 0.5)
        cr.line_to(0.75, 0.8)
    else:
        cr.move_to(0.3, 0.2)
        cr.line_to(0.8, 0.5)
        cr.line_to(0.3, 0.8)
    cr.close_path()
    cr.fill()


def glyph_play(cr):
    glyph_triangle(cr)


def glyph_pause(cr):
    cr.rectangle(0.28, 0.22, 0.15, 0.56)
    cr.rectangle(0.57, 0.22, 0.15, 0.56)
    cr.fill()


def glyph_stop(cr):
    cr.rectangle(0.27, 0.27, 0.46, 0.46)
    cr.fill()


def glyph_double(cr, backwards):
    for dx in (0.0, 0.3):
        x = 0.15 + dx
        if backwards:
            cr.move_to(x + 0.3, 0.25)
            cr.line_to(x, 0.5)
            cr.line_to(x + 0.3, 0.75)
        else:
            cr.move_to(x, 0.25)
            cr.line_to(x + 0.3, 0.5)
            cr.line_to(x, 0.75)
        cr.close_path()
    cr.fill()


def glyph_rewind(cr):
    glyph_double(cr, True)


def glyph_forward(cr):
    glyph_double(cr, False)


def glyph_plus(cr):
    cr.rectangle(0.42, 0.2, 0.16, 0.6)
    cr.rectangle(0.2, 0.42, 0.6, 0.16)
    cr.fill()


def glyph_minus(cr):
    cr.rectangle(0.2, 0.42, 0.6, 0.16)
    cr.fill()


def glyph_folder(cr):
    cr.move_to(0.15, 0.3)
    cr.line_to(0.4, 0.3)
    cr.line_to(0.47, 0.38)
    cr.line_to(0.85, 0.38)
    cr.line_to(0.85, 0.78)
    cr.line_to(0.15, 0.78)
    cr.close_path()
    cr.fill()


def glyph_arrow(cr, inwards):
    # A tray with an arrow into it (import) or out of it (export).
    cr.rectangle(0.18, 0.72, 0.64, 0.1)
    cr.fill()
    cr.rectangle(0.43, 0.18, 0.14, 0.34)
    cr.fill()
    if inwards:
        cr.move_to(0.28, 0.48)
        cr.line_to(0.72, 0.48)
        cr.line_to(0.5, 0.68)
    else:
        cr.move_to(0.28, 0.3)
        cr.line_to(0.72, 0.3)
        cr.line_to(0.5, 0.1)
    cr.close_path()
    cr.fill()


def glyph_import(cr):
    glyph_arrow(cr, True)


def glyph_export(cr):
    glyph_arrow(cr, False)


def glyph_disc(cr):
    cr.arc(0.5, 0.5, 0.34, 0, 2 * math.pi)
    cr.arc_negative(0.5, 0.5, 0.08, 2 * math.pi, 0)
    cr.fill()


def glyph_cross(cr):
    cr.set_line_width(0.14)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.move_to(0.3, 0.3)
    cr.line_to(0.7, 0.7)
    cr.move_to(0.7, 0.3)
    cr.line_to(0.3, 0.7)
    cr.stroke()


def glyph_question(cr):
    cr.set_line_width(0.12)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.arc(0.5, 0.36, 0.16, math.pi, math.pi * 2.35)
    cr.line_to(0.5, 0.6)
    cr.stroke()
    cr.arc(0.5, 0.76, 0.07, 0, 2 * math.pi)
    cr.fill()


def glyph_popup(cr):
    cr.move_to(0.25, 0.38)
    cr.line_to(0.75, 0.38)
    cr.line_to(0.5, 0.68)
    cr.close_path()
    cr.fill()


def glyph_drawer_open(cr):
    glyph_triangle(cr)


def glyph_drawer_close(cr):
    glyph_triangle(cr, flip=True)


# --- Buttons ----------------------------------------------------------------

# Each state of a button: face colours (top, bottom), glyph colour, and how
# much the whole picture is faded.
BUTTON_STATES = {
    "active": (STEEL_LIGHT, STEEL, GLYPH, 1.0),
    "rollover": (mix(STEEL_LIGHT, (1, 1, 1), 0.5), mix(STEEL, HIGHLIGHT, 0.5), GLYPH, 1.0),
    "mousedown": (STEEL, STEEL_DARK, (0.92, 0.94, 0.98), 1.0),
    "disabled": (STEEL_LIGHT, STEEL, GLYPH, 0.4),
}


class Button:
    """A button title with its size, shape (round or rounded), glyph and
    which of the optional pictures it has."""

    def __init__(self, title, width, height, shape, glyph, face=None, clickmask=False, disabled=True):
        self.title = title
        self.width = width
        self.height = height
        self.shape = shape
        self.glyph = glyph
        self.face = face
        self.clickmask = clickmask
        self.disabled = disabled

    def outline(self, cr, inset):
        w, h = self.width, self.height
        if self.shape == "round":
            cr.arc(w / 2, h / 2, min(w, h) / 2 - inset, 0, 2 * math.pi)
        else:
            rounded_rect(cr, inset, inset, w - 2 * inset, h - 2 * inset, min(w, h) / 4)

    def draw(self, state):
        top, bottom, glyph_colour, alpha = BUTTON_STATES[state]
        if self.face is not None and state != "mousedown":
            top, bottom = mix(self.face, (1, 1, 1), 0.45), self.face
            if state == "rollover":
                top, bottom = mix(top, (1, 1, 1), 0.4), mix(bottom, (1, 1, 1), 0.2)
            glyph_colour = (1, 1, 1)
        elif self.face is not None:
            top, bottom = mix(self.face, (0, 0, 0), 0.2), mix(self.face, (0, 0, 0), 0.5)
        picture = Picture(self.width, self.height)
        cr = picture.cr
        cr.push_group()
        # A soft shadow below the face, inside the picture: the margins stay
        # transparent, which the hit shape counts as part of the button
        # unless a click mask says otherwise.
        cr.save()
        cr.translate(0, 1)
        self.outline(cr, 1.5)
        cr.set_source_rgba(0, 0, 0, 0.25)
        cr.fill()
        cr.restore()
        self.outline(cr, 1.5)
        cr.set_source(vertical_gradient(0, self.height, top, bottom))
        cr.fill_preserve()
        cr.set_source_rgba(*STEEL_DARK, 0.9)
        cr.set_line_width(1)
        cr.stroke()
        # The gloss on the upper half.
        cr.save()
        self.outline(cr, 2.5)
        cr.clip()
        cr.rectangle(0, 0, self.width, self.height / 2)
        cr.set_source(vertical_gradient(0, self.height / 2, (1, 1, 1), (1, 1, 1), 0.35))
        cr.fill()
        cr.restore()
        size = min(self.width, self.height)
        cr.save()
        cr.translate((self.width - size) / 2, (self.height - size) / 2)
        cr.scale(size, size)
        cr.set_source_rgb(*glyph_colour)
        self.glyph(cr)
        cr.restore()
        cr.pop_group_to_source()
        cr.paint_with_alpha(alpha)
        return picture

    def draw_clickmask(self):
        # Dark where clicks count, white where they do not.
        picture = Picture(self.width, self.height)
        cr = picture.cr
        cr.set_source_rgb(1, 1, 1)
        cr.paint()
        cr.set_antialias(cairo.ANTIALIAS_NONE)
        self.outline(cr, 1.5)
        cr.set_source_rgb(0, 0, 0)
        cr.fill()
        return picture

    def write(self, folder):
        for state in BUTTON_STATES:
            if state == "disabled" and not self.disabled:
                continue
            self.draw(state).save(folder, "%s.%s.png" % (self.title, state))
        if self.clickmask:
            self.draw_clickmask().save(folder, "%s.clickmask.png" % self.title)


BUTTONS = [
    # The write and abort buttons are round: a click mask keeps clicks off
    # their transparent corners.
    Button("Z6Record", 48, 48, "round", glyph_disc, face=BURN_RED, clickmask=True),
    Button("Z6Abort", 48, 48, "round", glyph_cross, face=(0.55, 0.55, 0.58), clickmask=True),
    Button("Z6Recorder", 24, 24, "rounded", glyph_popup),
    # Help stays usable while a write covers the window: it has no picture of
    # its own for the disabled state.
    Button("Z6Help", 24, 24, "round", glyph_question, disabled=False),
    Button("Z6Rewind", 28, 22, "rounded", glyph_rewind),
    Button("Z6Play", 28, 22, "rounded", glyph_play),
    Button("Z6Pause", 28, 22, "rounded", glyph_pause),
    Button("Z6Forward", 28, 22, "rounded", glyph_forward),
    Button("Z6Stop", 28, 22, "rounded", glyph_stop),
    # The camcorder cell's wind buttons.
    Button("Z6FR", 28, 22, "rounded", glyph_rewind),
    Button("Z6FF", 28, 22, "rounded", glyph_forward),
    Button("Z6NewFolder", 32, 26, "rounded", glyph_folder),
    Button("Z6Add", 32, 26, "rounded", glyph_plus),
    Button("Z6Remove", 32, 26, "rounded", glyph_minus),
    Button("Z6Import", 32, 26, "rounded", glyph_import),
    Button("Z6Export", 32, 26, "rounded", glyph_export),
    Button("Z6Formats", 20, 20, "rounded", glyph_drawer_open),
    Button("Z6FormatsClose", 20, 20, "rounded", glyph_drawer_close),
]


# --- Pictures ---------------------------------------------------------------

def frame_band(width, height, horizontal, cap=None):
    """A piece of the window's frame: a brushed steel band, its caps rounded
    toward the side named by cap ("start" or "end")."""
    picture = Picture(width, height)
    cr = picture.cr
    if horizontal:
        cr.set_source(vertical_gradient(0, height, STEEL_LIGHT, mix(STEEL_LIGHT, STEEL, 0.6)))
    else:
        gradient = cairo.LinearGradient(0, 0, width, 0)
        gradient.add_color_stop_rgb(0, *mix(STEEL_LIGHT, STEEL, 0.6))
        gradient.add_color_stop_rgb(1, *STEEL_LIGHT)
        cr.set_source(gradient)
    if cap is None:
        cr.rectangle(0, 0, width, height)
    else:
        radius = min(width, height) / 2
        r = rounded_rect
        if horizontal:
            x = 0 if cap == "start" else -radius * 2
            r(cr, x, 0, width + radius * 2, height, radius)
        else:
            y = 0 if cap == "start" else -radius * 2
            r(cr, 0, y, width, height + radius * 2, radius)
    cr.fill()
    # Fine grooves, one every third pixel, so that the tiling shows.
    cr.set_source_rgba(1, 1, 1, 0.35)
    cr.set_line_width(1)
    if horizontal:
        for x in range(1, width, 3):
            cr.move_to(x + 0.5, 2)
            cr.line_to(x + 0.5, height - 2)
    else:
        for y in range(1, height, 3):
            cr.move_to(2, y + 0.5)
            cr.line_to(width - 2, y + 0.5)
    cr.stroke()
    return picture


def write_frame(folder):
    # The bars that grow with the window: end pieces and a tile 7 wide, which
    # divides few widths, so the last tile is usually cut.
    for title, height in (("Z6Top", 30), ("Z6Bottom", 60)):
        frame_band(12, height, True, "start").save(folder, title + ".left.png")
        frame_band(7, height, True).save(folder, title + ".htile.png")
        frame_band(12, height, True, "end").save(folder, title + ".right.png")
    for title, width in (("Z6Left", 10), ("Z6Right", 10)):
        frame_band(width, 12, False, "start").save(folder, title + ".top.png")
        frame_band(width, 7, False).save(folder, title + ".vtile.png")
        frame_band(width, 12, False, "end").save(folder, title + ".bottom.png")


def text_picture(text, width, height, colour, size):
    picture = Picture(width, height)
    cr = picture.cr
    rounded_rect(cr, 0.5, 0.5, width - 1, height - 1, height / 2 - 0.5)
    cr.set_source_rgba(*colour, 0.9)
    cr.fill_preserve()
    cr.set_source_rgba(*STEEL_DARK, 0.8)
    cr.set_line_width(1)
    cr.stroke()
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    extents = cr.text_extents(text)
    cr.move_to((width - extents.width) / 2 - extents.x_bearing, (height - extents.height) / 2 - extents.y_bearing)
    cr.set_source_rgb(1, 1, 1)
    cr.show_text(text)
    return picture


def write_fill_captions(folder):
    # The caption beside the gauge names the medium it measures; a click on
    # it switches between the two.
    text_picture("CD", 40, 16, (0.20, 0.45, 0.75), 10).save(folder, "Z6FillCD.png")
    text_picture("DVD", 40, 16, (0.55, 0.25, 0.65), 10).save(folder, "Z6FillDVD.png")


def watermark(draw):
    # 16:9, drawn scaled and faint behind the content area.
    picture = Picture(320, 180)
    cr = picture.cr
    cr.set_source_rgb(*STEEL_DARK)
    cr.translate(160 - 80, 10)
    cr.scale(160, 160)
    draw(cr)
    return picture


def wm_data(cr):
    glyph_folder(cr)


def wm_audio(cr):
    cr.set_line_width(0.05)
    cr.move_to(0.62, 0.7)
    cr.line_to(0.62, 0.15)
    cr.line_to(0.8, 0.25)
    cr.stroke()
    cr.arc(0.52, 0.7, 0.12, 0, 2 * math.pi)
    cr.fill()


def film_strip(cr):
    cr.rectangle(0.2, 0.25, 0.6, 0.5)
    cr.fill()
    cr.set_operator(cairo.OPERATOR_CLEAR)
    for i in range(5):
        x = 0.24 + i * 0.11
        cr.rectangle(x, 0.28, 0.06, 0.05)
        cr.rectangle(x, 0.67, 0.06, 0.05)
    cr.rectangle(0.27, 0.37, 0.46, 0.26)
    cr.fill()
    cr.set_operator(cairo.OPERATOR_OVER)


def wm_video(cr):
    film_strip(cr)


def two_discs(cr):
    cr.save()
    cr.translate(-0.12, -0.06)
    glyph_disc(cr)
    cr.restore()
    cr.save()
    cr.translate(0.12, 0.06)
    cr.set_operator(cairo.OPERATOR_CLEAR)
    cr.arc(0.5, 0.5, 0.37, 0, 2 * math.pi)
    cr.fill()
    cr.set_operator(cairo.OPERATOR_OVER)
    glyph_disc(cr)
    cr.restore()


def wm_copy(cr):
    two_discs(cr)


def wm_network(cr):
    # Concentric waves: a disc image arriving from another machine.
    cr.set_line_width(0.05)
    for radius in (0.12, 0.24, 0.36):
        cr.arc(0.5, 0.55, radius, math.pi * 1.2, math.pi * 1.8)
        cr.stroke()
    cr.arc(0.5, 0.55, 0.05, 0, 2 * math.pi)
    cr.fill()


def write_watermarks(folder):
    for name, draw in (("Data", wm_data), ("Audio", wm_audio), ("Video", wm_video), ("Copy", wm_copy),
                       ("Rendezvous", wm_network)):
        watermark(draw).save(folder, "Z6WM%s.scaled.png" % name)


def write_logo(folder):
    # The emblem beside the version text: at its own size in the window, a
    # larger scaled one for roomier places, grey while the window is inactive.
    def emblem(size, colour):
        picture = Picture(size, size)
        cr = picture.cr
        cr.scale(size, size)
        gradient = cairo.RadialGradient(0.4, 0.35, 0.05, 0.5, 0.5, 0.48)
        gradient.add_color_stop_rgb(0, *mix(colour, (1, 1, 1), 0.7))
        gradient.add_color_stop_rgb(1, *colour)
        cr.set_source(gradient)
        cr.arc(0.5, 0.5, 0.46, 0, 2 * math.pi)
        cr.arc_negative(0.5, 0.5, 0.1, 2 * math.pi, 0)
        cr.fill()
        cr.set_source_rgba(1, 1, 1, 0.6)
        cr.set_line_width(0.02)
        for radius in (0.2, 0.3, 0.4):
            cr.arc(0.5, 0.5, radius, math.pi * 1.1, math.pi * 1.6)
            cr.stroke()
        return picture

    emblem(32, HIGHLIGHT).save(folder, "Z6Logo.png")
    emblem(32, GREY).save(folder, "Z6Logo.disabled.png")
    emblem(128, HIGHLIGHT).save(folder, "Z6Logo.scaled.png")


# --- The tab bar --------------------------------------------------------------

TABS_TITLE = "Z6Tabs"
TAB_HEIGHT = 52
TAB_PIECE_WIDTH = 6


def tab_line():
    picture = Picture(2, TAB_HEIGHT)
    cr = picture.cr
    cr.set_source(vertical_gradient(0, TAB_HEIGHT, (1, 1, 1), STEEL_DARK, 0.8))
    cr.rectangle(0, 6, 1, TAB_HEIGHT - 6)
    cr.fill()
    cr.set_source_rgba(1, 1, 1, 0.7)
    cr.rectangle(1, 6, 1, TAB_HEIGHT - 6)
    cr.fill()
    return picture


def tab_piece(part, k):
    # The background behind the selected tab: the end pieces slope outwards,
    # the centre is stretched to the tab's width.
    width = TAB_PIECE_WIDTH if part != "C" else 8
    picture = Picture(width, TAB_HEIGHT)
    cr = picture.cr
    cr.set_source(vertical_gradient(0, TAB_HEIGHT, mix(HIGHLIGHT, (1, 1, 1), 0.55), STEEL_LIGHT))
    if part == "L":
        cr.move_to(width, 2)
        cr.line_to(width, TAB_HEIGHT)
        cr.line_to(0, TAB_HEIGHT)
        cr.curve_to(width * 0.6, TAB_HEIGHT - 10, width * 0.4, 6, width, 2)
    elif part == "R":
        cr.move_to(0, 2)
        cr.curve_to(width * 0.6, 6, width * 0.4, TAB_HEIGHT - 10, width, TAB_HEIGHT)
        cr.line_to(0, TAB_HEIGHT)
    else:
        cr.rectangle(0, 2, width, TAB_HEIGHT - 2)
    cr.close_path()
    cr.fill()
    cr.set_source_rgba(*STEEL_DARK, 0.6)
    cr.rectangle(0, 2, width, 1)
    if part == "C":
        cr.fill()
    else:
        cr.new_path()
    return picture


def tab_icon_data(cr):
    glyph_folder(cr)


def tab_icon_audio(cr):
    wm_audio(cr)


def tab_icon_video(cr):
    film_strip(cr)


def tab_icon_copy(cr):
    two_discs(cr)


TAB_ICONS = [tab_icon_data, tab_icon_audio, tab_icon_video, tab_icon_copy]

TAB_ICON_STATES = {
    "normal": GREY,
    "selected": HIGHLIGHT,
    "rollover": mix(GREY, HIGHLIGHT, 0.5),
    "mousedown": STEEL_DARK,
}


def tab_icon(draw, colour):
    picture = Picture(32, 32)
    cr = picture.cr
    cr.scale(32, 32)
    cr.push_group()
    cr.set_source_rgb(*colour)
    draw(cr)
    cr.pop_group_to_source()
    cr.paint()
    return picture


def write_tabs(folder):
    for n in range(1, 6):
        tab_line().save(folder, "%sLine%d.png" % (TABS_TITLE, n))
    for k, draw in enumerate(TAB_ICONS, start=1):
        for state, colour in TAB_ICON_STATES.items():
            tab_icon(draw, colour).save(folder, "%sTab%d.%s.png" % (TABS_TITLE, k, state))
        for part in ("L", "C", "R"):
            tab_piece(part, k).save(folder, "%sTab%d%s.png" % (TABS_TITLE, k, part))


# --- The gauge and the drawer caption -------------------------------------

GAUGE_SIZE = 52


def gauge(full):
    # A quarter dial whose centre is the bottom-right corner of the picture
    # inset by 3: the gauge reveals the full picture as a sector turning from
    # pointing left to pointing up.
    picture = Picture(GAUGE_SIZE, GAUGE_SIZE)
    cr = picture.cr
    inner = GAUGE_SIZE - 6
    cx = cy = GAUGE_SIZE - 3
    cr.move_to(cx, cy)
    cr.arc(cx, cy, inner + 2, math.pi, math.pi * 1.5)
    cr.close_path()
    cr.set_source_rgb(*STEEL_DARK)
    cr.fill()
    cr.move_to(cx, cy)
    cr.arc(cx, cy, inner, math.pi, math.pi * 1.5)
    cr.close_path()
    if full:
        gradient = cairo.LinearGradient(3, cy, cx, 3)
        gradient.add_color_stop_rgb(0, 0.25, 0.70, 0.30)
        gradient.add_color_stop_rgb(0.7, 0.95, 0.80, 0.15)
        gradient.add_color_stop_rgb(1, 0.90, 0.25, 0.15)
        cr.set_source(gradient)
    else:
        cr.set_source(vertical_gradient(0, GAUGE_SIZE, (0.93, 0.94, 0.96), (0.75, 0.78, 0.83)))
    cr.fill()
    # Tick marks every tenth of the quarter.
    cr.set_source_rgba(*STEEL_DARK, 0.5)
    cr.set_line_width(1)
    for i in range(1, 10):
        angle = math.pi + math.pi / 2 * i / 10
        cr.move_to(cx + math.cos(angle) * (inner - 6), cy + math.sin(angle) * (inner - 6))
        cr.line_to(cx + math.cos(angle) * inner, cy + math.sin(angle) * inner)
    cr.stroke()
    return picture


def drawer_caption():
    picture = Picture(120, 20)
    cr = picture.cr
    cr.set_source(vertical_gradient(0, 20, mix(STEEL, (1, 1, 1), 0.2), STEEL_DARK))
    cr.rectangle(0, 0, 120, 20)
    cr.fill()
    cr.set_source_rgba(1, 1, 1, 0.3)
    cr.rectangle(0, 0, 120, 1)
    cr.fill()
    return picture


def write_gauge_and_drawer(folder):
    gauge(True).save(folder, "Z6FillIndicatorFull.png")
    gauge(False).save(folder, "Z6FillIndicatorEmpty.png")
    drawer_caption().save(folder, "Z6DrawerCaption.png")


def write_camcorder(folder):
    """The camcorder cell's picture while the tape stands: a camcorder on black."""
    pic = Picture(128, 96)
    cr = pic.cr
    cr.set_source_rgb(0, 0, 0)
    cr.paint()
    cr.set_source(vertical_gradient(30, 70, (0.75, 0.77, 0.8), (0.45, 0.47, 0.5)))
    rounded_rect(cr, 30, 32, 52, 34, 6)
    cr.fill()
    cr.move_to(82, 40)
    cr.line_to(104, 30)
    cr.line_to(104, 68)
    cr.line_to(82, 58)
    cr.close_path()
    cr.fill()
    cr.set_source_rgb(0.15, 0.15, 0.18)
    cr.arc(50, 49, 9, 0, 2 * math.pi)
    cr.fill()
    cr.set_source_rgb(0.85, 0.2, 0.2)
    cr.arc(74, 38, 2.5, 0, 2 * math.pi)
    cr.fill()
    pic.save(folder, "Z6Camcorder.png")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "images")
    os.makedirs(folder, exist_ok=True)
    for button in BUTTONS:
        button.write(folder)
    write_frame(folder)
    write_fill_captions(folder)
    write_watermarks(folder)
    write_logo(folder)
    write_tabs(folder)
    write_gauge_and_drawer(folder)
    write_camcorder(folder)


if __name__ == "__main__":
    main()
