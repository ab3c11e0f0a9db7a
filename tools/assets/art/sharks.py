"""Sharks: the body drawn from one outline, bent for each frame of the swim, and the
pictures made of it: the hunted sharks' swim frames, the title screen's leaping shark and
the result screen's shark with its plate.

The outline faces left, in body units: the nose at x = 0, the tail tip near x = 100, the
body's centre line on y = 0 (y grows downwards). Each entry is one path command with its
points, so the swim bend can move every point (control points included).
"""

import math
import random

from .palette import FOAM, GOLD_D, GOLD_L, NAVY_D, SEA_L, WHITE
from .svg import circle, document, linear_gradient, num, radial_gradient, round_rect, shadow_filter, text

# Nose to the tip of the upper tail lobe, in body units: a mirrored shark is flipped in it.
SPAN = 102.0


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
    """Outline commands of the near pectoral fin, drawn over the body."""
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


def bent_path(cmds, bend, tf):
    """Path data of outline commands moved by bend, then by tf into the picture."""
    out = []
    for c, ps in cmds:
        moved = [tf(*bend.apply(x, y)) for x, y in ps]
        out.append(c + " ".join(f"{num(x)},{num(y)}" for x, y in moved))
    return " ".join(out)


# The two hunted kinds (Fish_1_* and Fish_2_*): a slender grey shark, and a deeper tiger
# shark with dark bars.
KIND_1 = dict(depth=9.0, snout=4.0, dorsal=14.0, tail_up=21.0, tail_low=11.0, pectoral=9.0,
              top="#213445", mid="#3c576e", belly="#738d9d", fin="#1a2c3d", line="#0a1620",
              stripes=False)
KIND_2 = dict(depth=11.5, snout=1.0, dorsal=15.5, tail_up=22.0, tail_low=12.5, pectoral=10.5,
              top="#39352a", mid="#615a40", belly="#b4a983", fin="#2c291b", line="#131108",
              stripes=True)


def draw_shark(p, uid, bend, scale, ox, oy, mirror=False, mouth_open=False):
    """SVG of one shark: gradients in its own ids (uid), body units mapped by scale and placed
    so that body (0, 0) lands at (ox, oy). With mirror the shark faces right."""
    def tf(x, y):
        if mirror:
            x = SPAN - x
        return (ox + x * scale, oy + y * scale)

    d = p["depth"]
    defs = (
        linear_gradient(f"{uid}b", [(0, p["top"]), (0.45, p["mid"]), (0.66, p["mid"]),
                                    (0.82, p["belly"]), (1, p["belly"])])
        + linear_gradient(f"{uid}f", [(0, p["fin"]), (1, p["mid"])])
        + linear_gradient(f"{uid}h", [(0, WHITE, 0.55), (1, WHITE, 0)])
    )
    sw = 0.9 * scale / 1.8
    body_d = bent_path(shark_outline(p), bend, tf)
    pec_d = bent_path(pectoral_outline(p), bend, tf)
    parts = [
        f'<path d="{body_d}" fill="url(#{uid}b)" stroke="{p["line"]}" stroke-width="{num(sw * 1.6)}" '
        f'stroke-linejoin="round"/>'
    ]
    # Back highlight and belly line give the body its roundness.
    hl = [("M", [(10, -d * 0.72)]), ("C", [(24, -d * 1.02), (50, -d * 0.98), (76, -d * 0.5)])]
    parts.append(f'<path d="{bent_path(hl, bend, tf)}" fill="none" stroke="{WHITE}" '
                 f'stroke-opacity="0.28" stroke-width="{num(sw * 1.4)}" stroke-linecap="round"/>')
    if p["stripes"]:
        clip = f'<clipPath id="{uid}c"><path d="{body_d}"/></clipPath>'
        defs += clip
        bars = []
        for i, x in enumerate([40, 47, 54, 61, 68, 74, 80, 86]):
            h = d * (1.25 - 0.05 * i)
            seg = [("M", [(x, -d * 1.4)]), ("C", [(x + 1.5, -h * 0.6), (x - 1.0, -h * 0.2), (x + 0.8, h * 0.15)])]
            bars.append(f'<path d="{bent_path(seg, bend, tf)}" fill="none" stroke="#1c190f" '
                        f'stroke-opacity="0.55" stroke-width="{num(sw * 2.6)}" stroke-linecap="round"/>')
        spots = []
        for x, y in [(22, -4), (28, -6.5), (31, -2), (35, -5)]:
            cx, cy = tf(*bend.apply(x, y))
            spots.append(circle(cx, cy, sw * 1.4, "#1c190f", ' opacity="0.45"'))
        parts.append(f'<g clip-path="url(#{uid}c)">{"".join(bars)}{"".join(spots)}</g>')
    # Gill slits.
    for i in range(5):
        gx = 22 + i * 2.0
        g = [("M", [(gx, -d * 0.35)]), ("C", [(gx - 1.2, -d * 0.05), (gx - 1.2, d * 0.2), (gx - 0.2, d * 0.45)])]
        parts.append(f'<path d="{bent_path(g, bend, tf)}" fill="none" stroke="{p["line"]}" '
                     f'stroke-opacity="0.55" stroke-width="{num(sw * 0.9)}" stroke-linecap="round"/>')
    # Mouth.
    if mouth_open:
        m = [("M", [(3.5, d * 0.42)]), ("C", [(7, d * 0.5), (11, d * 0.55), (15, d * 0.5)]),
             ("C", [(11, d * 0.95), (6, d * 0.95), (3.5, d * 0.42)]), ("Z", [])]
        parts.append(f'<path d="{bent_path(m, bend, tf)}" fill="#3a0d12" stroke="{p["line"]}" '
                     f'stroke-width="{num(sw)}"/>')
        teeth = []
        for i in range(6):
            tx = 4.5 + i * 1.75
            t = [("M", [(tx, d * 0.46)]), ("L", [(tx + 0.75, d * 0.75)]), ("L", [(tx + 1.5, d * 0.5)]), ("Z", [])]
            teeth.append(f'<path d="{bent_path(t, bend, tf)}" fill="#fbfbf2"/>')
        parts.append("".join(teeth))
    else:
        m = [("M", [(4, d * 0.45)]), ("C", [(8, d * 0.58), (12, d * 0.6), (15.5, d * 0.52)])]
        parts.append(f'<path d="{bent_path(m, bend, tf)}" fill="none" stroke="{p["line"]}" '
                     f'stroke-opacity="0.8" stroke-width="{num(sw * 0.9)}" stroke-linecap="round"/>')
    parts.append(
        f'<path d="{pec_d}" fill="url(#{uid}f)" stroke="{p["line"]}" stroke-width="{num(sw * 1.2)}" '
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


def swim_frame(kind, frame, w, h):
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
    cx = SPAN - (x0 + x1) / 2 if mirror else (x0 + x1) / 2
    ox = w / 2 - scale * cx
    oy = h / 2 - scale * (y0 + y1) / 2
    defs, body = draw_shark(p, "s", bends[frame - 1], scale, ox, oy, mirror=mirror)
    return document(w, h, body, defs)


def shark_silhouette(p, bend, scale, ox, oy, mirror, fill):
    """The shark's outline and fin in one flat colour, placed as draw_shark places it."""
    def tf(x, y):
        if mirror:
            x = SPAN - x
        return (ox + x * scale, oy + y * scale)

    return (f'<path d="{bent_path(shark_outline(p), bend, tf)}" fill="{fill}"/>'
            f'<path d="{bent_path(pectoral_outline(p), bend, tf)}" fill="{fill}"/>')


def splash_shark(w, h):
    """The title screen's shark, breaking the surface nose first and rising to the left."""
    rnd = random.Random(3)
    defs = (shadow_filter("sh", 0, 4, 4, 0.4)
            + radial_gradient("wv", [(0, SEA_L, 0.95), (0.7, SEA_L, 0.85), (1, SEA_L, 0)], 0.5, 0.35, 0.55)
            + radial_gradient("foam", [(0, FOAM, 0.95), (0.75, FOAM, 0.75), (1, FOAM, 0)], 0.5, 0.5, 0.5))
    bend = Bend(0.9, 3.0)
    scale = 3.2
    sd, sb = draw_shark(KIND_1, "k", bend, scale, 0, 0, mouth_open=True)
    defs += sd
    body = [f'<g filter="url(#sh)" transform="translate(178 112) rotate(24) translate({num(-51 * scale)} '
            f'0)">{sb}</g>']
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
        drops.append(f'<path d="M{num(x - wd)},214 C{num(x - wd)},{num(214 - hgt * 0.6)} '
                     f'{num(x + lean - 2)},{num(214 - hgt)} {num(x + lean)},{num(214 - hgt)} '
                     f'C{num(x + lean + 2)},{num(214 - hgt)} {num(x + wd)},{num(214 - hgt * 0.6)} '
                     f'{num(x + wd)},214 Z" fill="{FOAM}" opacity="{num(rnd.uniform(0.75, 0.95))}"/>')
    body.append("".join(drops))
    spray = []
    for _ in range(34):
        a = rnd.uniform(math.radians(190), math.radians(350))
        rr = rnd.uniform(30, 80)
        x, y = 302 + rr * math.cos(a) * 1.2, 206 + rr * math.sin(a)
        spray.append(circle(x, y, rnd.uniform(1.6, 4.4), FOAM, f' opacity="{num(rnd.uniform(0.6, 0.95))}"'))
    body.append("".join(spray))
    body.append(f'<path d="M222,226 C252,216 284,230 318,220 C338,215 356,220 372,226" fill="none" '
                f'stroke="{FOAM}" stroke-width="4" stroke-linecap="round" opacity="0.85"/>')
    body.append(f'<path d="M246,242 C276,236 312,244 350,238" fill="none" stroke="{FOAM}" '
                f'stroke-opacity="0.55" stroke-width="3" stroke-linecap="round"/>')
    return document(w, h, "".join(body), defs)


def result_shark(w, h):
    """The result screen's shark with the plate the hunted count is written on: the game
    centres its label at (226, 60) of this picture."""
    defs = shadow_filter("sh", 0, 4, 4, 0.5)
    bend = Bend(2.2, 3.5)
    scale = 2.05
    sd, sb = draw_shark(KIND_1, "k", bend, scale, 0, 0)
    defs += (sd + linear_gradient("plate", [(0, "#15527f", 0.96), (1, NAVY_D, 0.96)])
             + linear_gradient("edge", [(0, GOLD_L), (1, GOLD_D)]))
    body = [f'<g filter="url(#sh)" transform="translate(6 132) rotate(-3)">{sb}</g>']
    px, py, pw, ph = 160, 18, 132, 88
    body.append('<g filter="url(#sh)">' + round_rect(px, py, pw, ph, 16, "url(#edge)") + "</g>")
    body.append(round_rect(px + 3, py + 3, pw - 6, ph - 6, 13, "url(#plate)"))
    body.append(text(px + pw / 2, py + 79, "HUNTED", 12, GOLD_L, spacing=2))
    return document(w, h, "".join(body), defs)
