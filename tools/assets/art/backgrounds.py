"""The full-screen backgrounds: the title screen's sea and sky, the hunt's sea and the waves
in front of it, the shop and the sea floor behind the result."""

import math
import random

from .lettering import fit_size
from .palette import (FOAM, GOLD, GOLD_L, LAGOON, NAVY, NAVY_DD, SEA, SEA_D, SEA_DD, SEA_L, SKY_H,
                      SKY_M, SKY_T, SUN, TEXT_SOFT, WHITE)
from .scenery import cloud, island, ripples, sun_glitter, wave_path
from .sharks import KIND_1, Bend, shark_silhouette
from .svg import (blur_filter, circle, document, linear_gradient, num, point_list, radial_gradient,
                  shadow_filter, text)


def splash_background(w, h):
    """The title screen's background: sky, sun, clouds, the island and the sea down to the
    foreground swell."""
    rnd = random.Random(11)
    hz = round(h * 0.40)
    sunx, suny = w * 0.70, h * 0.17
    defs = (linear_gradient("sky", [(0, SKY_T), (0.6, SKY_M), (1, SKY_H)], 0, 0, 0, hz, units="userSpaceOnUse")
            + linear_gradient("sea", [(0, SEA_D), (0.12, SEA), (0.55, SEA_L), (1, LAGOON)], 0, hz, 0, h,
                              units="userSpaceOnUse")
            + radial_gradient("sun", [(0, WHITE), (0.08, SUN), (0.22, "#fff2b0", 0.6), (1, "#fff2b0", 0)],
                              sunx, suny, w * 0.33, units="userSpaceOnUse")
            + linear_gradient("path", [(0, WHITE, 0.55), (1, WHITE, 0)], 0, hz, 0, h, units="userSpaceOnUse")
            + blur_filter("soft", 6)
            + linear_gradient("haze", [(0, WHITE, 0.55), (1, WHITE, 0)], 0, hz - 6, 0, hz + 40,
                              units="userSpaceOnUse"))
    body = [f'<rect width="{w}" height="{hz + 2}" fill="url(#sky)"/>',
            f'<rect width="{w}" height="{h}" fill="url(#sun)"/>',
            cloud(w * 0.12, h * 0.09, 34, 0.75), cloud(w * 0.43, h * 0.05, 24, 0.6), cloud(w * 0.88, h * 0.27, 28, 0.85),
            cloud(w * 0.30, h * 0.30, 20, 0.7),
            island(w * 0.16, hz, 0.55 * w / 1024),
            f'<rect y="{hz}" width="{w}" height="{h - hz}" fill="url(#sea)"/>',
            f'<rect y="{hz - 6}" width="{w}" height="46" fill="url(#haze)"/>',
            # the sun's path on the water
            f'<path d="M{num(sunx - 30)},{hz} L{num(sunx + 30)},{hz} L{num(sunx + 220)},{h} '
            f'L{num(sunx - 220)},{h} Z" fill="url(#path)" filter="url(#soft)" opacity="0.55"/>',
            ripples(w, hz + 4, h + 10, rnd, rows=24),
            sun_glitter(sunx, hz + 6, 60, 110, 70, rnd),
            f'<path d="M0,{hz} H{w}" stroke="{WHITE}" stroke-opacity="0.5" stroke-width="1.5"/>']
    # Foreground swell along the bottom.
    for k, (yy, col, op) in enumerate([(h - 70, SEA_L, 0.55), (h - 40, LAGOON, 0.7)]):
        d = wave_path(-20, w + 20, yy, 8, 170, k * 1.7)
        body.append(f'<path d="{d} L{w + 20},{h} L-20,{h} Z" fill="{col}" opacity="{op}"/>')
        body.append(f'<path d="{d}" fill="none" stroke="{FOAM}" stroke-opacity="0.7" stroke-width="3"/>')
    return document(w, h, "".join(body), defs)


def hunt_sea(w, h):
    """The sea the hunt pans over: deep and shallow patches, swell lines, ripples and sparkles."""
    rnd = random.Random(5)
    defs = (linear_gradient("sea", [(0, "#0d78b3"), (0.35, SEA), (0.75, "#25b2d4"), (1, "#3dcad8")])
            + blur_filter("soft", 30) + blur_filter("soft2", 10))
    body = [f'<rect width="{w}" height="{h}" fill="url(#sea)"/>']
    # Broad patches of deeper and shallower water so the sea is not a flat gradient.
    patches = []
    for _ in range(14):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        rx, ry = rnd.uniform(80, 220), rnd.uniform(30, 80)
        col = rnd.choice([SEA_D, SEA_DD, LAGOON, "#46d2dc"])
        patches.append(f'<ellipse cx="{num(x)}" cy="{num(y)}" rx="{num(rx)}" ry="{num(ry)}" fill="{col}" '
                       f'opacity="{num(rnd.uniform(0.18, 0.35))}"/>')
    body.append(f'<g filter="url(#soft)">{"".join(patches)}</g>')
    # Long swell lines.
    for i in range(9):
        y = 40 + i * 88 + rnd.uniform(-10, 10)
        d = wave_path(-30, w + 30, y, 5 + i * 0.6, 260 + i * 20, rnd.uniform(0, 6))
        body.append(f'<path d="{d}" fill="none" stroke="{SEA_DD}" stroke-opacity="0.18" '
                    f'stroke-width="{num(10 + i)}" filter="url(#soft2)"/>')
    body.append(ripples(w, 6, h + 8, rnd, rows=30, dense=1.1))
    body.append(sun_glitter(w * 0.75, 10, 180, 160, 60, rnd, 0.9))
    # Caustic sparkles everywhere, faint.
    sp = []
    for _ in range(90):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        s = rnd.uniform(1, 2.4)
        sp.append(f'<path d="M{num(x - s * 2)},{num(y)} L{num(x)},{num(y - s)} L{num(x + s * 2)},{num(y)} '
                  f'L{num(x)},{num(y + s)} Z" fill="{WHITE}" opacity="{num(rnd.uniform(0.25, 0.6))}"/>')
    body.append("".join(sp))
    return document(w, h, "".join(body), defs)


def hunt_waves(w, h):
    """The waves along the bottom of the hunt, in front of the sharks, with foam on their crests."""
    rnd = random.Random(9)
    defs = (linear_gradient("w1", [(0, SEA_L, 0.92), (1, SEA, 0.95)])
            + linear_gradient("w2", [(0, LAGOON, 0.95), (1, SEA_L, 0.98)]))
    body = []
    layers = [(h - 62, "url(#w1)", 9, 150, 0.4), (h - 36, "url(#w2)", 8, 120, 2.1)]
    for yy, fill, amp, L, ph in layers:
        # Wave crests: rounded humps with foam caps.
        humps = []
        x = -40.0
        while x < w + 60:
            hump = L * rnd.uniform(0.8, 1.2)
            humps.append((x, hump, rnd.uniform(0.7, 1.3)))
            x += hump
        d = [f"M-40,{h + 2}", f"L-40,{num(yy)}"]
        caps = []
        for x0, hw, a in humps:
            top = yy - amp * 2.2 * a
            d.append(f"C{num(x0 + hw * 0.25)},{num(top)} {num(x0 + hw * 0.55)},{num(top)} "
                     f"{num(x0 + hw * 0.8)},{num(yy - amp * 0.8 * a)}")
            d.append(f"Q{num(x0 + hw * 0.9)},{num(yy + amp * 0.4)} {num(x0 + hw)},{num(yy)}")
            caps.append(f'<path d="M{num(x0 + hw * 0.08)},{num(yy - amp * 0.6 * a)} '
                        f'C{num(x0 + hw * 0.3)},{num(top - 1)} {num(x0 + hw * 0.55)},{num(top - 1)} '
                        f'{num(x0 + hw * 0.78)},{num(yy - amp * 0.9 * a)}" fill="none" '
                        f'stroke="{FOAM}" stroke-width="{num(3.5 + a)}" stroke-linecap="round" '
                        f'opacity="0.95"/>')
            # curl of foam spilling down the front of the crest
            caps.append(f'<path d="M{num(x0 + hw * 0.78)},{num(yy - amp * 0.9 * a)} '
                        f'q{num(hw * 0.05)},{num(amp * 0.8)} {num(hw * 0.12)},{num(amp * 1.2)}" '
                        f'fill="none" stroke="{FOAM}" stroke-width="2.5" stroke-linecap="round" '
                        f'opacity="0.75"/>')
        d.append(f"L{w + 60},{h + 2} Z")
        body.append(f'<path d="{" ".join(d)}" fill="{fill}"/>')
        body.append("".join(caps))
        # foam flecks on the wave faces
        for _ in range(40):
            fx, fy = rnd.uniform(0, w), rnd.uniform(yy + 4, h)
            body.append(f'<ellipse cx="{num(fx)}" cy="{num(fy)}" rx="{num(rnd.uniform(3, 9))}" '
                        f'ry="{num(rnd.uniform(1, 2.2))}" '
                        f'fill="{FOAM}" opacity="{num(rnd.uniform(0.35, 0.75))}"/>')
    return document(w, h, "".join(body), defs)


def shop_background(w, h):
    """The shop behind the rifle cards: its title, the hint and the scroll marks in both margins."""
    defs = (linear_gradient("bg", [(0, "#0f4a73"), (0.5, NAVY), (1, NAVY_DD)])
            + radial_gradient("glow", [(0, "#2a8fc8", 0.55), (1, "#2a8fc8", 0)], 0.5, 0.45, 0.6)
            + linear_gradient("bar", [(0, "#0a2c47", 0.0), (0.2, "#0a2c47", 0.9), (0.8, "#0a2c47", 0.9),
                                      (1, "#0a2c47", 0)], 0, 0, 1, 0)
            + shadow_filter("sh", 0, 3, 3, 0.6))
    body = [f'<rect width="{w}" height="{h}" fill="url(#bg)"/>', f'<rect width="{w}" height="{h}" '
                                                                 f'fill="url(#glow)"/>']
    # faint diagonal hatching
    hatch = []
    for k in range(-h, w, 28):
        hatch.append(f'M{k},{h} L{k + h},0')
    body.append(f'<path d="{" ".join(hatch)}" stroke="{WHITE}" stroke-opacity="0.035" stroke-width="10"/>')
    # a large reticle watermark
    cx, cy = w / 2, h * 0.58
    body.append(circle(cx, cy, 300, "none", f' stroke="{WHITE}" stroke-opacity="0.06" stroke-width="18"'))
    body.append(circle(cx, cy, 200, "none", f' stroke="{WHITE}" stroke-opacity="0.05" stroke-width="4"'))
    body.append(f'<path d="M{cx - 360},{cy} H{cx + 360} M{cx},{cy - 360} V{cy + 360}" stroke="{WHITE}" '
                f'stroke-opacity="0.05" stroke-width="4"/>')
    # title bar
    body.append(f'<rect x="0" y="30" width="{w}" height="78" fill="url(#bar)"/>')
    body.append(f'<path d="M{w * 0.2},30 H{w * 0.8} M{w * 0.2},108 H{w * 0.8}" stroke="{GOLD}" '
                f'stroke-opacity="0.55" stroke-width="2"/>')
    t = "CHOOSE YOUR RIFLE"
    body.append('<g filter="url(#sh)">'
                + text(w / 2, 84, t, fit_size(t, w * 0.52, 40, 2), GOLD_L, stroke=NAVY_DD, sw=5, spacing=2) + "</g>")
    body.append(text(w / 2, 146, "TAP A RIFLE TO START THE HUNT", 20, WHITE, spacing=1.5, opacity=0.92))
    body.append(text(w / 2, 172, "drag up or down beside the rifles to see them all", 15, TEXT_SOFT, opacity=0.7))
    # scroll hints in both margins
    for x in (w * 0.08, w * 0.92):
        for dy, up in ((-44, True), (44, False)):
            y = h * 0.55 + dy
            s = 16
            p = [(x - s, y + s * 0.5), (x, y - s * 0.5), (x + s, y + s * 0.5)] if up else \
                [(x - s, y - s * 0.5), (x, y + s * 0.5), (x + s, y - s * 0.5)]
            body.append(f'<polyline points="{point_list(p)}" fill="none" stroke="{GOLD_L}" '
                        f'stroke-opacity="0.75" stroke-width="6" '
                        f'stroke-linecap="round" stroke-linejoin="round"/>')
        body.append(f'<path d="M{x},{h * 0.55 - 20} V{h * 0.55 + 20}" stroke="{GOLD_L}" stroke-opacity="0.4" '
                    f'stroke-width="3" stroke-dasharray="3 5" stroke-linecap="round"/>')
    return document(w, h, "".join(body), defs)


def result_background(w, h):
    """Under the sea behind the result: sun rays, distant sharks, bubbles and the sea floor."""
    rnd = random.Random(21)
    defs = (linear_gradient("deep", [(0, "#1a9bd0"), (0.35, SEA_D), (0.75, SEA_DD), (1, "#03243d")])
            + linear_gradient("ray", [(0, WHITE, 0.35), (1, WHITE, 0)])
            + blur_filter("soft", 12) + blur_filter("soft3", 3))
    body = [f'<rect width="{w}" height="{h}" fill="url(#deep)"/>']
    # rays of sunlight from the surface
    rays = []
    for i in range(9):
        x = w * (0.05 + 0.11 * i) + rnd.uniform(-30, 30)
        top_w = rnd.uniform(30, 70)
        lean = rnd.uniform(60, 160)
        rays.append(f'<path d="M{num(x)},0 L{num(x + top_w)},0 L{num(x + top_w * 2.4 + lean)},{num(h * 0.9)} '
                    f'L{num(x + lean)},{num(h * 0.9)} Z" '
                    f'fill="url(#ray)" opacity="{num(rnd.uniform(0.35, 0.8))}"/>')
    body.append(f'<g filter="url(#soft)">{"".join(rays)}</g>')
    # surface shimmer at the very top
    body.append(f'<path d="{wave_path(-20, w + 20, 14, 6, 90)} L{w + 20},0 L-20,0 Z" fill="{LAGOON}" '
                f'opacity="0.45"/>')
    body.append(f'<path d="{wave_path(-20, w + 20, 14, 6, 90)}" fill="none" stroke="{WHITE}" '
                f'stroke-opacity="0.5" stroke-width="2.5"/>')
    # distant shark silhouettes
    for (sx, sy, sc, mir) in [(w * 0.04, h * 0.36, 1.7, True), (w * 0.76, h * 0.5, 1.2, False)]:
        sil = shark_silhouette(KIND_1, Bend(1.0, 3), sc, sx, sy, mir, NAVY_DD)
        body.append(f'<g opacity="0.35" filter="url(#soft3)">{sil}</g>')
    # bubbles
    bub = []
    for _ in range(38):
        x, y = rnd.uniform(0, w), rnd.uniform(h * 0.15, h * 0.95)
        r = rnd.uniform(2, 9)
        bub.append(circle(x, y, r, WHITE, f' fill-opacity="0.08" stroke="{WHITE}" stroke-opacity="0.4" '
                                          f'stroke-width="1.2"')
                   + circle(x - r * 0.35, y - r * 0.35, r * 0.25, WHITE, ' opacity="0.55"'))
    body.append("".join(bub))
    # the sea floor: sand, rocks, coral and weed in deep blue silhouettes
    sand = wave_path(-20, w + 20, h - 44, 10, 300, 0.5)
    body.append(f'<path d="{sand} L{w + 20},{h} L-20,{h} Z" fill="#0a3a5c"/>')
    rocks = []
    for (x, s) in [(w * 0.04, 1.3), (w * 0.2, 0.8), (w * 0.83, 1.4), (w * 0.97, 0.9), (w * 0.6, 0.6)]:
        rocks.append(f'<path d="M{num(x - 70 * s)},{h} C{num(x - 60 * s)},{num(h - 70 * s)} '
                     f'{num(x - 10 * s)},{num(h - 96 * s)} {num(x + 30 * s)},{num(h - 80 * s)} '
                     f'C{num(x + 70 * s)},{num(h - 66 * s)} {num(x + 84 * s)},{num(h - 30 * s)} '
                     f'{num(x + 90 * s)},{h} Z" fill="#062a45"/>')
    for (x, s, col) in [(w * 0.12, 1.0, "#0b4a5e"), (w * 0.9, 1.2, "#0b4a5e"), (w * 0.7, 0.8, "#0d5668")]:
        for k in range(5):
            a = math.radians(-90 + (k - 2) * 18)
            L = 90 * s * (1 - abs(k - 2) * 0.15)
            ex, ey = x + L * math.cos(a), h - 40 + L * math.sin(a)
            rocks.append(f'<path d="M{num(x)},{h - 30} '
                         f'Q{num(x + (ex - x) * 0.3 + 18 * math.sin(k))},{num(h - 40 + (ey - h + 40) * 0.6)} '
                         f'{num(ex)},{num(ey)}" '
                         f'fill="none" stroke="{col}" stroke-width="{num(9 * s)}" stroke-linecap="round"/>')
    body.append("".join(rocks))
    return document(w, h, "".join(body), defs)
