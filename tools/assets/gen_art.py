#!/usr/bin/python3
"""Writes the SVG source of every picture in Pelagor's asset pack.

    gen_art.py --manifest assets/manifest.tsv --out DIR

For every picture named in the manifest (PNG or JPEG) this writes DIR/<stem>.svg with the
manifest's width and height as its canvas; rsvg-convert turns those into the pictures. A
file is rewritten only when its text changes, so the renders downstream of an unchanged
picture stay up to date. Everything is drawn from code here: one palette, one set of
shapes (sharks, rifles, buttons, plates), so the pack looks like one game.

Text is set in DejaVu Sans Bold (the family rsvg finds through fontconfig); its widths are
measured with Pillow so that every word fits its button or plate.
"""

import argparse
import math
import os
import random
import sys

from PIL import ImageFont

FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_FAMILY = "DejaVu Sans"

# ---------------------------------------------------------------- palette
NAVY_DD = "#03111f"
NAVY_D = "#062238"
NAVY = "#0b3454"
NAVY_L = "#175a86"
SEA_DD = "#064a78"
SEA_D = "#0b6fa6"
SEA = "#1693c7"
SEA_L = "#2dbbd8"
LAGOON = "#5ddfdb"
FOAM = "#effffc"
SKY_T = "#2fa4e6"
SKY_M = "#86d3f5"
SKY_H = "#fff0c8"
SUN = "#fff6c4"
GOLD_L = "#ffe48a"
GOLD = "#ffc22e"
GOLD_D = "#c97a00"
GOLD_DD = "#7a4600"
CORAL_L = "#ff8f73"
CORAL = "#f0473c"
CORAL_D = "#a81d1d"
CORAL_DD = "#5e0c0c"
GREEN_L = "#a6f06e"
GREEN = "#3cbb2c"
GREEN_D = "#1d7415"
GREEN_DD = "#0c3d08"
STEEL_L = "#8d9aa6"
STEEL = "#4a5663"
STEEL_D = "#1f262d"
INK = "#04121e"
WHITE = "#ffffff"
TEXT_SOFT = "#d9f4ff"

_fonts = {}


def text_width(s, size, spacing=0.0):
    """Advance width of s in DejaVu Sans Bold at size px, plus letter spacing."""
    key = round(size * 4)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(FONT_FILE, key)
    return _fonts[key].getlength(s) / 4.0 + spacing * max(len(s) - 1, 0)


def fit(s, max_width, size, spacing=0.0):
    """The largest size <= size at which s is at most max_width wide."""
    while size > 6 and text_width(s, size, spacing) > max_width:
        size -= 0.5
    return size


# ---------------------------------------------------------------- SVG helpers
def f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".") if isinstance(v, float) else str(v)


def svg(w, h, body, defs=""):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
        f"<defs>{defs}</defs>\n{body}\n</svg>\n"
    )


def stops(pairs):
    out = []
    for p in pairs:
        off, col = p[0], p[1]
        op = f' stop-opacity="{f(p[2])}"' if len(p) > 2 else ""
        out.append(f'<stop offset="{f(off)}" stop-color="{col}"{op}/>')
    return "".join(out)


def lin(id_, pairs, x1=0, y1=0, x2=0, y2=1, units=None):
    u = f' gradientUnits="{units}"' if units else ""
    return (f'<linearGradient id="{id_}" x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}"{u}>'
            f"{stops(pairs)}</linearGradient>")


def rad(id_, pairs, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
    u = f' gradientUnits="{units}"' if units else ""
    fxy = ""
    if fx is not None:
        fxy = f' fx="{f(fx)}" fy="{f(fy)}"'
    return (f'<radialGradient id="{id_}" cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}"{fxy}{u}>'
            f"{stops(pairs)}</radialGradient>")


def shadow_filter(id_, dx=0, dy=3, blur=3, opacity=0.45, color="#000"):
    return (f'<filter id="{id_}" x="-30%" y="-30%" width="160%" height="160%">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{f(blur)}"/>'
            f'<feOffset dx="{f(dx)}" dy="{f(dy)}" result="o"/>'
            f'<feFlood flood-color="{color}" flood-opacity="{f(opacity)}"/>'
            f'<feComposite in2="o" operator="in"/>'
            f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')


def blur_filter(id_, sd):
    return (f'<filter id="{id_}" x="-50%" y="-50%" width="200%" height="200%">'
            f'<feGaussianBlur stdDeviation="{f(sd)}"/></filter>')


def text(x, y, s, size, fill=WHITE, anchor="middle", stroke=None, sw=0, spacing=0, opacity=None,
         extra=""):
    st = ""
    if stroke:
        st = (f' stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round"'
              f' paint-order="stroke fill"')
    ls = f' letter-spacing="{f(spacing)}"' if spacing else ""
    op = f' opacity="{f(opacity)}"' if opacity is not None else ""
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{f(x)}" y="{f(y)}" font-family="{FONT_FAMILY}" font-weight="bold" '
            f'font-size="{f(size)}" text-anchor="{anchor}" fill="{fill}"{st}{ls}{op}{extra}>{s}</text>')


def rrect(x, y, w, h, r, fill, extra=""):
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" '
            f'fill="{fill}"{extra}/>')


def circle(cx, cy, r, fill, extra=""):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{fill}"{extra}/>'


def pts(points):
    return " ".join(f"{f(x)},{f(y)}" for x, y in points)


# ---------------------------------------------------------------- sharks
# A shark outline facing left, in body units: the nose at x = 0, the tail tip near x = 100,
# the body's centre line on y = 0 (y grows downwards). Each entry is one path command with
# its points, so the swim bend can move every point (control points included).

def shark_outline(p):
    """Outline commands of a shark with proportions p (a dict, see KIND_1 and KIND_2)."""
    d = p["depth"]          # half depth of the body at its thickest
    sn = p["snout"]         # how far the snout reaches ahead of the head's bulk
    fin = p["dorsal"]       # dorsal fin height above the back
    tl = p["tail_up"]       # upper tail lobe height
    tb = p["tail_low"]      # lower tail lobe depth
    return [
        ("M", [(0, 1.5)]),
        ("C", [(0.5, -3.5), (6 + sn, -d * 0.85), (18, -d)]),         # snout to forehead
        ("C", [(25, -d * 1.08), (31, -d * 1.1), (35, -d * 1.08)]),   # back to the dorsal fin
        ("C", [(38, -d - fin * 0.45), (42, -d - fin * 0.9), (47, -d - fin)]),  # fin leading edge
        ("C", [(48, -d - fin * 0.6), (49, -d * 1.2), (55, -d * 1.02)]),        # fin trailing edge
        ("C", [(64, -d * 0.92), (72, -d * 0.72), (78, -d * 0.55)]),  # back towards the tail
        ("L", [(80.5, -d * 0.55 - 3.2)]),                             # second dorsal fin
        ("L", [(82.5, -d * 0.48)]),
        ("C", [(85, -d * 0.4), (87, -d * 0.3), (89, -d * 0.26)]),    # caudal peduncle, top
        ("C", [(93, -tl * 0.45), (97, -tl * 0.8), (102, -tl)]),      # upper lobe, leading edge
        ("C", [(100.5, -tl * 0.62), (98, -tl * 0.25), (95.5, 0.4)]),  # upper lobe to the notch
        ("C", [(97.5, tb * 0.35), (99.5, tb * 0.7), (100.5, tb)]),    # lower lobe
        ("C", [(96, tb * 0.72), (92, d * 0.42), (89, d * 0.3)]),      # back to the peduncle
        ("C", [(86, d * 0.35), (83, d * 0.42), (81, d * 0.45)]),
        ("L", [(79.5, d * 0.45 + 3.4)]),                               # anal fin
        ("L", [(76.5, d * 0.55)]),
        ("C", [(73, d * 0.65), (70, d * 0.72), (68, d * 0.75)]),
        ("L", [(66.5, d * 0.75 + 4.2)]),                               # pelvic fin
        ("L", [(62, d * 0.85)]),
        ("C", [(50, d * 1.02), (36, d * 1.05), (26, d * 0.95)]),      # belly
        ("C", [(16, d * 0.85), (8, d * 0.7), (4, d * 0.45)]),         # chin
        ("C", [(1.6, d * 0.3), (0, 3.2), (0, 1.5)]),
        ("Z", []),
    ]


def pectoral_outline(p):
    d = p["depth"]
    L = p["pectoral"]
    return [
        ("M", [(27, d * 0.55)]),
        ("C", [(31, d * 0.8), (36, d + L * 0.5), (41, d + L)]),
        ("C", [(40, d + L * 0.55), (39, d * 0.95), (37.5, d * 0.62)]),
        ("C", [(34, d * 0.5), (30, d * 0.5), (27, d * 0.55)]),
        ("Z", []),
    ]


class Bend:
    """The swim bend of one animation frame: the rear of the body sways, the head yaws a
    little the other way. Points keep their distance from the bent centre line."""

    def __init__(self, phase, amp, start=28.0, waves=0.6, head=0.14):
        self.phase, self.amp, self.start, self.waves, self.head = phase, amp, start, waves, head

    def centre(self, x):
        if x >= self.start:
            u = (x - self.start) / (100.0 - self.start)
            return self.amp * (u ** 1.7) * math.sin(self.phase - 2 * math.pi * self.waves * u)
        u = (self.start - x) / self.start
        return -self.head * self.amp * u * math.sin(self.phase)

    def apply(self, x, y):
        e = 0.05
        c = self.centre(x)
        s = (self.centre(x + e) - self.centre(x - e)) / (2 * e)
        n = math.sqrt(1 + s * s)
        return (x - y * s / n, c + y / n)


def path_d(cmds, bend, tf):
    out = []
    for c, ps in cmds:
        moved = [tf(*bend.apply(x, y)) for x, y in ps]
        out.append(c + " ".join(f"{f(x)},{f(y)}" for x, y in moved))
    return " ".join(out)


KIND_1 = dict(depth=9.0, snout=4.0, dorsal=14.0, tail_up=21.0, tail_low=11.0, pectoral=9.0,
              top="#213445", mid="#3c576e", belly="#738d9d", fin="#1a2c3d", line="#0a1620",
              stripes=False)
KIND_2 = dict(depth=11.5, snout=1.0, dorsal=15.5, tail_up=22.0, tail_low=12.5, pectoral=10.5,
              top="#39352a", mid="#615a40", belly="#b4a983", fin="#2c291b", line="#131108",
              stripes=True)


def shark_group(p, uid, bend, scale, ox, oy, mirror=False, mouth_open=False, width=None):
    """SVG of one shark: gradients in its own ids (uid), body units mapped by scale and placed
    so that body (0, 0) lands at (ox, oy). With mirror the shark faces right."""
    span = 102.0

    def tf(x, y):
        if mirror:
            x = span - x
        return (ox + x * scale, oy + y * scale)

    d = p["depth"]
    defs = (
        lin(f"{uid}b", [(0, p["top"]), (0.45, p["mid"]), (0.66, p["mid"]), (0.82, p["belly"]),
                        (1, p["belly"])])
        + lin(f"{uid}f", [(0, p["fin"]), (1, p["mid"])])
        + lin(f"{uid}h", [(0, WHITE, 0.55), (1, WHITE, 0)])
    )
    sw = 0.9 * scale / 1.8
    body_d = path_d(shark_outline(p), bend, tf)
    pec_d = path_d(pectoral_outline(p), bend, tf)
    parts = [
        f'<path d="{body_d}" fill="url(#{uid}b)" stroke="{p["line"]}" stroke-width="{f(sw * 1.6)}" '
        f'stroke-linejoin="round"/>'
    ]
    # Back highlight and belly line give the body its roundness.
    hl = [("M", [(10, -d * 0.72)]), ("C", [(24, -d * 1.02), (50, -d * 0.98), (76, -d * 0.5)])]
    parts.append(f'<path d="{path_d(hl, bend, tf)}" fill="none" stroke="{WHITE}" '
                 f'stroke-opacity="0.28" stroke-width="{f(sw * 1.4)}" stroke-linecap="round"/>')
    if p["stripes"]:
        clip = f'<clipPath id="{uid}c"><path d="{body_d}"/></clipPath>'
        defs += clip
        bars = []
        for i, x in enumerate([40, 47, 54, 61, 68, 74, 80, 86]):
            h = d * (1.25 - 0.05 * i)
            seg = [("M", [(x, -d * 1.4)]), ("C", [(x + 1.5, -h * 0.6), (x - 1.0, -h * 0.2), (x + 0.8, h * 0.15)])]
            bars.append(f'<path d="{path_d(seg, bend, tf)}" fill="none" stroke="#1c190f" '
                        f'stroke-opacity="0.55" stroke-width="{f(sw * 2.6)}" stroke-linecap="round"/>')
        spots = []
        for x, y in [(22, -4), (28, -6.5), (31, -2), (35, -5)]:
            cx, cy = tf(*bend.apply(x, y))
            spots.append(circle(cx, cy, sw * 1.4, "#1c190f", ' opacity="0.45"'))
        parts.append(f'<g clip-path="url(#{uid}c)">{"".join(bars)}{"".join(spots)}</g>')
    # Gill slits.
    for i in range(5):
        gx = 22 + i * 2.0
        g = [("M", [(gx, -d * 0.35)]), ("C", [(gx - 1.2, -d * 0.05), (gx - 1.2, d * 0.2), (gx - 0.2, d * 0.45)])]
        parts.append(f'<path d="{path_d(g, bend, tf)}" fill="none" stroke="{p["line"]}" '
                     f'stroke-opacity="0.55" stroke-width="{f(sw * 0.9)}" stroke-linecap="round"/>')
    # Mouth.
    if mouth_open:
        m = [("M", [(3.5, d * 0.42)]), ("C", [(7, d * 0.5), (11, d * 0.55), (15, d * 0.5)]),
             ("C", [(11, d * 0.95), (6, d * 0.95), (3.5, d * 0.42)]), ("Z", [])]
        parts.append(f'<path d="{path_d(m, bend, tf)}" fill="#3a0d12" stroke="{p["line"]}" '
                     f'stroke-width="{f(sw)}"/>')
        teeth = []
        for i in range(6):
            tx = 4.5 + i * 1.75
            t = [("M", [(tx, d * 0.46)]), ("L", [(tx + 0.75, d * 0.75)]), ("L", [(tx + 1.5, d * 0.5)]), ("Z", [])]
            teeth.append(f'<path d="{path_d(t, bend, tf)}" fill="#fbfbf2"/>')
        parts.append("".join(teeth))
    else:
        m = [("M", [(4, d * 0.45)]), ("C", [(8, d * 0.58), (12, d * 0.6), (15.5, d * 0.52)])]
        parts.append(f'<path d="{path_d(m, bend, tf)}" fill="none" stroke="{p["line"]}" '
                     f'stroke-opacity="0.8" stroke-width="{f(sw * 0.9)}" stroke-linecap="round"/>')
    parts.append(
        f'<path d="{pec_d}" fill="url(#{uid}f)" stroke="{p["line"]}" stroke-width="{f(sw * 1.2)}" '
        f'stroke-linejoin="round"/>')
    # Eye with a catch light.
    ex, ey = tf(*bend.apply(10.5, -d * 0.22))
    parts.append(circle(ex, ey, 1.55 * scale, "#0a0f14"))
    parts.append(circle(ex - (0.45 if not mirror else -0.45) * scale, ey - 0.5 * scale, 0.55 * scale, WHITE,
                        ' opacity="0.9"'))
    return defs, "".join(parts)


def outline_box(p, bends):
    """Bounding box, in body units, of the outline's points (control points included) over
    all the given bends."""
    xs, ys = [], []
    for b in bends:
        for cmds in (shark_outline(p), pectoral_outline(p)):
            for _, ps in cmds:
                for x, y in ps:
                    bx, by = b.apply(x, y)
                    xs.append(bx)
                    ys.append(by)
    return min(xs), min(ys), max(xs), max(ys)


def fish_frame(kind, frame, w, h):
    """Swim frame `frame` (from 1) of a hunted shark. Kind 1 faces left and has 7 frames,
    kind 2 faces right and has 4; the frames of one kind share one scale and placement, so
    the body stays put while the tail sweeps."""
    if kind == 1:
        p, frames, amp, mirror = KIND_1, 7, 5.2, False
    else:
        p, frames, amp, mirror = KIND_2, 4, 5.6, True
    bends = [Bend(2 * math.pi * i / frames, amp) for i in range(frames)]
    x0, y0, x1, y1 = outline_box(p, bends)
    margin = 2.5
    scale = min((w - 2 * margin) / (x1 - x0), (h - 2 * margin) / (y1 - y0))
    span = 102.0
    cx = span - (x0 + x1) / 2 if mirror else (x0 + x1) / 2
    ox = w / 2 - scale * cx
    oy = h / 2 - scale * (y0 + y1) / 2
    defs, body = shark_group(p, "s", bends[frame - 1], scale, ox, oy, mirror=mirror)
    return svg(w, h, body, defs)


def shark_silhouette(p, bend, scale, ox, oy, mirror, fill):
    span = 102.0

    def tf(x, y):
        if mirror:
            x = span - x
        return (ox + x * scale, oy + y * scale)

    return (f'<path d="{path_d(shark_outline(p), bend, tf)}" fill="{fill}"/>'
            f'<path d="{path_d(pectoral_outline(p), bend, tf)}" fill="{fill}"/>')


# ---------------------------------------------------------------- buttons and plates
SCHEMES = {
    "green": (GREEN_L, GREEN, GREEN_D, GREEN_DD),
    "gold": (GOLD_L, GOLD, GOLD_D, GOLD_DD),
    "coral": (CORAL_L, CORAL, CORAL_D, CORAL_DD),
    "navy": ("#3f9fd6", NAVY_L, NAVY, NAVY_DD),
}


def icon_path(kind, cx, cy, s, fill=WHITE):
    """Small white pictograms for the buttons, centred on (cx, cy), s about their size."""
    if kind == "play":
        return f'<path d="M{f(cx - s * 0.38)},{f(cy - s * 0.5)} L{f(cx + s * 0.5)},{f(cy)} L{f(cx - s * 0.38)},{f(cy + s * 0.5)} Z" fill="{fill}" stroke-linejoin="round"/>'
    if kind == "back":
        return (f'<path d="M{f(cx + s * 0.3)},{f(cy - s * 0.45)} L{f(cx - s * 0.25)},{f(cy)} L{f(cx + s * 0.3)},{f(cy + s * 0.45)}" '
                f'fill="none" stroke="{fill}" stroke-width="{f(s * 0.26)}" stroke-linecap="round" stroke-linejoin="round"/>')
    if kind == "next":
        return (f'<path d="M{f(cx - s * 0.3)},{f(cy - s * 0.45)} L{f(cx + s * 0.25)},{f(cy)} L{f(cx - s * 0.3)},{f(cy + s * 0.45)}" '
                f'fill="none" stroke="{fill}" stroke-width="{f(s * 0.26)}" stroke-linecap="round" stroke-linejoin="round"/>')
    if kind == "restart":
        r = s * 0.4
        a0, a1 = math.radians(-60), math.radians(230)
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        head = (f'<path d="M{f(x0 + s * 0.2)},{f(y0 - s * 0.12)} L{f(x0 - s * 0.02)},{f(y0 + s * 0.22)} '
                f'L{f(x0 - s * 0.26)},{f(y0 - s * 0.1)} Z" fill="{fill}"/>')
        return (f'<path d="M{f(x1)},{f(y1)} A{f(r)},{f(r)} 0 1 1 {f(x0)},{f(y0)}" fill="none" stroke="{fill}" '
                f'stroke-width="{f(s * 0.2)}" stroke-linecap="round"/>' + head)
    if kind == "reset":
        # An eraser-like "clear" mark: a circle with a bar across.
        r = s * 0.38
        return (f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="none" stroke="{fill}" stroke-width="{f(s * 0.17)}"/>'
                f'<path d="M{f(cx - r * 0.7)},{f(cy + r * 0.7)} L{f(cx + r * 0.7)},{f(cy - r * 0.7)}" stroke="{fill}" '
                f'stroke-width="{f(s * 0.17)}" stroke-linecap="round"/>')
    raise ValueError(kind)


def text_button(w, h, label, scheme, icon=None, icon_side="left"):
    light, mid, dark, ink = SCHEMES[scheme]
    pad = 3.0
    bw, bh = w - 2 * pad, h - 2 * pad - 3
    r = bh * 0.34
    defs = (shadow_filter("sh", 0, 2.5, 2.2, 0.5)
            + lin("face", [(0, light), (0.5, mid), (1, dark)])
            + lin("gloss", [(0, WHITE, 0.55), (1, WHITE, 0.05)])
            + lin("rim", [(0, ink), (1, "#000000")]))
    body = ['<g filter="url(#sh)">',
            rrect(pad, pad, bw, bh, r, "url(#rim)"),
            rrect(pad + 2.5, pad + 2.5, bw - 5, bh - 5, r - 2.5, "url(#face)"),
            "</g>",
            rrect(pad + 6, pad + 4.5, bw - 12, bh * 0.42, (bh * 0.42) / 2, "url(#gloss)"),
            rrect(pad + 2.5, pad + 2.5, bw - 5, bh - 5, r - 2.5, "none",
                  f' stroke="{WHITE}" stroke-opacity="0.25" stroke-width="1.2"')]
    size = bh * 0.44
    gap = 0
    isz = 0
    if icon:
        isz = bh * 0.38
        gap = isz * 0.45
    avail = bw - 2 * (bh * 0.28) - isz - gap
    size = fit(label, avail, size)
    tw = text_width(label, size)
    total = tw + (isz + gap if icon else 0)
    x0 = w / 2 - total / 2
    cy = pad + bh / 2
    baseline = cy + size * 0.36
    if icon and icon_side == "left":
        body.append(f'<g stroke="{ink}" stroke-width="0">{icon_path(icon, x0 + isz / 2, cy, isz)}</g>')
        tx = x0 + isz + gap
    else:
        tx = x0
    body.append(text(tx, baseline, label, size, WHITE, "start", stroke=ink, sw=size * 0.16))
    if icon and icon_side == "right":
        body.append(icon_path(icon, tx + tw + gap + isz / 2, cy, isz))
    return svg(w, h, "".join(body), defs)


def round_button(size, inner, scheme="navy"):
    light, mid, dark, ink = SCHEMES[scheme]
    c = size / 2
    r = c - 3.5
    defs = (shadow_filter("sh", 0, 2, 2, 0.5)
            + lin("rim", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + rad("face", [(0, light), (0.6, mid), (1, dark)], 0.5, 0.35, 0.75)
            + lin("gloss", [(0, WHITE, 0.5), (1, WHITE, 0)]))
    body = ['<g filter="url(#sh)">', circle(c, c - 1, r, "url(#rim)"),
            circle(c, c - 1, r - 1.2, "none", f' stroke="{GOLD_DD}" stroke-width="1.2"'), "</g>",
            circle(c, c - 1, r * 0.86, "url(#face)"),
            f'<ellipse cx="{f(c)}" cy="{f(c - 1 - r * 0.42)}" rx="{f(r * 0.62)}" ry="{f(r * 0.36)}" fill="url(#gloss)"/>',
            inner(c, c - 1, r * 0.86)]
    return svg(size, size, "".join(body), defs)


def speaker(cx, cy, r, on):
    s = r * 0.9
    x = cx - s * 0.25
    sp = (f'<path d="M{f(x - s * 0.5)},{f(cy - s * 0.2)} L{f(x - s * 0.22)},{f(cy - s * 0.2)} '
          f'L{f(x + s * 0.12)},{f(cy - s * 0.5)} L{f(x + s * 0.12)},{f(cy + s * 0.5)} '
          f'L{f(x - s * 0.22)},{f(cy + s * 0.2)} L{f(x - s * 0.5)},{f(cy + s * 0.2)} Z" fill="{WHITE}" '
          f'stroke="{WHITE}" stroke-width="{f(s * 0.06)}" stroke-linejoin="round"/>')
    out = [sp]
    if on:
        for k, rr in enumerate([0.34, 0.58]):
            a = math.radians(45)
            x0, y0 = x + s * 0.2 + s * rr * math.cos(-a), cy + s * rr * math.sin(-a)
            x1, y1 = x + s * 0.2 + s * rr * math.cos(a), cy + s * rr * math.sin(a)
            out.append(f'<path d="M{f(x0)},{f(y0)} A{f(s * rr)},{f(s * rr)} 0 0 1 {f(x1)},{f(y1)}" fill="none" '
                       f'stroke="{WHITE}" stroke-width="{f(s * 0.11)}" stroke-linecap="round"/>')
    else:
        x0 = x + s * 0.34
        cross = (f'M{f(x0)},{f(cy - s * 0.26)} L{f(x0 + s * 0.52)},{f(cy + s * 0.26)} '
                 f'M{f(x0 + s * 0.52)},{f(cy - s * 0.26)} L{f(x0)},{f(cy + s * 0.26)}')
        out.append(f'<path d="{cross}" stroke="{CORAL_DD}" stroke-width="{f(s * 0.24)}" stroke-linecap="round"/>')
        out.append(f'<path d="{cross}" stroke="{CORAL_L}" stroke-width="{f(s * 0.14)}" stroke-linecap="round"/>')
    return "".join(out)


def trophy(cx, cy, r):
    s = r * 0.95
    y = cy - s * 0.05
    cup = (f'<path d="M{f(cx - s * 0.42)},{f(y - s * 0.5)} L{f(cx + s * 0.42)},{f(y - s * 0.5)} '
           f'C{f(cx + s * 0.42)},{f(y + s * 0.05)} {f(cx + s * 0.22)},{f(y + s * 0.22)} {f(cx + s * 0.08)},{f(y + s * 0.25)} '
           f'L{f(cx + s * 0.08)},{f(y + s * 0.42)} L{f(cx + s * 0.28)},{f(y + s * 0.5)} L{f(cx + s * 0.28)},{f(y + s * 0.62)} '
           f'L{f(cx - s * 0.28)},{f(y + s * 0.62)} L{f(cx - s * 0.28)},{f(y + s * 0.5)} L{f(cx - s * 0.08)},{f(y + s * 0.42)} '
           f'L{f(cx - s * 0.08)},{f(y + s * 0.25)} C{f(cx - s * 0.22)},{f(y + s * 0.22)} {f(cx - s * 0.42)},{f(y + s * 0.05)} '
           f'{f(cx - s * 0.42)},{f(y - s * 0.5)} Z" fill="url(#tro)" stroke="{GOLD_DD}" stroke-width="{f(s * 0.04)}" '
           f'stroke-linejoin="round"/>')
    handles = (f'<path d="M{f(cx - s * 0.42)},{f(y - s * 0.38)} C{f(cx - s * 0.72)},{f(y - s * 0.38)} '
               f'{f(cx - s * 0.7)},{f(y + s * 0.02)} {f(cx - s * 0.3)},{f(y + s * 0.08)} '
               f'M{f(cx + s * 0.42)},{f(y - s * 0.38)} C{f(cx + s * 0.72)},{f(y - s * 0.38)} '
               f'{f(cx + s * 0.7)},{f(y + s * 0.02)} {f(cx + s * 0.3)},{f(y + s * 0.08)}" fill="none" '
               f'stroke="{GOLD}" stroke-width="{f(s * 0.09)}" stroke-linecap="round"/>')
    star = star_path(cx, y - s * 0.17, s * 0.17, s * 0.075, NAVY)
    return (f'<defs>{lin("tro", [(0, GOLD_L), (0.55, GOLD), (1, GOLD_D)], 0, 0, 1, 0)}</defs>'
            + handles + cup + star)


def star_path(cx, cy, ro, ri, fill, extra=""):
    p = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = ro if i % 2 == 0 else ri
        p.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return f'<polygon points="{pts(p)}" fill="{fill}"{extra}/>'


def shield_i(cx, cy, r):
    s = r * 0.95
    sh = (f'<path d="M{f(cx)},{f(cy - s * 0.62)} L{f(cx + s * 0.5)},{f(cy - s * 0.42)} '
          f'C{f(cx + s * 0.5)},{f(cy + s * 0.1)} {f(cx + s * 0.3)},{f(cy + s * 0.45)} {f(cx)},{f(cy + s * 0.65)} '
          f'C{f(cx - s * 0.3)},{f(cy + s * 0.45)} {f(cx - s * 0.5)},{f(cy + s * 0.1)} {f(cx - s * 0.5)},{f(cy - s * 0.42)} Z" '
          f'fill="{WHITE}"/>')
    i = (circle(cx, cy - s * 0.3, s * 0.085, NAVY)
         + rrect(cx - s * 0.075, cy - s * 0.14, s * 0.15, s * 0.5, s * 0.04, NAVY))
    return sh + i


def pause_icon(cx, cy, r):
    w, h = r * 0.22, r * 0.86
    return (rrect(cx - r * 0.32, cy - h / 2, w, h, w * 0.25, WHITE)
            + rrect(cx + r * 0.32 - w, cy - h / 2, w, h, w * 0.25, WHITE))


def play_icon(cx, cy, r):
    s = r * 0.95
    return (f'<path d="M{f(cx - s * 0.3)},{f(cy - s * 0.45)} L{f(cx + s * 0.48)},{f(cy)} '
            f'L{f(cx - s * 0.3)},{f(cy + s * 0.45)} Z" fill="{WHITE}" stroke="{WHITE}" stroke-width="{f(s * 0.08)}" '
            f'stroke-linejoin="round"/>')


def hud_plate(w, h, caption, icon):
    defs = (shadow_filter("sh", 0, 2, 2, 0.55)
            + lin("bg", [(0, "#13486f", 0.95), (1, NAVY_D, 0.95)])
            + lin("cap", [(0, "#1f6a9c"), (1, "#0f3f63")])
            + lin("well", [(0, "#020b14", 0.85), (1, "#062036", 0.75)])
            + lin("edge", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)]))
    cap_h = 25
    body = ['<g filter="url(#sh)">', rrect(2, 2, w - 4, h - 6, 15, "url(#edge)"), "</g>",
            rrect(4.5, 4.5, w - 9, h - 11, 12.5, "url(#bg)"),
            # caption band
            f'<path d="M4.5,{f(4.5 + 12.5)} a12.5,12.5 0 0 1 12.5,-12.5 h{f(w - 9 - 25)} a12.5,12.5 0 0 1 12.5,12.5 '
            f'v{f(cap_h - 4.5 - 12.5)} h{f(-(w - 9))} Z" fill="url(#cap)"/>',
            f'<path d="M6,{cap_h} h{w - 12}" stroke="{GOLD}" stroke-opacity="0.7" stroke-width="1"/>',
            rrect(12, cap_h + 3.5, w - 24, h - cap_h - 13, 8, "url(#well)",
                  f' stroke="{WHITE}" stroke-opacity="0.12" stroke-width="1"')]
    size = 14
    tw = text_width(caption, size, 1.6)
    isz = 12
    x0 = w / 2 - (tw + isz + 6) / 2
    body.append(icon(x0 + isz / 2, 15, isz))
    body.append(text(x0 + isz + 6, 20, caption, size, GOLD_L, "start", spacing=1.6))
    return svg(w, h, "".join(body), defs)


def fin_icon(cx, cy, s):
    return (f'<path d="M{f(cx - s * 0.6)},{f(cy + s * 0.45)} C{f(cx - s * 0.1)},{f(cy + s * 0.2)} '
            f'{f(cx + s * 0.05)},{f(cy - s * 0.2)} {f(cx + s * 0.1)},{f(cy - s * 0.6)} '
            f'C{f(cx + s * 0.25)},{f(cy - s * 0.1)} {f(cx + s * 0.4)},{f(cy + s * 0.25)} {f(cx + s * 0.6)},{f(cy + s * 0.45)} Z" '
            f'fill="{GOLD_L}"/>')


def clock_icon(cx, cy, s):
    r = s * 0.48
    return (f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="none" stroke="{GOLD_L}" stroke-width="{f(s * 0.14)}"/>'
            f'<path d="M{f(cx)},{f(cy - r * 0.6)} L{f(cx)},{f(cy)} L{f(cx + r * 0.5)},{f(cy + r * 0.2)}" fill="none" '
            f'stroke="{GOLD_L}" stroke-width="{f(s * 0.12)}" stroke-linecap="round"/>')


def star_icon(cx, cy, s):
    return star_path(cx, cy, s * 0.56, s * 0.24, GOLD_L)


# ---------------------------------------------------------------- HUD pieces
def scope(w, h):
    cx, cy, r = w / 2, h / 2, 300.0
    defs = (rad("outer", [(0, "#1b232b"), (0.55, "#0a0e12"), (1, "#000000")], cx, cy, 560, units="userSpaceOnUse")
            + rad("vig", [(0, "#000", 0), (0.78, "#000", 0), (0.93, "#000", 0.28), (1, "#000", 0.7)], cx, cy, r,
                  units="userSpaceOnUse")
            + lin("rim", [(0, "#6b7885"), (0.45, "#28313a"), (1, "#07090b")], cx - r, cy - r, cx + r, cy + r,
                  units="userSpaceOnUse")
            + lin("glint", [(0, "#bff4ff", 0.16), (1, "#bff4ff", 0)], cx - r, cy - r, cx, cy, units="userSpaceOnUse"))
    body = [
        f'<path fill-rule="evenodd" fill="url(#outer)" d="M0,0 H{w} V{h} H0 Z '
        f'M{f(cx - r)},{f(cy)} a{f(r)},{f(r)} 0 1 0 {f(2 * r)},0 a{f(r)},{f(r)} 0 1 0 {f(-2 * r)},0 Z"/>',
        circle(cx, cy, r, "url(#vig)"),
        # lens glint: a faint crescent at the upper left
        f'<path d="M{f(cx - r * 0.93)},{f(cy - r * 0.1)} A{f(r * 0.93)},{f(r * 0.93)} 0 0 1 {f(cx - r * 0.1)},{f(cy - r * 0.93)} '
        f'A{f(r * 1.05)},{f(r * 1.05)} 0 0 0 {f(cx - r * 0.93)},{f(cy - r * 0.1)} Z" fill="url(#glint)"/>',
        circle(cx, cy, r + 7, "none", ' stroke="url(#rim)" stroke-width="14"'),
        circle(cx, cy, r + 0.5, "none", ' stroke="#000" stroke-width="2"'),
        circle(cx, cy, r + 14, "none", ' stroke="#3c4650" stroke-opacity="0.6" stroke-width="1.5"'),
    ]
    ret = []
    # Heavy posts from the edge to 150 px, thin hair lines across the middle.
    post = 7.0
    inner = 140.0
    for (dx, dy) in [(1, 0), (-1, 0), (0, 1), (0, -1)]:
        x0, y0 = cx + dx * inner, cy + dy * inner
        x1, y1 = cx + dx * (r + 2), cy + dy * (r + 2)
        if dx:
            ret.append(f'<path d="M{f(x0)},{f(cy - post / 2)} L{f(x1)},{f(cy - post / 2 - 1.5)} '
                       f'L{f(x1)},{f(cy + post / 2 + 1.5)} L{f(x0)},{f(cy + post / 2)} Z" fill="#050608"/>')
        else:
            ret.append(f'<path d="M{f(cx - post / 2)},{f(y0)} L{f(cx - post / 2 - 1.5)},{f(y1)} '
                       f'L{f(cx + post / 2 + 1.5)},{f(y1)} L{f(cx + post / 2)},{f(y0)} Z" fill="#050608"/>')
    gap = 5
    for sgn in (1, -1):
        ret.append(f'<path d="M{f(cx + sgn * gap)},{f(cy)} L{f(cx + sgn * (inner + 1))},{f(cy)}" stroke="#050608" stroke-width="1.6"/>')
        ret.append(f'<path d="M{f(cx)},{f(cy + sgn * gap)} L{f(cx)},{f(cy + sgn * (inner + 1))}" stroke="#050608" stroke-width="1.6"/>')
    # Mil marks every 20 px, longer every 40, and small numbers on the right arm.
    for k in range(1, 7):
        d = 20 * k
        L = 9 if k % 2 else 15
        for sgn in (1, -1):
            ret.append(f'<path d="M{f(cx + sgn * d)},{f(cy - L / 2)} v{f(L)}" stroke="#050608" stroke-width="1.4"/>')
            ret.append(f'<path d="M{f(cx - L / 2)},{f(cy + sgn * d)} h{f(L)}" stroke="#050608" stroke-width="1.4"/>')
        if k % 2 == 0:
            ret.append(text(cx + d, cy - 11, str(k // 2), 10, "#050608"))
    # The kill zone: the ring the shark's body must be in when the shot goes off.
    ret.append(circle(cx, cy, 32.5, "none", f' stroke="{CORAL}" stroke-width="1.8" stroke-opacity="0.95"'))
    for a in range(0, 360, 90):
        ra = math.radians(a + 45)
        x0, y0 = cx + 32.5 * math.cos(ra), cy + 32.5 * math.sin(ra)
        x1, y1 = cx + 40 * math.cos(ra), cy + 40 * math.sin(ra)
        ret.append(f'<path d="M{f(x0)},{f(y0)} L{f(x1)},{f(y1)}" stroke="{CORAL}" stroke-width="1.8"/>')
    ret.append(circle(cx, cy, 2.4, CORAL))
    body.append(f'<g opacity="0.95">{"".join(ret)}</g>')
    return svg(w, h, "".join(body), defs)


def fire_button(w, h):
    c = w / 2
    r = c - 4
    defs = (shadow_filter("sh", 0, 3, 3, 0.55)
            + lin("rim", [(0, "#9aa6b1"), (0.5, "#3b4550"), (1, "#11161b")])
            + rad("face", [(0, CORAL_L), (0.55, CORAL), (1, CORAL_D)], 0.5, 0.32, 0.75)
            + lin("gloss", [(0, WHITE, 0.55), (1, WHITE, 0)]))
    cy = c - 1
    body = ['<g filter="url(#sh)">', circle(c, cy, r, "url(#rim)"), "</g>",
            circle(c, cy, r - 7, CORAL_DD),
            circle(c, cy, r - 9, "url(#face)"),
            f'<ellipse cx="{f(c)}" cy="{f(cy - r * 0.45)}" rx="{f(r * 0.6)}" ry="{f(r * 0.32)}" fill="url(#gloss)"/>']
    # crosshair pictogram
    ry = cy - 10
    rr = 24
    ic = [circle(c, ry, rr, "none", f' stroke="{WHITE}" stroke-width="5"'),
          circle(c, ry, 4, WHITE)]
    for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1)]:
        ic.append(f'<path d="M{f(c + dx * (rr - 9))},{f(ry + dy * (rr - 9))} L{f(c + dx * (rr + 9))},{f(ry + dy * (rr + 9))}" '
                  f'stroke="{WHITE}" stroke-width="5" stroke-linecap="round"/>')
    body.append(f'<g stroke="{CORAL_DD}">{"".join(ic)}</g>')
    body.append(text(c, cy + 44, "FIRE", 25, WHITE, stroke=CORAL_DD, sw=4, spacing=1.5))
    return svg(w, h, "".join(body), defs)


def bullet(w, h):
    defs = (lin("brass", [(0, "#8a5a12"), (0.3, "#f8d77a"), (0.55, "#e2a93a"), (1, "#7a4a0c")], 0, 0, 1, 0)
            + lin("tip", [(0, "#7a3413"), (0.35, "#f0a070"), (0.6, "#c8642e"), (1, "#6a2a0e")], 0, 0, 1, 0))
    body = (
        '<path d="M3.2,16 C3.2,9 4.8,3.5 6,0.8 C7.2,3.5 8.8,9 8.8,16 Z" fill="url(#tip)" stroke="#4a1e08" stroke-width="0.6"/>'
        '<path d="M2.6,15.5 H9.4 L10.6,18.5 V39.5 H1.4 V18.5 Z" fill="url(#brass)" stroke="#5a3606" stroke-width="0.6"/>'
        '<rect x="2" y="39.2" width="8" height="1.2" fill="#5a3606"/>'
        '<rect x="0.8" y="40.4" width="10.4" height="3.1" rx="0.6" fill="url(#brass)" stroke="#5a3606" stroke-width="0.6"/>'
        '<rect x="3.3" y="19.5" width="1.3" height="18" fill="#fff6cf" opacity="0.55"/>'
    )
    return svg(w, h, body, defs)


def bullet_box(w, h):
    defs = (shadow_filter("sh", 0, 2.5, 2.5, 0.55)
            + lin("edge", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + lin("bg", [(0, "#13486f", 0.95), (1, NAVY_D, 0.95)])
            + lin("well", [(0, "#020b14", 0.9), (1, "#072540", 0.8)])
            + lin("rl", [(0, "#2a7fb6"), (1, "#0f3f63")]))
    split = 244
    body = ['<g filter="url(#sh)">', rrect(2, 2, w - 4, h - 7, 16, "url(#edge)"), "</g>",
            rrect(4.5, 4.5, w - 9, h - 12, 13.5, "url(#bg)"),
            rrect(8, 12, split - 10, 64, 9, "url(#well)", f' stroke="{WHITE}" stroke-opacity="0.15" stroke-width="1"')]
    # Empty chambers under the bullet icons (the game draws a bullet at x = 18 + 15 k).
    for k in range(15):
        x = 18 + 15 * k
        body.append(rrect(x - 5, 23, 10, 42, 3, WHITE, ' fill-opacity="0.07" stroke="#ffffff" stroke-opacity="0.16" stroke-width="0.8"'))
    # Reload area on the right.
    rx0 = split + 4
    body.append(rrect(rx0, 10, w - rx0 - 9, 68, 11, "url(#rl)", f' stroke="{GOLD}" stroke-opacity="0.8" stroke-width="1.5"'))
    ccx, ccy, r = (rx0 + w - 9) / 2, 35, 15
    arrows = []
    for a0 in (200, 20):
        a1 = a0 + 130
        x0, y0 = ccx + r * math.cos(math.radians(a0)), ccy + r * math.sin(math.radians(a0))
        x1, y1 = ccx + r * math.cos(math.radians(a1)), ccy + r * math.sin(math.radians(a1))
        arrows.append(f'<path d="M{f(x0)},{f(y0)} A{r},{r} 0 0 1 {f(x1)},{f(y1)}" fill="none" stroke="{GOLD_L}" '
                      f'stroke-width="4.5" stroke-linecap="round"/>')
        # arrow head, tangent at the end point
        ta = math.radians(a1 + 90)
        nx, ny = math.cos(math.radians(a1)), math.sin(math.radians(a1))
        tx, ty = math.cos(ta), math.sin(ta)
        hp = [(x1 + tx * 7, y1 + ty * 7), (x1 + nx * 6.5 - tx * 1, y1 + ny * 6.5 - ty * 1),
              (x1 - nx * 6.5 - tx * 1, y1 - ny * 6.5 - ty * 1)]
        arrows.append(f'<polygon points="{pts(hp)}" fill="{GOLD_L}"/>')
    body.append("".join(arrows))
    body.append(text(ccx, 70, "RELOAD", fit("RELOAD", w - rx0 - 18, 14), WHITE, spacing=0.5))
    return svg(w, h, "".join(body), defs)


def compass_dial(w, h):
    c = w / 2
    defs = (shadow_filter("sh", 0, 2, 2.5, 0.5)
            + lin("rim", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + rad("face", [(0, "#1f6a9c"), (0.7, NAVY), (1, NAVY_D)], 0.5, 0.4, 0.7))
    R = c - 4
    body = ['<g filter="url(#sh)">', circle(c, c, R, "url(#rim)"), "</g>",
            circle(c, c, R - 6, "url(#face)"),
            circle(c, c, R - 6, "none", f' stroke="{GOLD_DD}" stroke-width="1.5"')]
    for a in range(0, 360, 15):
        ra = math.radians(a - 90)
        L = 9 if a % 90 == 0 else (6 if a % 45 == 0 else 4)
        r0, r1 = R - 8, R - 8 - L
        body.append(f'<path d="M{f(c + r0 * math.cos(ra))},{f(c + r0 * math.sin(ra))} '
                    f'L{f(c + r1 * math.cos(ra))},{f(c + r1 * math.sin(ra))}" stroke="{TEXT_SOFT}" '
                    f'stroke-width="{2 if a % 45 == 0 else 1.2}"/>')
    for a, lab in [(0, "N"), (90, "E"), (180, "S"), (270, "W")]:
        ra = math.radians(a - 90)
        rr = R - 29
        col = CORAL_L if lab == "N" else WHITE
        body.append(text(c + rr * math.cos(ra), c + rr * math.sin(ra) + 6, lab, 17, col, stroke=NAVY_DD, sw=3))
    return svg(w, h, "".join(body), defs)


def compass_needle(w, h):
    c = w / 2
    L = 46
    W = 9
    defs = (shadow_filter("sh", 1, 2, 1.5, 0.5)
            + lin("n", [(0, CORAL_L), (1, CORAL_D)], 0, 0, 1, 0)
            + lin("s", [(0, WHITE), (1, "#9fb3c2")], 0, 0, 1, 0))
    body = ['<g filter="url(#sh)">',
            f'<polygon points="{pts([(c, c - L), (c + W, c), (c - W, c)])}" fill="url(#n)" stroke="{CORAL_DD}" stroke-width="1"/>',
            f'<polygon points="{pts([(c, c + L), (c + W, c), (c - W, c)])}" fill="url(#s)" stroke="#40505c" stroke-width="1"/>',
            f'<path d="M{c},{c - L} L{c},{c + L}" stroke="#000" stroke-opacity="0.18" stroke-width="1"/>',
            circle(c, c, 7, GOLD, f' stroke="{GOLD_DD}" stroke-width="1.5"'), circle(c - 1.5, c - 1.5, 2.2, GOLD_L),
            "</g>"]
    return svg(w, h, "".join(body), defs)


def blood(w, h):
    rnd = random.Random(7)
    c = w / 2
    defs = rad("bl", [(0, "#e23a2f"), (0.6, "#b01414"), (1, "#6e0606")], 0.45, 0.4, 0.6)
    blob = []
    n = 22
    for i in range(n):
        a = 2 * math.pi * i / n
        rr = 24 + rnd.uniform(-4, 6) + (14 if i % 5 == 0 else 0)
        blob.append((c + rr * math.cos(a), c + rr * math.sin(a)))
    # Smooth closed curve through the points (Catmull-Rom to Bezier).
    dd = [f"M{f(blob[0][0])},{f(blob[0][1])}"]
    for i in range(n):
        p0, p1, p2, p3 = blob[i - 1], blob[i], blob[(i + 1) % n], blob[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        dd.append(f"C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} {f(p2[0])},{f(p2[1])}")
    body = [f'<path d="{" ".join(dd)} Z" fill="url(#bl)"/>']
    for i in range(16):
        a = rnd.uniform(0, 2 * math.pi)
        rr = rnd.uniform(36, 55)
        s = rnd.uniform(2, 6) * (1.0 - (rr - 36) / 40)
        body.append(circle(c + rr * math.cos(a), c + rr * math.sin(a), max(s, 1.5), "#b31616"))
    body.append(f'<ellipse cx="{f(c - 8)}" cy="{f(c - 9)}" rx="9" ry="5" fill="#ff8d7a" opacity="0.45" '
                f'transform="rotate(-30 {f(c - 8)} {f(c - 9)})"/>')
    return svg(w, h, "".join(body), defs)


def hit_zone(w, h):
    body = (rrect(1, 1, w - 2, h - 2, 6, CORAL, f' fill-opacity="0.25" stroke="{CORAL}" stroke-width="2"')
            + f'<path d="M{w / 2},10 V{h - 10} M10,{h / 2} H{w - 10}" stroke="{CORAL}" stroke-width="2"/>')
    return svg(w, h, body)


def aim_cursor(w, h):
    c = w / 2
    body = (circle(c, c, c - 4, "none", f' stroke="{WHITE}" stroke-width="3" stroke-opacity="0.8"')
            + f'<path d="M{c},4 V{c - 8} M{c},{c + 8} V{h - 4} M4,{c} H{c - 8} M{c + 8},{c} H{w - 4}" '
              f'stroke="{WHITE}" stroke-width="3" stroke-opacity="0.8"/>' + circle(c, c, 2.5, CORAL))
    return svg(w, h, body)


def stopwatch(w, h):
    cx, cy, R = w / 2, h / 2 + 5, 47
    defs = (shadow_filter("sh", 0, 2, 2.5, 0.5)
            + lin("rim", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + rad("face", [(0, WHITE), (0.8, "#e6f4fb"), (1, "#b9d3e2")], 0.45, 0.4, 0.6))
    body = ['<g filter="url(#sh)">',
            rrect(cx - 9, cy - R - 16, 18, 10, 3, "url(#rim)", f' stroke="{GOLD_DD}" stroke-width="1.2"'),
            rrect(cx - 4, cy - R - 8, 8, 8, 1, GOLD_D),
            f'<g transform="rotate(45 {f(cx)} {f(cy)})">' +
            rrect(cx - 5, cy - R - 9, 10, 8, 2, "url(#rim)", f' stroke="{GOLD_DD}" stroke-width="1"') + "</g>",
            circle(cx, cy, R, "url(#rim)"), "</g>",
            circle(cx, cy, R - 6, "url(#face)"),
            circle(cx, cy, R - 6, "none", f' stroke="{GOLD_DD}" stroke-width="1.5"')]
    for k in range(60):
        a = math.radians(k * 6 - 90)
        L = 7 if k % 5 == 0 else 3
        r0 = R - 9
        body.append(f'<path d="M{f(cx + r0 * math.cos(a))},{f(cy + r0 * math.sin(a))} '
                    f'L{f(cx + (r0 - L) * math.cos(a))},{f(cy + (r0 - L) * math.sin(a))}" stroke="{NAVY}" '
                    f'stroke-width="{2.2 if k % 5 == 0 else 1}"/>')
    # a coloured sector for the time that has run
    a0, a1 = math.radians(-90), math.radians(-90 + 110)
    rr = R - 19
    body.append(f'<path d="M{f(cx)},{f(cy)} L{f(cx + rr * math.cos(a0))},{f(cy + rr * math.sin(a0))} '
                f'A{rr},{rr} 0 0 1 {f(cx + rr * math.cos(a1))},{f(cy + rr * math.sin(a1))} Z" fill="{CORAL}" opacity="0.25"/>')
    body.append(f'<path d="M{f(cx)},{f(cy)} L{f(cx + (R - 14) * math.cos(a1))},{f(cy + (R - 14) * math.sin(a1))}" '
                f'stroke="{CORAL}" stroke-width="2.5" stroke-linecap="round"/>')
    body.append(f'<path d="M{f(cx)},{f(cy)} L{f(cx)},{f(cy - 24)}" stroke="{NAVY}" stroke-width="4" stroke-linecap="round"/>')
    body.append(circle(cx, cy, 4.5, NAVY) + circle(cx, cy, 1.8, GOLD))
    return svg(w, h, "".join(body), defs)


def badge(w, h, label, scheme):
    light, mid, dark, ink = SCHEMES[scheme]
    defs = (shadow_filter("sh", 0, 3, 3, 0.55)
            + lin("band", [(0, light), (0.5, mid), (1, dark)])
            + lin("tail", [(0, dark), (1, ink)])
            + lin("gloss", [(0, WHITE, 0.5), (1, WHITE, 0)]))
    top, bot = 12, h - 20
    inset = 46
    fold = 12
    body = ['<g filter="url(#sh)">',
            # ribbon tails behind the band
            f'<polygon points="{pts([(4, top + 16), (inset + 6, top + 16), (inset + 6, bot + 10), (4, bot + 10), (22, (top + bot) / 2 + 13)])}" fill="url(#tail)"/>',
            f'<polygon points="{pts([(w - 4, top + 16), (w - inset - 6, top + 16), (w - inset - 6, bot + 10), (w - 4, bot + 10), (w - 22, (top + bot) / 2 + 13)])}" fill="url(#tail)"/>',
            f'<polygon points="{pts([(inset - 6, bot), (inset + fold, bot), (inset + fold, bot + 10)])}" fill="{ink}"/>',
            f'<polygon points="{pts([(w - inset + 6, bot), (w - inset - fold, bot), (w - inset - fold, bot + 10)])}" fill="{ink}"/>',
            rrect(inset - 6, top, w - 2 * inset + 12, bot - top, 10, "url(#band)", f' stroke="{ink}" stroke-width="2.5"'),
            "</g>",
            rrect(inset + 2, top + 4, w - 2 * inset - 4, (bot - top) * 0.4, 8, "url(#gloss)"),
            rrect(inset - 2, top + 4, w - 2 * inset + 4, bot - top - 8, 7, "none",
                  f' stroke="{GOLD_L}" stroke-opacity="0.8" stroke-width="1.5" stroke-dasharray="6 4"')]
    size = fit(label, w - 2 * inset - 64, 42, 1.0)
    body.append(text(w / 2, (top + bot) / 2 + size * 0.36, label, size, WHITE, stroke=ink, sw=size * 0.17, spacing=1.0))
    for sx in (inset + 18, w - inset - 18):
        body.append(star_path(sx, (top + bot) / 2, 11, 4.6, GOLD_L, f' stroke="{GOLD_DD}" stroke-width="1.2"'))
    return svg(w, h, "".join(body), defs)


# ---------------------------------------------------------------- rifles
RIFLES = [
    dict(name="SCOUT", kind="BOLT-ACTION HUNTER", delay="1.2 s", rate=1,
         stock=("#d08a4a", "#8a4a1e", "#4a2308"), metal=("#5d6b78", "#262e36"), scope_len=150,
         mag=False, bipod=False, brake=False, supp=False, rail=False, thumbhole=False),
    dict(name="RANGER", kind="LONG-RANGE BOLT", delay="0.8 s", rate=2,
         stock=("#8a9a5a", "#55652e", "#2a3512"), metal=("#525c66", "#1e2329"), scope_len=170,
         mag=False, bipod=False, brake=True, supp=False, rail=False, thumbhole=True),
    dict(name="MARKSMAN", kind="SEMI-AUTO DMR", delay="0.6 s", rate=3,
         stock=("#7d8894", "#48525c", "#1c2127"), metal=("#7a8590", "#2a3036"), scope_len=150,
         mag=True, bipod=True, brake=False, supp=False, rail=True, thumbhole=False),
    dict(name="VIPER", kind="TACTICAL SNIPER", delay="0.3 s", rate=4,
         stock=("#d6bd8a", "#a0854f", "#5a4520"), metal=("#3b4148", "#101316"), scope_len=185,
         mag=True, bipod=True, brake=False, supp=True, rail=True, thumbhole=False),
]


def rifle_svg(r, uid):
    """A side view of rifle r, muzzle to the right, about 440 x 110 units, bore on y = 0."""
    sl, sm, sd = r["stock"]
    ml, md = r["metal"]
    defs = (lin(f"{uid}st", [(0, sl), (0.5, sm), (1, sd)])
            + lin(f"{uid}mt", [(0, ml), (0.5, md), (1, "#0b0d10")])
            + lin(f"{uid}sc", [(0, "#7b8794"), (0.35, "#2a323a"), (1, "#07090b")])
            + lin(f"{uid}gl", [(0, "#9ff0ff"), (1, "#1d6f9a")]))
    o = []
    line = ' stroke="#05080b" stroke-width="1.6" stroke-linejoin="round"'
    # Stock and fore-end.
    if r["rail"]:
        stock = ("M0,-14 L6,-14 L10,-22 L62,-20 L66,-10 L118,-6 L124,4 L150,4 L138,40 L124,42 L130,12 L112,10 "
                 "L60,14 L40,30 L6,30 L0,30 Z")
    elif r["thumbhole"]:
        stock = ("M0,-12 C20,-16 50,-18 74,-13 C92,-9 104,-6 118,-6 L300,-4 C310,-3 312,6 304,10 L190,12 "
                 "L160,14 C150,16 146,22 143,36 C141,42 132,44 124,40 L122,30 C110,32 96,36 80,34 "
                 "C60,32 30,34 0,36 Z M100,8 C96,20 112,24 118,16 C122,10 116,6 110,6 C104,6 101,6 100,8 Z")
    else:
        stock = ("M0,-12 C20,-15 50,-16 74,-12 C92,-8 104,-6 118,-6 L318,-4 C328,-3 330,6 322,10 L190,12 "
                 "L160,14 C150,16 146,24 141,36 C139,41 131,43 124,39 L126,26 C112,22 96,22 80,24 "
                 "C60,27 30,32 0,36 Z")
    o.append(f'<path d="{stock}" fill="url(#{uid}st)" fill-rule="evenodd"{line}/>')
    if not r["rail"]:
        o.append('<path d="M0,-8 C24,-11 52,-12 74,-8" fill="none" stroke="#fff" stroke-opacity="0.25" stroke-width="2"/>')
        o.append('<rect x="-2" y="-13" width="6" height="50" rx="2" fill="#111417"/>')  # butt pad
    else:
        # a skeleton stock: cheek rest and butt
        o.append('<rect x="-2" y="-15" width="7" height="47" rx="2" fill="#111417"/>')
        o.append(f'<rect x="14" y="-26" width="44" height="6" rx="2" fill="url(#{uid}mt)"{line}/>')
        o.append('<rect x="26" y="-22" width="4" height="6" fill="#111417"/><rect x="44" y="-22" width="4" height="6" fill="#111417"/>')
    # Receiver.
    o.append(f'<rect x="112" y="-14" width="92" height="16" rx="3" fill="url(#{uid}mt)"{line}/>')
    # Barrel.
    end = 440 if not (r["supp"] or r["brake"]) else 404
    o.append(f'<path d="M200,-12 L{end},-9.5 L{end},-3.5 L200,-1 Z" fill="url(#{uid}mt)"{line}/>')
    if r["rail"]:
        # handguard with slots instead of a wooden fore-end
        o.append(f'<rect x="204" y="-16" width="120" height="24" rx="3" fill="url(#{uid}st)"{line}/>')
        for k in range(6):
            o.append(f'<rect x="{214 + k * 18}" y="-9" width="11" height="9" rx="2" fill="#06080a" opacity="0.8"/>')
    if r["brake"]:
        o.append(f'<rect x="402" y="-13" width="36" height="13" rx="2" fill="url(#{uid}mt)"{line}/>')
        for k in range(3):
            o.append(f'<rect x="{408 + k * 10}" y="-10" width="5" height="7" fill="#05080b"/>')
    if r["supp"]:
        o.append(f'<rect x="384" y="-17" width="58" height="21" rx="5" fill="url(#{uid}sc)"{line}/>')
        for k in range(4):
            o.append(f'<path d="M{394 + k * 12},-16 v19" stroke="#000" stroke-opacity="0.35" stroke-width="1.2"/>')
    # Trigger guard and trigger.
    o.append('<path d="M150,2 C150,20 172,22 178,2" fill="none" stroke="#0c0f12" stroke-width="3.5"/>')
    o.append('<path d="M162,2 C163,8 161,12 158,15" fill="none" stroke="#0c0f12" stroke-width="3"/>')
    if r["mag"]:
        o.append(f'<path d="M180,0 L204,0 L208,34 L186,36 Z" fill="url(#{uid}mt)"{line}/>')
    # Bolt handle.
    if not r["mag"]:
        o.append('<path d="M190,-6 L182,12" stroke="#1a1f24" stroke-width="4" stroke-linecap="round"/>')
        o.append(circle(181, 14, 5.5, f"url(#{uid}mt)", ' stroke="#05080b" stroke-width="1.4"'))
    else:
        o.append('<rect x="126" y="-9" width="18" height="5" rx="1.5" fill="#0b0d10"/>')
    # Scope.
    L = r["scope_len"]
    x0 = 120
    y = -33
    tube = 7
    o.append(f'<rect x="{x0 + 36}" y="{y + 6}" width="12" height="{-y - 18}" rx="2" fill="#16191c"/>')
    o.append(f'<rect x="{x0 + L - 52}" y="{y + 6}" width="12" height="{-y - 18}" rx="2" fill="#16191c"/>')
    o.append(f'<path d="M{x0},{y - 11} L{x0 + 26},{y - tube} L{x0 + L - 44},{y - tube} L{x0 + L - 12},{y - 13} '
             f'L{x0 + L},{y - 13} L{x0 + L},{y + 13} L{x0 + L - 12},{y + 13} L{x0 + L - 44},{y + tube} '
             f'L{x0 + 26},{y + tube} L{x0},{y + 11} Z" fill="url(#{uid}sc)"{line}/>')
    o.append(f'<rect x="{x0 + L * 0.42}" y="{y - tube - 9}" width="16" height="10" rx="2" fill="url(#{uid}sc)"{line}/>')
    o.append(f'<rect x="{x0 + L * 0.42 + 2}" y="{y + tube - 1}" width="12" height="7" rx="2" fill="url(#{uid}sc)"{line}/>')
    o.append(f'<path d="M{x0 + 8},{y - 5} L{x0 + L - 14},{y - 5}" stroke="#fff" stroke-opacity="0.3" stroke-width="2"/>')
    o.append(f'<ellipse cx="{x0 + L - 1}" cy="{y}" rx="3" ry="11" fill="url(#{uid}gl)"/>')
    if r["bipod"]:
        o.append('<path d="M300,8 L318,44 M306,8 L334,42" stroke="#15191d" stroke-width="4" stroke-linecap="round"/>')
        o.append('<rect x="294" y="4" width="18" height="8" rx="2" fill="#15191d"/>')
    # Sling swivels.
    o.append(circle(58, 31, 3, "none", ' stroke="#15191d" stroke-width="2"'))
    return defs, "".join(o)


def shop_card(w, h, idx):
    r = RIFLES[idx]
    defs = (shadow_filter("sh", 0, 4, 4, 0.6)
            + lin("card", [(0, "#15527f"), (0.55, NAVY), (1, NAVY_D)])
            + lin("edge", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + lin("panel", [(0, "#041726", 0.85), (1, "#052038", 0.7)])
            + lin("pill", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + lin("shine", [(0, WHITE, 0.14), (1, WHITE, 0)], 0, 0, 1, 1))
    body = ['<g filter="url(#sh)">', rrect(4, 4, w - 8, h - 12, 22, "url(#edge)"), "</g>",
            rrect(7.5, 7.5, w - 15, h - 19, 18.5, "url(#card)"),
            f'<path d="M26,7.5 H{w * 0.45} L{w * 0.3},{h - 11.5} H7.5 V26 Z" fill="url(#shine)"/>']
    # Gun number and name.
    body.append(circle(40, 42, 19, GOLD, f' stroke="{GOLD_DD}" stroke-width="2"'))
    body.append(text(40, 50, str(idx + 1), 22, NAVY_D))
    name_size = fit(r["name"], 300, 34, 2)
    body.append(text(70, 53, r["name"], name_size, WHITE, "start", stroke=NAVY_DD, sw=5, spacing=2))
    body.append(text(72, 74, r["kind"], 13, TEXT_SOFT, "start", spacing=1.5, opacity=0.85))
    rd, rb = rifle_svg(r, "r")
    defs += rd + rad("spot", [(0, "#8fd8ff", 0.32), (1, "#8fd8ff", 0)], 0.5, 0.5, 0.5)
    # a soft light behind the rifle so dark finishes stand out from the card
    body.append('<ellipse cx="250" cy="152" rx="250" ry="62" fill="url(#spot)"/>')
    body.append(f'<g transform="translate(28 150) scale(1.0)">{rb}</g>')
    # Right-hand panel: fire delay, rate of fire, call to action.
    px = 488
    pw = w - px - 20
    body.append(rrect(px, 20, pw, h - 44, 14, "url(#panel)", f' stroke="{WHITE}" stroke-opacity="0.15" stroke-width="1"'))
    cx = px + pw / 2
    body.append(text(cx, 44, "FIRE DELAY", 14, GOLD_L, spacing=2))
    body.append(text(cx, 88, r["delay"], 40, WHITE, stroke=NAVY_DD, sw=4))
    body.append(text(cx, 112, "RATE OF FIRE", 11, TEXT_SOFT, spacing=1.5, opacity=0.85))
    for k in range(4):
        on = k < r["rate"]
        body.append(rrect(cx - 58 + k * 30, 119, 26, 9, 4.5, GOLD if on else "#ffffff",
                          "" if on else ' fill-opacity="0.15"'))
    body.append(rrect(px + 14, 142, pw - 28, 34, 17, "url(#pill)", f' stroke="{GOLD_DD}" stroke-width="1.5"'))
    body.append(text(cx - 8, 165, "HUNT", 18, NAVY_D, spacing=2))
    body.append(icon_path("play", cx + 36, 159, 13, NAVY_D))
    return svg(w, h, "".join(body), defs)


# ---------------------------------------------------------------- title and menu pieces
def title(w, h):
    defs = (shadow_filter("sh", 0, 5, 4, 0.6)
            + lin("gold", [(0, "#fff7c2"), (0.45, GOLD), (1, "#e06d00")])
            + lin("rib", [(0, NAVY_L), (1, NAVY_D)]))
    word = "PELAGOR"
    size = 118.0
    sp = 2.0
    size = fit(word, w - 40, size, sp)
    # Set the letters one by one so that the O can become a scope reticle.
    widths = [text_width(ch, size) for ch in word]
    total = sum(widths) + sp * (len(word) - 1)
    x = (w - total) / 2
    base = 122
    letters = []
    o_center = None
    for ch, cw in zip(word, widths):
        if ch == "O":
            o_center = (x + cw / 2, base - size * 0.365, cw)
        else:
            letters.append(text(x, base, ch, size, "url(#gold)", "start", stroke=NAVY_DD, sw=size * 0.11))
        x += cw + sp
    ox, oy, ow = o_center
    ro = ow * 0.39
    ret = [circle(ox, oy, ro, "none", f' stroke="{NAVY_DD}" stroke-width="{f(size * 0.25)}"'),
           circle(ox, oy, ro, "none", f' stroke="url(#gold)" stroke-width="{f(size * 0.14)}"')]
    for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1)]:
        ret.append(f'<path d="M{f(ox + dx * ro * 0.35)},{f(oy + dy * ro * 0.35)} L{f(ox + dx * ro * 1.35)},{f(oy + dy * ro * 1.35)}" '
                   f'stroke="{NAVY_DD}" stroke-width="{f(size * 0.09)}" stroke-linecap="round"/>')
        ret.append(f'<path d="M{f(ox + dx * ro * 0.38)},{f(oy + dy * ro * 0.38)} L{f(ox + dx * ro * 1.3)},{f(oy + dy * ro * 1.3)}" '
                   f'stroke="{CORAL}" stroke-width="{f(size * 0.035)}" stroke-linecap="round"/>')
    ret.append(circle(ox, oy, size * 0.05, CORAL, f' stroke="{NAVY_DD}" stroke-width="2"'))
    body = [f'<g filter="url(#sh)">{"".join(letters)}{"".join(ret)}</g>']
    # Subtitle ribbon.
    sub = "SHARK SNIPER"
    ss = 24
    sw_ = text_width(sub, ss, 6) + 60
    rx0 = (w - sw_) / 2
    body.append(f'<g filter="url(#sh)">'
                f'<polygon points="{pts([(rx0 - 24, 160), (rx0 + 10, 160), (rx0 + 10, 200), (rx0 - 24, 200), (rx0 - 12, 180)])}" fill="{CORAL_D}"/>'
                f'<polygon points="{pts([(rx0 + sw_ + 24, 160), (rx0 + sw_ - 10, 160), (rx0 + sw_ - 10, 200), (rx0 + sw_ + 24, 200), (rx0 + sw_ + 12, 180)])}" fill="{CORAL_D}"/>'
                + rrect(rx0, 154, sw_, 40, 8, CORAL, f' stroke="{CORAL_DD}" stroke-width="2.5"') + "</g>")
    body.append(text(w / 2, 183, sub, ss, WHITE, stroke=CORAL_DD, sw=3.5, spacing=6))
    return svg(w, h, "".join(body), defs)


def splash_shark(w, h):
    """The title screen's shark, breaking the surface nose first and rising to the left."""
    rnd = random.Random(3)
    defs = (shadow_filter("sh", 0, 4, 4, 0.4)
            + rad("wv", [(0, SEA_L, 0.95), (0.7, SEA_L, 0.85), (1, SEA_L, 0)], 0.5, 0.35, 0.55)
            + rad("foam", [(0, FOAM, 0.95), (0.75, FOAM, 0.75), (1, FOAM, 0)], 0.5, 0.5, 0.5))
    bend = Bend(0.9, 3.0)
    scale = 3.2
    sd, sb = shark_group(KIND_1, "k", bend, scale, 0, 0, mouth_open=True)
    defs += sd
    body = [f'<g filter="url(#sh)" transform="translate(178 112) rotate(24) translate({f(-51 * scale)} 0)">{sb}</g>']
    # The water the tail is leaving: a swell with white water thrown up around the tail.
    body.append('<ellipse cx="300" cy="228" rx="84" ry="26" fill="url(#wv)"/>')
    body.append('<ellipse cx="302" cy="212" rx="58" ry="14" fill="url(#foam)"/>')
    drops = []
    for i in range(11):
        t = (i + 0.5) / 11
        x = 246 + t * 112 + rnd.uniform(-4, 4)
        hgt = 10 + 34 * math.sin(math.pi * t) * rnd.uniform(0.6, 1.0)
        wd = rnd.uniform(5, 9)
        lean = (t - 0.5) * 16
        drops.append(f'<path d="M{f(x - wd)},214 C{f(x - wd)},{f(214 - hgt * 0.6)} {f(x + lean - 2)},{f(214 - hgt)} {f(x + lean)},{f(214 - hgt)} '
                     f'C{f(x + lean + 2)},{f(214 - hgt)} {f(x + wd)},{f(214 - hgt * 0.6)} {f(x + wd)},214 Z" '
                     f'fill="{FOAM}" opacity="{f(rnd.uniform(0.75, 0.95))}"/>')
    body.append("".join(drops))
    spray = []
    for _ in range(34):
        a = rnd.uniform(math.radians(190), math.radians(350))
        rr = rnd.uniform(30, 80)
        x, y = 302 + rr * math.cos(a) * 1.2, 206 + rr * math.sin(a)
        spray.append(circle(x, y, rnd.uniform(1.6, 4.4), FOAM, f' opacity="{f(rnd.uniform(0.6, 0.95))}"'))
    body.append("".join(spray))
    body.append(f'<path d="M222,226 C252,216 284,230 318,220 C338,215 356,220 372,226" fill="none" stroke="{FOAM}" '
                f'stroke-width="4" stroke-linecap="round" opacity="0.85"/>')
    body.append(f'<path d="M246,242 C276,236 312,244 350,238" fill="none" stroke="{FOAM}" stroke-opacity="0.55" '
                f'stroke-width="3" stroke-linecap="round"/>')
    return svg(w, h, "".join(body), defs)


def result_shark(w, h):
    """The result screen's shark with the plate the hunted count is written on: the game
    centres its label at (226, 60) of this picture."""
    defs = shadow_filter("sh", 0, 4, 4, 0.5)
    bend = Bend(2.2, 3.5)
    scale = 2.05
    sd, sb = shark_group(KIND_1, "k", bend, scale, 0, 0)
    defs += sd + lin("plate", [(0, "#15527f", 0.96), (1, NAVY_D, 0.96)]) + lin("edge", [(0, GOLD_L), (1, GOLD_D)])
    body = [f'<g filter="url(#sh)" transform="translate(6 132) rotate(-3)">{sb}</g>']
    px, py, pw, ph = 160, 18, 132, 88
    body.append('<g filter="url(#sh)">' + rrect(px, py, pw, ph, 16, "url(#edge)") + "</g>")
    body.append(rrect(px + 3, py + 3, pw - 6, ph - 6, 13, "url(#plate)"))
    body.append(text(px + pw / 2, py + 79, "HUNTED", 12, GOLD_L, spacing=2))
    return svg(w, h, "".join(body), defs)


# ---------------------------------------------------------------- backgrounds
def wave_path(x0, x1, y, amp, length, phase=0.0, step=None):
    """An open sine polyline across [x0, x1]."""
    step = step or max(length / 12.0, 4)
    ptsl = []
    x = x0
    while x <= x1 + step:
        ptsl.append((x, y + amp * math.sin(2 * math.pi * x / length + phase)))
        x += step
    return "M" + " L".join(f"{f(px)},{f(py)}" for px, py in ptsl)


def sea_band(w, y_top, y_bot, rnd, light=WHITE, rows=26, dense=1.0):
    """Perspective ripples: thin light strokes, short and close near the top (far away),
    longer and wider apart near the bottom."""
    out = []
    for i in range(rows):
        t = i / (rows - 1)
        y_row = y_top + (y_bot - y_top) * (t ** 1.6)
        gap = (y_bot - y_top) * (((i + 1) / (rows - 1)) ** 1.6 - t ** 1.6)
        scale = 0.25 + 1.4 * t
        n = int((8 + 10 * (1 - t)) * dense)
        for j in range(n):
            y = y_row + rnd.uniform(-0.5, 0.5) * gap
            cx = rnd.uniform(-40, w + 40)
            L = rnd.uniform(40, 120) * scale
            amp = 1.5 + 2.5 * scale
            sw = 0.8 + 2.2 * t
            op = rnd.uniform(0.12, 0.32)
            out.append(f'<path d="M{f(cx - L / 2)},{f(y)} q{f(L / 4)},{f(-amp * 2)} {f(L / 2)},0 t{f(L / 2)},0" fill="none" '
                       f'stroke="{light}" stroke-opacity="{f(op)}" stroke-width="{f(sw)}" stroke-linecap="round"/>')
    return "".join(out)


def glitter(cx, cy, spread_x, spread_y, n, rnd, size=1.0):
    out = []
    for _ in range(n):
        x = cx + rnd.gauss(0, spread_x)
        y = cy + abs(rnd.gauss(0, spread_y))
        s = rnd.uniform(1.5, 4.5) * size
        out.append(f'<ellipse cx="{f(x)}" cy="{f(y)}" rx="{f(s * 2.2)}" ry="{f(s * 0.45)}" fill="{WHITE}" '
                   f'opacity="{f(rnd.uniform(0.5, 0.95))}"/>')
    return "".join(out)


def cloud(cx, cy, s, op=0.9):
    parts = [(0, 0, 1.0), (-0.9, 0.25, 0.7), (0.95, 0.2, 0.75), (-0.35, -0.4, 0.72), (0.45, -0.35, 0.6), (1.7, 0.35, 0.45),
             (-1.6, 0.4, 0.45)]
    out = [f'<ellipse cx="{f(cx + dx * s)}" cy="{f(cy + dy * s)}" rx="{f(r * s)}" ry="{f(r * s * 0.75)}" fill="{WHITE}"/>'
           for dx, dy, r in parts]
    return (f'<g opacity="{f(op)}">' + "".join(out)
            + f'<ellipse cx="{f(cx)}" cy="{f(cy + s * 0.55)}" rx="{f(s * 2.1)}" ry="{f(s * 0.22)}" fill="#cfeaf7"/></g>')


def island(x, y, s):
    """A small island with two palms, sitting on the horizon at (x, y)."""
    out = [f'<path d="M{f(x - 110 * s)},{f(y)} C{f(x - 70 * s)},{f(y - 26 * s)} {f(x - 20 * s)},{f(y - 34 * s)} {f(x + 20 * s)},{f(y - 30 * s)} '
           f'C{f(x + 60 * s)},{f(y - 26 * s)} {f(x + 90 * s)},{f(y - 14 * s)} {f(x + 120 * s)},{f(y)} Z" fill="#2e8a5a"/>',
           f'<path d="M{f(x - 80 * s)},{f(y)} C{f(x - 40 * s)},{f(y - 16 * s)} {f(x + 40 * s)},{f(y - 18 * s)} {f(x + 95 * s)},{f(y)} Z" fill="#1f6e46"/>',
           f'<path d="M{f(x - 112 * s)},{f(y)} C{f(x - 60 * s)},{f(y - 8 * s)} {f(x + 70 * s)},{f(y - 8 * s)} {f(x + 122 * s)},{f(y)} Z" fill="#f3dca0"/>']
    for px, ph, lean in [(-14, 70, -0.18), (22, 56, 0.22)]:
        bx, by = x + px * s, y - 24 * s
        tx, ty = bx + lean * ph * s, by - ph * s
        out.append(f'<path d="M{f(bx - 2.5 * s)},{f(by)} Q{f(bx + lean * ph * 0.3 * s)},{f(by - ph * 0.5 * s)} {f(tx)},{f(ty)} '
                   f'L{f(tx + 2 * s)},{f(ty + 1 * s)} Q{f(bx + lean * ph * 0.3 * s + 4 * s)},{f(by - ph * 0.5 * s)} {f(bx + 2.5 * s)},{f(by)} Z" fill="#7a5530"/>')
        for ang in [-160, -125, -60, -20, 20, 160]:
            a = math.radians(ang)
            ex, ey = tx + 30 * s * math.cos(a), ty + 30 * s * math.sin(a) * 0.6 + 10 * s
            mx, my = tx + 16 * s * math.cos(a), ty + 16 * s * math.sin(a) * 0.6 - 6 * s
            out.append(f'<path d="M{f(tx)},{f(ty)} Q{f(mx)},{f(my)} {f(ex)},{f(ey)}" fill="none" stroke="#1d7a3e" '
                       f'stroke-width="{f(6 * s)}" stroke-linecap="round"/>')
    return "".join(out)


def splash_bg(w, h):
    rnd = random.Random(11)
    hz = round(h * 0.40)
    sunx, suny = w * 0.70, h * 0.17
    defs = (lin("sky", [(0, SKY_T), (0.6, SKY_M), (1, SKY_H)], 0, 0, 0, hz, units="userSpaceOnUse")
            + lin("sea", [(0, SEA_D), (0.12, SEA), (0.55, SEA_L), (1, LAGOON)], 0, hz, 0, h, units="userSpaceOnUse")
            + rad("sun", [(0, WHITE), (0.08, SUN), (0.22, "#fff2b0", 0.6), (1, "#fff2b0", 0)], sunx, suny, w * 0.33,
                  units="userSpaceOnUse")
            + lin("path", [(0, WHITE, 0.55), (1, WHITE, 0)], 0, hz, 0, h, units="userSpaceOnUse")
            + blur_filter("soft", 6)
            + lin("haze", [(0, WHITE, 0.55), (1, WHITE, 0)], 0, hz - 6, 0, hz + 40, units="userSpaceOnUse"))
    body = [f'<rect width="{w}" height="{hz + 2}" fill="url(#sky)"/>',
            f'<rect width="{w}" height="{h}" fill="url(#sun)"/>',
            cloud(w * 0.12, h * 0.09, 34, 0.75), cloud(w * 0.43, h * 0.05, 24, 0.6), cloud(w * 0.88, h * 0.27, 28, 0.85),
            cloud(w * 0.30, h * 0.30, 20, 0.7),
            island(w * 0.16, hz, 0.55 * w / 1024),
            f'<rect y="{hz}" width="{w}" height="{h - hz}" fill="url(#sea)"/>',
            f'<rect y="{hz - 6}" width="{w}" height="46" fill="url(#haze)"/>',
            # the sun's path on the water
            f'<path d="M{f(sunx - 30)},{hz} L{f(sunx + 30)},{hz} L{f(sunx + 220)},{h} L{f(sunx - 220)},{h} Z" fill="url(#path)" '
            f'filter="url(#soft)" opacity="0.55"/>',
            sea_band(w, hz + 4, h + 10, rnd, rows=24),
            glitter(sunx, hz + 6, 60, 110, 70, rnd),
            f'<path d="M0,{hz} H{w}" stroke="{WHITE}" stroke-opacity="0.5" stroke-width="1.5"/>']
    # Foreground swell along the bottom.
    for k, (yy, col, op) in enumerate([(h - 70, SEA_L, 0.55), (h - 40, LAGOON, 0.7)]):
        d = wave_path(-20, w + 20, yy, 8, 170, k * 1.7)
        body.append(f'<path d="{d} L{w + 20},{h} L-20,{h} Z" fill="{col}" opacity="{op}"/>')
        body.append(f'<path d="{d}" fill="none" stroke="{FOAM}" stroke-opacity="0.7" stroke-width="3"/>')
    return svg(w, h, "".join(body), defs)


def play_sea(w, h):
    rnd = random.Random(5)
    defs = (lin("sea", [(0, "#0d78b3"), (0.35, SEA), (0.75, "#25b2d4"), (1, "#3dcad8")])
            + blur_filter("soft", 30) + blur_filter("soft2", 10))
    body = [f'<rect width="{w}" height="{h}" fill="url(#sea)"/>']
    # Broad patches of deeper and shallower water so the sea is not a flat gradient.
    patches = []
    for _ in range(14):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        rx, ry = rnd.uniform(80, 220), rnd.uniform(30, 80)
        col = rnd.choice([SEA_D, SEA_DD, LAGOON, "#46d2dc"])
        patches.append(f'<ellipse cx="{f(x)}" cy="{f(y)}" rx="{f(rx)}" ry="{f(ry)}" fill="{col}" opacity="{f(rnd.uniform(0.18, 0.35))}"/>')
    body.append(f'<g filter="url(#soft)">{"".join(patches)}</g>')
    # Long swell lines.
    for i in range(9):
        y = 40 + i * 88 + rnd.uniform(-10, 10)
        d = wave_path(-30, w + 30, y, 5 + i * 0.6, 260 + i * 20, rnd.uniform(0, 6))
        body.append(f'<path d="{d}" fill="none" stroke="{SEA_DD}" stroke-opacity="0.18" stroke-width="{f(10 + i)}" '
                    f'filter="url(#soft2)"/>')
    body.append(sea_band(w, 6, h + 8, rnd, rows=30, dense=1.1))
    body.append(glitter(w * 0.75, 10, 180, 160, 60, rnd, 0.9))
    # Caustic sparkles everywhere, faint.
    sp = []
    for _ in range(90):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        s = rnd.uniform(1, 2.4)
        sp.append(f'<path d="M{f(x - s * 2)},{f(y)} L{f(x)},{f(y - s)} L{f(x + s * 2)},{f(y)} L{f(x)},{f(y + s)} Z" fill="{WHITE}" '
                  f'opacity="{f(rnd.uniform(0.25, 0.6))}"/>')
    body.append("".join(sp))
    return svg(w, h, "".join(body), defs)


def play_foreground(w, h):
    rnd = random.Random(9)
    defs = (lin("w1", [(0, SEA_L, 0.92), (1, SEA, 0.95)])
            + lin("w2", [(0, LAGOON, 0.95), (1, SEA_L, 0.98)]))
    body = []
    layers = [(h - 62, "url(#w1)", 9, 150, 0.4), (h - 36, "url(#w2)", 8, 120, 2.1)]
    for yy, fill, amp, L, ph in layers:
        # Wave crests: rounded humps with foam caps.
        pts_ = []
        x = -40.0
        while x < w + 60:
            hump = L * rnd.uniform(0.8, 1.2)
            pts_.append((x, hump, rnd.uniform(0.7, 1.3)))
            x += hump
        d = [f"M-40,{h + 2}", f"L-40,{f(yy)}"]
        caps = []
        for x0, hw, a in pts_:
            top = yy - amp * 2.2 * a
            d.append(f"C{f(x0 + hw * 0.25)},{f(top)} {f(x0 + hw * 0.55)},{f(top)} {f(x0 + hw * 0.8)},{f(yy - amp * 0.8 * a)}")
            d.append(f"Q{f(x0 + hw * 0.9)},{f(yy + amp * 0.4)} {f(x0 + hw)},{f(yy)}")
            caps.append(f'<path d="M{f(x0 + hw * 0.08)},{f(yy - amp * 0.6 * a)} C{f(x0 + hw * 0.3)},{f(top - 1)} '
                        f'{f(x0 + hw * 0.55)},{f(top - 1)} {f(x0 + hw * 0.78)},{f(yy - amp * 0.9 * a)}" fill="none" '
                        f'stroke="{FOAM}" stroke-width="{f(3.5 + a)}" stroke-linecap="round" opacity="0.95"/>')
            # curl of foam spilling down the front of the crest
            caps.append(f'<path d="M{f(x0 + hw * 0.78)},{f(yy - amp * 0.9 * a)} q{f(hw * 0.05)},{f(amp * 0.8)} {f(hw * 0.12)},{f(amp * 1.2)}" '
                        f'fill="none" stroke="{FOAM}" stroke-width="2.5" stroke-linecap="round" opacity="0.75"/>')
        d.append(f"L{w + 60},{h + 2} Z")
        body.append(f'<path d="{" ".join(d)}" fill="{fill}"/>')
        body.append("".join(caps))
        # foam flecks on the wave faces
        for _ in range(40):
            fx, fy = rnd.uniform(0, w), rnd.uniform(yy + 4, h)
            body.append(f'<ellipse cx="{f(fx)}" cy="{f(fy)}" rx="{f(rnd.uniform(3, 9))}" ry="{f(rnd.uniform(1, 2.2))}" '
                        f'fill="{FOAM}" opacity="{f(rnd.uniform(0.35, 0.75))}"/>')
    return svg(w, h, "".join(body), defs)


def shop_bg(w, h):
    defs = (lin("bg", [(0, "#0f4a73"), (0.5, NAVY), (1, NAVY_DD)])
            + rad("glow", [(0, "#2a8fc8", 0.55), (1, "#2a8fc8", 0)], 0.5, 0.45, 0.6)
            + lin("bar", [(0, "#0a2c47", 0.0), (0.2, "#0a2c47", 0.9), (0.8, "#0a2c47", 0.9), (1, "#0a2c47", 0)], 0, 0, 1, 0)
            + shadow_filter("sh", 0, 3, 3, 0.6))
    body = [f'<rect width="{w}" height="{h}" fill="url(#bg)"/>', f'<rect width="{w}" height="{h}" fill="url(#glow)"/>']
    # faint diagonal hatching
    hatch = []
    for k in range(-h, w, 28):
        hatch.append(f'M{k},{h} L{k + h},0')
    body.append(f'<path d="{" ".join(hatch)}" stroke="{WHITE}" stroke-opacity="0.035" stroke-width="10"/>')
    # a large reticle watermark
    cx, cy = w / 2, h * 0.58
    body.append(circle(cx, cy, 300, "none", f' stroke="{WHITE}" stroke-opacity="0.06" stroke-width="18"'))
    body.append(circle(cx, cy, 200, "none", f' stroke="{WHITE}" stroke-opacity="0.05" stroke-width="4"'))
    body.append(f'<path d="M{cx - 360},{cy} H{cx + 360} M{cx},{cy - 360} V{cy + 360}" stroke="{WHITE}" stroke-opacity="0.05" stroke-width="4"/>')
    # title bar
    body.append(f'<rect x="0" y="30" width="{w}" height="78" fill="url(#bar)"/>')
    body.append(f'<path d="M{w * 0.2},30 H{w * 0.8} M{w * 0.2},108 H{w * 0.8}" stroke="{GOLD}" stroke-opacity="0.55" stroke-width="2"/>')
    t = "CHOOSE YOUR RIFLE"
    body.append('<g filter="url(#sh)">' + text(w / 2, 84, t, fit(t, w * 0.52, 40, 2), GOLD_L, stroke=NAVY_DD, sw=5, spacing=2) + "</g>")
    body.append(text(w / 2, 146, "TAP A RIFLE TO START THE HUNT", 20, WHITE, spacing=1.5, opacity=0.92))
    body.append(text(w / 2, 172, "drag up or down beside the rifles to see them all", 15, TEXT_SOFT, opacity=0.7))
    # scroll hints in both margins
    for x in (w * 0.08, w * 0.92):
        for dy, up in ((-44, True), (44, False)):
            y = h * 0.55 + dy
            s = 16
            p = [(x - s, y + s * 0.5), (x, y - s * 0.5), (x + s, y + s * 0.5)] if up else \
                [(x - s, y - s * 0.5), (x, y + s * 0.5), (x + s, y - s * 0.5)]
            body.append(f'<polyline points="{pts(p)}" fill="none" stroke="{GOLD_L}" stroke-opacity="0.75" stroke-width="6" '
                        f'stroke-linecap="round" stroke-linejoin="round"/>')
        body.append(f'<path d="M{x},{h * 0.55 - 20} V{h * 0.55 + 20}" stroke="{GOLD_L}" stroke-opacity="0.4" stroke-width="3" '
                    f'stroke-dasharray="3 5" stroke-linecap="round"/>')
    return svg(w, h, "".join(body), defs)


def result_bg(w, h):
    rnd = random.Random(21)
    defs = (lin("deep", [(0, "#1a9bd0"), (0.35, SEA_D), (0.75, SEA_DD), (1, "#03243d")])
            + lin("ray", [(0, WHITE, 0.35), (1, WHITE, 0)])
            + blur_filter("soft", 12) + blur_filter("soft3", 3))
    body = [f'<rect width="{w}" height="{h}" fill="url(#deep)"/>']
    # rays of sunlight from the surface
    rays = []
    for i in range(9):
        x = w * (0.05 + 0.11 * i) + rnd.uniform(-30, 30)
        top_w = rnd.uniform(30, 70)
        lean = rnd.uniform(60, 160)
        rays.append(f'<path d="M{f(x)},0 L{f(x + top_w)},0 L{f(x + top_w * 2.4 + lean)},{f(h * 0.9)} L{f(x + lean)},{f(h * 0.9)} Z" '
                    f'fill="url(#ray)" opacity="{f(rnd.uniform(0.35, 0.8))}"/>')
    body.append(f'<g filter="url(#soft)">{"".join(rays)}</g>')
    # surface shimmer at the very top
    body.append(f'<path d="{wave_path(-20, w + 20, 14, 6, 90)} L{w + 20},0 L-20,0 Z" fill="{LAGOON}" opacity="0.45"/>')
    body.append(f'<path d="{wave_path(-20, w + 20, 14, 6, 90)}" fill="none" stroke="{WHITE}" stroke-opacity="0.5" stroke-width="2.5"/>')
    # distant shark silhouettes
    for (sx, sy, sc, mir) in [(w * 0.04, h * 0.36, 1.7, True), (w * 0.76, h * 0.5, 1.2, False)]:
        sil = shark_silhouette(KIND_1, Bend(1.0, 3), sc, sx, sy, mir, NAVY_DD)
        body.append(f'<g opacity="0.35" filter="url(#soft3)">{sil}</g>')
    # bubbles
    bub = []
    for _ in range(38):
        x, y = rnd.uniform(0, w), rnd.uniform(h * 0.15, h * 0.95)
        r = rnd.uniform(2, 9)
        bub.append(circle(x, y, r, WHITE, f' fill-opacity="0.08" stroke="{WHITE}" stroke-opacity="0.4" stroke-width="1.2"')
                   + circle(x - r * 0.35, y - r * 0.35, r * 0.25, WHITE, ' opacity="0.55"'))
    body.append("".join(bub))
    # the sea floor: sand, rocks, coral and weed in deep blue silhouettes
    sand = wave_path(-20, w + 20, h - 44, 10, 300, 0.5)
    body.append(f'<path d="{sand} L{w + 20},{h} L-20,{h} Z" fill="#0a3a5c"/>')
    rocks = []
    for (x, s) in [(w * 0.04, 1.3), (w * 0.2, 0.8), (w * 0.83, 1.4), (w * 0.97, 0.9), (w * 0.6, 0.6)]:
        rocks.append(f'<path d="M{f(x - 70 * s)},{h} C{f(x - 60 * s)},{f(h - 70 * s)} {f(x - 10 * s)},{f(h - 96 * s)} {f(x + 30 * s)},{f(h - 80 * s)} '
                     f'C{f(x + 70 * s)},{f(h - 66 * s)} {f(x + 84 * s)},{f(h - 30 * s)} {f(x + 90 * s)},{h} Z" fill="#062a45"/>')
    for (x, s, col) in [(w * 0.12, 1.0, "#0b4a5e"), (w * 0.9, 1.2, "#0b4a5e"), (w * 0.7, 0.8, "#0d5668")]:
        for k in range(5):
            a = math.radians(-90 + (k - 2) * 18)
            L = 90 * s * (1 - abs(k - 2) * 0.15)
            ex, ey = x + L * math.cos(a), h - 40 + L * math.sin(a)
            rocks.append(f'<path d="M{f(x)},{h - 30} Q{f(x + (ex - x) * 0.3 + 18 * math.sin(k))},{f(h - 40 + (ey - h + 40) * 0.6)} {f(ex)},{f(ey)}" '
                         f'fill="none" stroke="{col}" stroke-width="{f(9 * s)}" stroke-linecap="round"/>')
    body.append("".join(rocks))
    return svg(w, h, "".join(body), defs)


# ---------------------------------------------------------------- the table of pictures
PICTURES = {
    "BG_Splash_1_1-ipad": splash_bg,
    "i_BG_Splash_1_1-hd": splash_bg,
    "Tittle_1_1-ipad": title,
    "Shark_Fish_1_1-ipad": splash_shark,
    "BT_Play_1_1-ipad": lambda w, h: text_button(w, h, "PLAY", "green", "play"),
    "BT_Sound_On_1_1-ipad": lambda w, h: round_button(w, lambda cx, cy, r: speaker(cx, cy, r, True)),
    "BT_Sound_Off_1_2-ipad": lambda w, h: round_button(w, lambda cx, cy, r: speaker(cx, cy, r, False)),
    "BT_Game_Center_1_1-ipad": lambda w, h: round_button(w, trophy),
    "BT_Game_Center_2_1-ipad": lambda w, h: round_button(w, trophy),
    "privacy_pol": lambda w, h: round_button(w, shield_i, "navy"),
    "BG_Shop_1_1-ipad": shop_bg,
    "Shop_1_1-ipad": lambda w, h: shop_card(w, h, 0),
    "Shop_1_2-ipad": lambda w, h: shop_card(w, h, 1),
    "Shop_1_3-ipad": lambda w, h: shop_card(w, h, 2),
    "Shop_1_4-ipad": lambda w, h: shop_card(w, h, 3),
    "BT_Back_1_1-ipad": lambda w, h: text_button(w, h, "BACK", "navy", "back"),
    "BT_Reset_1_1-ipad": lambda w, h: text_button(w, h, "RESET", "coral"),
    "BG_Play_Are_1_1-ipad": play_sea,
    "BG_Stable_PlayArea_1_1": play_foreground,
    "Scope_1_2-ipad": scope,
    "BG_Play_Area_Scope-ipad": aim_cursor,
    "100_100": hit_zone,
    "D_Blood": blood,
    "BT_Campass_1_1-ipad": compass_dial,
    "BT_Campass_1_2-ipad": compass_needle,
    "Target_1_1-ipad": lambda w, h: hud_plate(w, h, "HUNTED", fin_icon),
    "Time_Remaing_1_1-ipad": lambda w, h: hud_plate(w, h, "TIME", clock_icon),
    "BT_Level_1_1-ipad": lambda w, h: hud_plate(w, h, "LEVEL", star_icon),
    "BT_Shoting_1_1-ipad": fire_button,
    "Built_Box_1_1-ipad": bullet_box,
    "Built_1_1-ipad": bullet,
    "BT_Pause_1_1-ipad": lambda w, h: round_button(w, pause_icon),
    "BT_Play_Area_Play_1_1-ipad": lambda w, h: round_button(w, play_icon, "green"),
    "BG_Game_Over": result_bg,
    "i_BG_Game_Over-hd": result_bg,
    "BT_Level_Completed_1_1-ipad": lambda w, h: badge(w, h, "LEVEL COMPLETED", "green"),
    "BT_Game_Over_1_1-ipad": lambda w, h: badge(w, h, "GAME OVER", "coral"),
    "Fish_1_1_GameOver_-ipad": result_shark,
    "Clock_1_1-ipad": stopwatch,
    "BT_Next_1_1-ipad": lambda w, h: text_button(w, h, "NEXT", "green", "next", "right"),
    "BT_Restart_1_1-ipad": lambda w, h: text_button(w, h, "RESTART", "gold"),
}
for _k in range(1, 8):
    PICTURES[f"Fish_1_{_k}-ipad"] = (lambda k: lambda w, h: fish_frame(1, k, w, h))(_k)
for _k in range(1, 5):
    PICTURES[f"Fish_2_{_k}-ipad"] = (lambda k: lambda w, h: fish_frame(2, k, w, h))(_k)


def read_manifest(path):
    """(stem, width, height) of every picture in the manifest."""
    out = []
    with open(path, encoding="utf-8") as fh:
        for line in fh:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, w, h = line.split("\t")
            stem, ext = os.path.splitext(name)
            if ext.lower() in (".png", ".jpg"):
                out.append((stem, int(w), int(h)))
    return out


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == content:
                return False
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as fh:
        fh.write(content)
    os.replace(tmp, path)
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    missing = []
    for stem, w, h in read_manifest(args.manifest):
        make = PICTURES.get(stem)
        if make is None:
            missing.append(stem)
            continue
        write_if_changed(os.path.join(args.out, stem + ".svg"), make(w, h))
    if missing:
        print("gen_art.py: no drawing for " + ", ".join(missing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
