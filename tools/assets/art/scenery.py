"""Pieces of scenery the backgrounds are made of: waves, ripples, sun glitter, clouds and
the island on the horizon."""

import math

from .palette import WHITE
from .svg import num


def wave_path(x0, x1, y, amp, length, phase=0.0, step=None):
    """An open sine polyline across [x0, x1]."""
    step = step or max(length / 12.0, 4)
    ptsl = []
    x = x0
    while x <= x1 + step:
        ptsl.append((x, y + amp * math.sin(2 * math.pi * x / length + phase)))
        x += step
    return "M" + " L".join(f"{num(px)},{num(py)}" for px, py in ptsl)


def ripples(w, y_top, y_bot, rnd, light=WHITE, rows=26, dense=1.0):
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
            out.append(f'<path d="M{num(cx - L / 2)},{num(y)} q{num(L / 4)},{num(-amp * 2)} {num(L / 2)},0 '
                       f't{num(L / 2)},0" fill="none" '
                       f'stroke="{light}" stroke-opacity="{num(op)}" stroke-width="{num(sw)}" '
                       f'stroke-linecap="round"/>')
    return "".join(out)


def sun_glitter(cx, cy, spread_x, spread_y, n, rnd, size=1.0):
    """n flecks of sunlight on the water, scattered below (cx, cy) and densest at it."""
    out = []
    for _ in range(n):
        x = cx + rnd.gauss(0, spread_x)
        y = cy + abs(rnd.gauss(0, spread_y))
        s = rnd.uniform(1.5, 4.5) * size
        out.append(f'<ellipse cx="{num(x)}" cy="{num(y)}" rx="{num(s * 2.2)}" ry="{num(s * 0.45)}" '
                   f'fill="{WHITE}" opacity="{num(rnd.uniform(0.5, 0.95))}"/>')
    return "".join(out)


def cloud(cx, cy, s, op=0.9):
    """A cloud of overlapping ellipses of about s px, centred on (cx, cy)."""
    parts = [(0, 0, 1.0), (-0.9, 0.25, 0.7), (0.95, 0.2, 0.75), (-0.35, -0.4, 0.72), (0.45, -0.35, 0.6), (1.7, 0.35, 0.45),
             (-1.6, 0.4, 0.45)]
    out = [f'<ellipse cx="{num(cx + dx * s)}" cy="{num(cy + dy * s)}" rx="{num(r * s)}" '
           f'ry="{num(r * s * 0.75)}" fill="{WHITE}"/>'
           for dx, dy, r in parts]
    return (f'<g opacity="{num(op)}">' + "".join(out)
            + f'<ellipse cx="{num(cx)}" cy="{num(cy + s * 0.55)}" rx="{num(s * 2.1)}" ry="{num(s * 0.22)}" '
              f'fill="#cfeaf7"/></g>')


def island(x, y, s):
    """A small island with two palms, sitting on the horizon at (x, y)."""
    out = [f'<path d="M{num(x - 110 * s)},{num(y)} C{num(x - 70 * s)},{num(y - 26 * s)} '
           f'{num(x - 20 * s)},{num(y - 34 * s)} {num(x + 20 * s)},{num(y - 30 * s)} '
           f'C{num(x + 60 * s)},{num(y - 26 * s)} {num(x + 90 * s)},{num(y - 14 * s)} '
           f'{num(x + 120 * s)},{num(y)} Z" fill="#2e8a5a"/>',
           f'<path d="M{num(x - 80 * s)},{num(y)} C{num(x - 40 * s)},{num(y - 16 * s)} '
           f'{num(x + 40 * s)},{num(y - 18 * s)} {num(x + 95 * s)},{num(y)} Z" fill="#1f6e46"/>',
           f'<path d="M{num(x - 112 * s)},{num(y)} C{num(x - 60 * s)},{num(y - 8 * s)} '
           f'{num(x + 70 * s)},{num(y - 8 * s)} {num(x + 122 * s)},{num(y)} Z" fill="#f3dca0"/>']
    for px, ph, lean in [(-14, 70, -0.18), (22, 56, 0.22)]:
        bx, by = x + px * s, y - 24 * s
        tx, ty = bx + lean * ph * s, by - ph * s
        out.append(f'<path d="M{num(bx - 2.5 * s)},{num(by)} '
                   f'Q{num(bx + lean * ph * 0.3 * s)},{num(by - ph * 0.5 * s)} {num(tx)},{num(ty)} '
                   f'L{num(tx + 2 * s)},{num(ty + 1 * s)} '
                   f'Q{num(bx + lean * ph * 0.3 * s + 4 * s)},{num(by - ph * 0.5 * s)} '
                   f'{num(bx + 2.5 * s)},{num(by)} Z" fill="#7a5530"/>')
        for ang in [-160, -125, -60, -20, 20, 160]:
            a = math.radians(ang)
            ex, ey = tx + 30 * s * math.cos(a), ty + 30 * s * math.sin(a) * 0.6 + 10 * s
            mx, my = tx + 16 * s * math.cos(a), ty + 16 * s * math.sin(a) * 0.6 - 6 * s
            out.append(f'<path d="M{num(tx)},{num(ty)} Q{num(mx)},{num(my)} {num(ex)},{num(ey)}" fill="none" '
                       f'stroke="#1d7a3e" stroke-width="{num(6 * s)}" stroke-linecap="round"/>')
    return "".join(out)
