"""The pieces of the hunt's head-up display and the result screen's stopwatch: the scope
over the sea, bullets and their box, the compass, blood, the aim marks."""

import math
import random

from .lettering import fit_size
from .palette import (CORAL, CORAL_D, CORAL_DD, CORAL_L, GOLD, GOLD_D, GOLD_DD, GOLD_L, NAVY, NAVY_D,
                      NAVY_DD, TEXT_SOFT, WHITE)
from .svg import (circle, document, linear_gradient, num, point_list, radial_gradient, round_rect,
                  shadow_filter, text)


def scope_view(w, h):
    """Everything of the scope but the sea: the dark surround with its round window, the
    lens's vignette and glint, the reticle and the kill zone."""
    cx, cy, r = w / 2, h / 2, 300.0
    defs = (radial_gradient("outer", [(0, "#1b232b"), (0.55, "#0a0e12"), (1, "#000000")], cx, cy, 560,
                            units="userSpaceOnUse")
            + radial_gradient("vig", [(0, "#000", 0), (0.78, "#000", 0), (0.93, "#000", 0.28), (1, "#000", 0.7)],
                              cx, cy, r, units="userSpaceOnUse")
            + linear_gradient("rim", [(0, "#6b7885"), (0.45, "#28313a"), (1, "#07090b")],
                              cx - r, cy - r, cx + r, cy + r, units="userSpaceOnUse")
            + linear_gradient("glint", [(0, "#bff4ff", 0.16), (1, "#bff4ff", 0)], cx - r, cy - r, cx, cy,
                              units="userSpaceOnUse"))
    body = [
        f'<path fill-rule="evenodd" fill="url(#outer)" d="M0,0 H{w} V{h} H0 Z '
        f'M{num(cx - r)},{num(cy)} a{num(r)},{num(r)} 0 1 0 {num(2 * r)},0 a{num(r)},{num(r)} 0 1 0 '
        f'{num(-2 * r)},0 Z"/>',
        circle(cx, cy, r, "url(#vig)"),
        # lens glint: a faint crescent at the upper left
        f'<path d="M{num(cx - r * 0.93)},{num(cy - r * 0.1)} A{num(r * 0.93)},{num(r * 0.93)} 0 0 1 '
        f'{num(cx - r * 0.1)},{num(cy - r * 0.93)} '
        f'A{num(r * 1.05)},{num(r * 1.05)} 0 0 0 {num(cx - r * 0.93)},{num(cy - r * 0.1)} Z" '
        f'fill="url(#glint)"/>',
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
            ret.append(f'<path d="M{num(x0)},{num(cy - post / 2)} L{num(x1)},{num(cy - post / 2 - 1.5)} '
                       f'L{num(x1)},{num(cy + post / 2 + 1.5)} L{num(x0)},{num(cy + post / 2)} Z" '
                       f'fill="#050608"/>')
        else:
            ret.append(f'<path d="M{num(cx - post / 2)},{num(y0)} L{num(cx - post / 2 - 1.5)},{num(y1)} '
                       f'L{num(cx + post / 2 + 1.5)},{num(y1)} L{num(cx + post / 2)},{num(y0)} Z" '
                       f'fill="#050608"/>')
    gap = 5
    for sgn in (1, -1):
        ret.append(f'<path d="M{num(cx + sgn * gap)},{num(cy)} L{num(cx + sgn * (inner + 1))},{num(cy)}" '
                   f'stroke="#050608" stroke-width="1.6"/>')
        ret.append(f'<path d="M{num(cx)},{num(cy + sgn * gap)} L{num(cx)},{num(cy + sgn * (inner + 1))}" '
                   f'stroke="#050608" stroke-width="1.6"/>')
    # Mil marks every 20 px, longer every 40, and small numbers on the right arm.
    for k in range(1, 7):
        d = 20 * k
        L = 9 if k % 2 else 15
        for sgn in (1, -1):
            ret.append(f'<path d="M{num(cx + sgn * d)},{num(cy - L / 2)} v{num(L)}" stroke="#050608" '
                       f'stroke-width="1.4"/>')
            ret.append(f'<path d="M{num(cx - L / 2)},{num(cy + sgn * d)} h{num(L)}" stroke="#050608" '
                       f'stroke-width="1.4"/>')
        if k % 2 == 0:
            ret.append(text(cx + d, cy - 11, str(k // 2), 10, "#050608"))
    # The kill zone: the ring the shark's body must be in when the shot goes off.
    ret.append(circle(cx, cy, 32.5, "none", f' stroke="{CORAL}" stroke-width="1.8" stroke-opacity="0.95"'))
    for a in range(0, 360, 90):
        ra = math.radians(a + 45)
        x0, y0 = cx + 32.5 * math.cos(ra), cy + 32.5 * math.sin(ra)
        x1, y1 = cx + 40 * math.cos(ra), cy + 40 * math.sin(ra)
        ret.append(f'<path d="M{num(x0)},{num(y0)} L{num(x1)},{num(y1)}" stroke="{CORAL}" stroke-width="1.8"/>')
    ret.append(circle(cx, cy, 2.4, CORAL))
    body.append(f'<g opacity="0.95">{"".join(ret)}</g>')
    return document(w, h, "".join(body), defs)


def bullet(w, h):
    """One cartridge, as the hunt shows each bullet left."""
    defs = (linear_gradient("brass", [(0, "#8a5a12"), (0.3, "#f8d77a"), (0.55, "#e2a93a"), (1, "#7a4a0c")], 0, 0, 1, 0)
            + linear_gradient("tip", [(0, "#7a3413"), (0.35, "#f0a070"), (0.6, "#c8642e"), (1, "#6a2a0e")], 0, 0, 1, 0))
    body = (
        '<path d="M3.2,16 C3.2,9 4.8,3.5 6,0.8 C7.2,3.5 8.8,9 8.8,16 Z" fill="url(#tip)" stroke="#4a1e08" '
        'stroke-width="0.6"/>'
        '<path d="M2.6,15.5 H9.4 L10.6,18.5 V39.5 H1.4 V18.5 Z" fill="url(#brass)" stroke="#5a3606" '
        'stroke-width="0.6"/><rect x="2" y="39.2" width="8" height="1.2" fill="#5a3606"/>'
        '<rect x="0.8" y="40.4" width="10.4" height="3.1" rx="0.6" fill="url(#brass)" stroke="#5a3606" '
        'stroke-width="0.6"/><rect x="3.3" y="19.5" width="1.3" height="18" fill="#fff6cf" opacity="0.55"/>'
    )
    return document(w, h, body, defs)


def bullet_box(w, h):
    """The plate the bullets stand in, with the reload area at its right."""
    defs = (shadow_filter("sh", 0, 2.5, 2.5, 0.55)
            + linear_gradient("edge", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + linear_gradient("bg", [(0, "#13486f", 0.95), (1, NAVY_D, 0.95)])
            + linear_gradient("well", [(0, "#020b14", 0.9), (1, "#072540", 0.8)])
            + linear_gradient("rl", [(0, "#2a7fb6"), (1, "#0f3f63")]))
    split = 244
    body = ['<g filter="url(#sh)">', round_rect(2, 2, w - 4, h - 7, 16, "url(#edge)"), "</g>",
            round_rect(4.5, 4.5, w - 9, h - 12, 13.5, "url(#bg)"),
            round_rect(8, 12, split - 10, 64, 9, "url(#well)",
                       f' stroke="{WHITE}" stroke-opacity="0.15" stroke-width="1"')]
    # Empty chambers under the bullet icons (the game draws a bullet at x = 18 + 15 k).
    for k in range(15):
        x = 18 + 15 * k
        body.append(round_rect(x - 5, 23, 10, 42, 3, WHITE,
                               ' fill-opacity="0.07" stroke="#ffffff" stroke-opacity="0.16" stroke-width="0.8"'))
    # Reload area on the right.
    rx0 = split + 4
    body.append(round_rect(rx0, 10, w - rx0 - 9, 68, 11, "url(#rl)",
                           f' stroke="{GOLD}" stroke-opacity="0.8" stroke-width="1.5"'))
    ccx, ccy, r = (rx0 + w - 9) / 2, 35, 15
    arrows = []
    for a0 in (200, 20):
        a1 = a0 + 130
        x0, y0 = ccx + r * math.cos(math.radians(a0)), ccy + r * math.sin(math.radians(a0))
        x1, y1 = ccx + r * math.cos(math.radians(a1)), ccy + r * math.sin(math.radians(a1))
        arrows.append(f'<path d="M{num(x0)},{num(y0)} A{r},{r} 0 0 1 {num(x1)},{num(y1)}" fill="none" '
                      f'stroke="{GOLD_L}" stroke-width="4.5" stroke-linecap="round"/>')
        # arrow head, tangent at the end point
        ta = math.radians(a1 + 90)
        nx, ny = math.cos(math.radians(a1)), math.sin(math.radians(a1))
        tx, ty = math.cos(ta), math.sin(ta)
        hp = [(x1 + tx * 7, y1 + ty * 7), (x1 + nx * 6.5 - tx * 1, y1 + ny * 6.5 - ty * 1),
              (x1 - nx * 6.5 - tx * 1, y1 - ny * 6.5 - ty * 1)]
        arrows.append(f'<polygon points="{point_list(hp)}" fill="{GOLD_L}"/>')
    body.append("".join(arrows))
    body.append(text(ccx, 70, "RELOAD", fit_size("RELOAD", w - rx0 - 18, 14), WHITE, spacing=0.5))
    return document(w, h, "".join(body), defs)


def compass_dial(w, h):
    """The compass's dial; compass_needle turns over it."""
    c = w / 2
    defs = (shadow_filter("sh", 0, 2, 2.5, 0.5)
            + linear_gradient("rim", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + radial_gradient("face", [(0, "#1f6a9c"), (0.7, NAVY), (1, NAVY_D)], 0.5, 0.4, 0.7))
    R = c - 4
    body = ['<g filter="url(#sh)">', circle(c, c, R, "url(#rim)"), "</g>",
            circle(c, c, R - 6, "url(#face)"),
            circle(c, c, R - 6, "none", f' stroke="{GOLD_DD}" stroke-width="1.5"')]
    for a in range(0, 360, 15):
        ra = math.radians(a - 90)
        L = 9 if a % 90 == 0 else (6 if a % 45 == 0 else 4)
        r0, r1 = R - 8, R - 8 - L
        body.append(f'<path d="M{num(c + r0 * math.cos(ra))},{num(c + r0 * math.sin(ra))} '
                    f'L{num(c + r1 * math.cos(ra))},{num(c + r1 * math.sin(ra))}" stroke="{TEXT_SOFT}" '
                    f'stroke-width="{2 if a % 45 == 0 else 1.2}"/>')
    for a, lab in [(0, "N"), (90, "E"), (180, "S"), (270, "W")]:
        ra = math.radians(a - 90)
        rr = R - 29
        col = CORAL_L if lab == "N" else WHITE
        body.append(text(c + rr * math.cos(ra), c + rr * math.sin(ra) + 6, lab, 17, col, stroke=NAVY_DD, sw=3))
    return document(w, h, "".join(body), defs)


def compass_needle(w, h):
    """The compass needle, pointing up (north) in the picture."""
    c = w / 2
    L = 46
    W = 9
    defs = (shadow_filter("sh", 1, 2, 1.5, 0.5)
            + linear_gradient("n", [(0, CORAL_L), (1, CORAL_D)], 0, 0, 1, 0)
            + linear_gradient("s", [(0, WHITE), (1, "#9fb3c2")], 0, 0, 1, 0))
    body = ['<g filter="url(#sh)">',
            f'<polygon points="{point_list([(c, c - L), (c + W, c), (c - W, c)])}" fill="url(#n)" '
            f'stroke="{CORAL_DD}" stroke-width="1"/>',
            f'<polygon points="{point_list([(c, c + L), (c + W, c), (c - W, c)])}" fill="url(#s)" '
            f'stroke="#40505c" stroke-width="1"/>',
            f'<path d="M{c},{c - L} L{c},{c + L}" stroke="#000" stroke-opacity="0.18" stroke-width="1"/>',
            circle(c, c, 7, GOLD, f' stroke="{GOLD_DD}" stroke-width="1.5"'), circle(c - 1.5, c - 1.5, 2.2, GOLD_L),
            "</g>"]
    return document(w, h, "".join(body), defs)


def blood_splash(w, h):
    """The splash shown where a shark is hit."""
    rnd = random.Random(7)
    c = w / 2
    defs = radial_gradient("bl", [(0, "#e23a2f"), (0.6, "#b01414"), (1, "#6e0606")], 0.45, 0.4, 0.6)
    blob = []
    n = 22
    for i in range(n):
        a = 2 * math.pi * i / n
        rr = 24 + rnd.uniform(-4, 6) + (14 if i % 5 == 0 else 0)
        blob.append((c + rr * math.cos(a), c + rr * math.sin(a)))
    # Smooth closed curve through the points (Catmull-Rom to Bezier).
    dd = [f"M{num(blob[0][0])},{num(blob[0][1])}"]
    for i in range(n):
        p0, p1, p2, p3 = blob[i - 1], blob[i], blob[(i + 1) % n], blob[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        dd.append(f"C{num(c1[0])},{num(c1[1])} {num(c2[0])},{num(c2[1])} {num(p2[0])},{num(p2[1])}")
    body = [f'<path d="{" ".join(dd)} Z" fill="url(#bl)"/>']
    for i in range(16):
        a = rnd.uniform(0, 2 * math.pi)
        rr = rnd.uniform(36, 55)
        s = rnd.uniform(2, 6) * (1.0 - (rr - 36) / 40)
        body.append(circle(c + rr * math.cos(a), c + rr * math.sin(a), max(s, 1.5), "#b31616"))
    body.append(f'<ellipse cx="{num(c - 8)}" cy="{num(c - 9)}" rx="9" ry="5" fill="#ff8d7a" opacity="0.45" '
                f'transform="rotate(-30 {num(c - 8)} {num(c - 9)})"/>')
    return document(w, h, "".join(body), defs)


def hit_zone(w, h):
    """A translucent square with a cross: the mark of a hit zone."""
    body = (round_rect(1, 1, w - 2, h - 2, 6, CORAL, f' fill-opacity="0.25" stroke="{CORAL}" stroke-width="2"')
            + f'<path d="M{w / 2},10 V{h - 10} M10,{h / 2} H{w - 10}" stroke="{CORAL}" stroke-width="2"/>')
    return document(w, h, body)


def aim_cursor(w, h):
    """The aim mark: a ring and a cross around a red dot."""
    c = w / 2
    body = (circle(c, c, c - 4, "none", f' stroke="{WHITE}" stroke-width="3" stroke-opacity="0.8"')
            + f'<path d="M{c},4 V{c - 8} M{c},{c + 8} V{h - 4} M4,{c} H{c - 8} M{c + 8},{c} H{w - 4}" '
              f'stroke="{WHITE}" stroke-width="3" stroke-opacity="0.8"/>' + circle(c, c, 2.5, CORAL))
    return document(w, h, body)


def stopwatch(w, h):
    """The result screen's stopwatch."""
    cx, cy, R = w / 2, h / 2 + 5, 47
    defs = (shadow_filter("sh", 0, 2, 2.5, 0.5)
            + linear_gradient("rim", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + radial_gradient("face", [(0, WHITE), (0.8, "#e6f4fb"), (1, "#b9d3e2")], 0.45, 0.4, 0.6))
    body = ['<g filter="url(#sh)">',
            round_rect(cx - 9, cy - R - 16, 18, 10, 3, "url(#rim)", f' stroke="{GOLD_DD}" stroke-width="1.2"'),
            round_rect(cx - 4, cy - R - 8, 8, 8, 1, GOLD_D),
            f'<g transform="rotate(45 {num(cx)} {num(cy)})">' +
            round_rect(cx - 5, cy - R - 9, 10, 8, 2, "url(#rim)", f' stroke="{GOLD_DD}" stroke-width="1"') + "</g>",
            circle(cx, cy, R, "url(#rim)"), "</g>",
            circle(cx, cy, R - 6, "url(#face)"),
            circle(cx, cy, R - 6, "none", f' stroke="{GOLD_DD}" stroke-width="1.5"')]
    for k in range(60):
        a = math.radians(k * 6 - 90)
        L = 7 if k % 5 == 0 else 3
        r0 = R - 9
        body.append(f'<path d="M{num(cx + r0 * math.cos(a))},{num(cy + r0 * math.sin(a))} '
                    f'L{num(cx + (r0 - L) * math.cos(a))},{num(cy + (r0 - L) * math.sin(a))}" stroke="{NAVY}" '
                    f'stroke-width="{2.2 if k % 5 == 0 else 1}"/>')
    # a coloured sector for the time that has run
    a0, a1 = math.radians(-90), math.radians(-90 + 110)
    rr = R - 19
    body.append(f'<path d="M{num(cx)},{num(cy)} L{num(cx + rr * math.cos(a0))},{num(cy + rr * math.sin(a0))} '
                f'A{rr},{rr} 0 0 1 {num(cx + rr * math.cos(a1))},{num(cy + rr * math.sin(a1))} Z" '
                f'fill="{CORAL}" opacity="0.25"/>')
    body.append(f'<path d="M{num(cx)},{num(cy)} '
                f'L{num(cx + (R - 14) * math.cos(a1))},{num(cy + (R - 14) * math.sin(a1))}" '
                f'stroke="{CORAL}" stroke-width="2.5" stroke-linecap="round"/>')
    body.append(f'<path d="M{num(cx)},{num(cy)} L{num(cx)},{num(cy - 24)}" stroke="{NAVY}" stroke-width="4" '
                f'stroke-linecap="round"/>')
    body.append(circle(cx, cy, 4.5, NAVY) + circle(cx, cy, 1.8, GOLD))
    return document(w, h, "".join(body), defs)
