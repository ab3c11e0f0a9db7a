"""The small pictograms on buttons and plates, each centred on (cx, cy) and scaled by the
size it is given."""

import math

from .palette import CORAL_DD, CORAL_L, GOLD, GOLD_DD, GOLD_L, GOLD_D, NAVY, WHITE
from .svg import circle, linear_gradient, num, point_list, round_rect


def button_icon(kind, cx, cy, s, fill=WHITE):
    """Small white pictograms for the buttons, centred on (cx, cy), s about their size."""
    if kind == "play":
        return (f'<path d="M{num(cx - s * 0.38)},{num(cy - s * 0.5)} L{num(cx + s * 0.5)},{num(cy)} '
                f'L{num(cx - s * 0.38)},{num(cy + s * 0.5)} Z" fill="{fill}" stroke-linejoin="round"/>')
    if kind == "back":
        return (f'<path d="M{num(cx + s * 0.3)},{num(cy - s * 0.45)} L{num(cx - s * 0.25)},{num(cy)} '
                f'L{num(cx + s * 0.3)},{num(cy + s * 0.45)}" '
                f'fill="none" stroke="{fill}" stroke-width="{num(s * 0.26)}" stroke-linecap="round" '
                f'stroke-linejoin="round"/>')
    if kind == "next":
        return (f'<path d="M{num(cx - s * 0.3)},{num(cy - s * 0.45)} L{num(cx + s * 0.25)},{num(cy)} '
                f'L{num(cx - s * 0.3)},{num(cy + s * 0.45)}" '
                f'fill="none" stroke="{fill}" stroke-width="{num(s * 0.26)}" stroke-linecap="round" '
                f'stroke-linejoin="round"/>')
    if kind == "restart":
        r = s * 0.4
        a0, a1 = math.radians(-60), math.radians(230)
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        head = (f'<path d="M{num(x0 + s * 0.2)},{num(y0 - s * 0.12)} '
                f'L{num(x0 - s * 0.02)},{num(y0 + s * 0.22)} '
                f'L{num(x0 - s * 0.26)},{num(y0 - s * 0.1)} Z" fill="{fill}"/>')
        return (f'<path d="M{num(x1)},{num(y1)} A{num(r)},{num(r)} 0 1 1 {num(x0)},{num(y0)}" fill="none" '
                f'stroke="{fill}" stroke-width="{num(s * 0.2)}" stroke-linecap="round"/>' + head)
    if kind == "reset":
        # An eraser-like "clear" mark: a circle with a bar across.
        r = s * 0.38
        return (f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}" fill="none" stroke="{fill}" '
                f'stroke-width="{num(s * 0.17)}"/>'
                f'<path d="M{num(cx - r * 0.7)},{num(cy + r * 0.7)} L{num(cx + r * 0.7)},{num(cy - r * 0.7)}" '
                f'stroke="{fill}" stroke-width="{num(s * 0.17)}" stroke-linecap="round"/>')
    raise ValueError(kind)


def speaker_icon(cx, cy, r, on):
    """A speaker with sound waves when on, with a red cross when off."""
    s = r * 0.9
    x = cx - s * 0.25
    sp = (f'<path d="M{num(x - s * 0.5)},{num(cy - s * 0.2)} L{num(x - s * 0.22)},{num(cy - s * 0.2)} '
          f'L{num(x + s * 0.12)},{num(cy - s * 0.5)} L{num(x + s * 0.12)},{num(cy + s * 0.5)} '
          f'L{num(x - s * 0.22)},{num(cy + s * 0.2)} L{num(x - s * 0.5)},{num(cy + s * 0.2)} Z" fill="{WHITE}" '
          f'stroke="{WHITE}" stroke-width="{num(s * 0.06)}" stroke-linejoin="round"/>')
    out = [sp]
    if on:
        for k, rr in enumerate([0.34, 0.58]):
            a = math.radians(45)
            x0, y0 = x + s * 0.2 + s * rr * math.cos(-a), cy + s * rr * math.sin(-a)
            x1, y1 = x + s * 0.2 + s * rr * math.cos(a), cy + s * rr * math.sin(a)
            out.append(f'<path d="M{num(x0)},{num(y0)} A{num(s * rr)},{num(s * rr)} 0 0 1 {num(x1)},{num(y1)}" '
                       f'fill="none" stroke="{WHITE}" stroke-width="{num(s * 0.11)}" stroke-linecap="round"/>')
    else:
        x0 = x + s * 0.34
        cross = (f'M{num(x0)},{num(cy - s * 0.26)} L{num(x0 + s * 0.52)},{num(cy + s * 0.26)} '
                 f'M{num(x0 + s * 0.52)},{num(cy - s * 0.26)} L{num(x0)},{num(cy + s * 0.26)}')
        out.append(f'<path d="{cross}" stroke="{CORAL_DD}" stroke-width="{num(s * 0.24)}" '
                   f'stroke-linecap="round"/>')
        out.append(f'<path d="{cross}" stroke="{CORAL_L}" stroke-width="{num(s * 0.14)}" '
                   f'stroke-linecap="round"/>')
    return "".join(out)


def trophy_icon(cx, cy, r):
    """A gold cup with a star: the leaderboard."""
    s = r * 0.95
    y = cy - s * 0.05
    cup = (f'<path d="M{num(cx - s * 0.42)},{num(y - s * 0.5)} L{num(cx + s * 0.42)},{num(y - s * 0.5)} '
           f'C{num(cx + s * 0.42)},{num(y + s * 0.05)} {num(cx + s * 0.22)},{num(y + s * 0.22)} '
           f'{num(cx + s * 0.08)},{num(y + s * 0.25)} '
           f'L{num(cx + s * 0.08)},{num(y + s * 0.42)} L{num(cx + s * 0.28)},{num(y + s * 0.5)} '
           f'L{num(cx + s * 0.28)},{num(y + s * 0.62)} '
           f'L{num(cx - s * 0.28)},{num(y + s * 0.62)} L{num(cx - s * 0.28)},{num(y + s * 0.5)} '
           f'L{num(cx - s * 0.08)},{num(y + s * 0.42)} '
           f'L{num(cx - s * 0.08)},{num(y + s * 0.25)} C{num(cx - s * 0.22)},{num(y + s * 0.22)} '
           f'{num(cx - s * 0.42)},{num(y + s * 0.05)} '
           f'{num(cx - s * 0.42)},{num(y - s * 0.5)} Z" fill="url(#tro)" stroke="{GOLD_DD}" '
           f'stroke-width="{num(s * 0.04)}" stroke-linejoin="round"/>')
    handles = (f'<path d="M{num(cx - s * 0.42)},{num(y - s * 0.38)} C{num(cx - s * 0.72)},{num(y - s * 0.38)} '
               f'{num(cx - s * 0.7)},{num(y + s * 0.02)} {num(cx - s * 0.3)},{num(y + s * 0.08)} '
               f'M{num(cx + s * 0.42)},{num(y - s * 0.38)} C{num(cx + s * 0.72)},{num(y - s * 0.38)} '
               f'{num(cx + s * 0.7)},{num(y + s * 0.02)} {num(cx + s * 0.3)},{num(y + s * 0.08)}" fill="none" '
               f'stroke="{GOLD}" stroke-width="{num(s * 0.09)}" stroke-linecap="round"/>')
    star = star_shape(cx, y - s * 0.17, s * 0.17, s * 0.075, NAVY)
    return (f'<defs>{linear_gradient("tro", [(0, GOLD_L), (0.55, GOLD), (1, GOLD_D)], 0, 0, 1, 0)}</defs>'
            + handles + cup + star)


def star_shape(cx, cy, ro, ri, fill, extra=""):
    """A five-pointed star of outer radius ro and inner radius ri."""
    p = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = ro if i % 2 == 0 else ri
        p.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return f'<polygon points="{point_list(p)}" fill="{fill}"{extra}/>'


def shield_icon(cx, cy, r):
    """A shield with an i: the privacy policy."""
    s = r * 0.95
    sh = (f'<path d="M{num(cx)},{num(cy - s * 0.62)} L{num(cx + s * 0.5)},{num(cy - s * 0.42)} '
          f'C{num(cx + s * 0.5)},{num(cy + s * 0.1)} {num(cx + s * 0.3)},{num(cy + s * 0.45)} '
          f'{num(cx)},{num(cy + s * 0.65)} '
          f'C{num(cx - s * 0.3)},{num(cy + s * 0.45)} {num(cx - s * 0.5)},{num(cy + s * 0.1)} '
          f'{num(cx - s * 0.5)},{num(cy - s * 0.42)} Z" fill="{WHITE}"/>')
    i = (circle(cx, cy - s * 0.3, s * 0.085, NAVY)
         + round_rect(cx - s * 0.075, cy - s * 0.14, s * 0.15, s * 0.5, s * 0.04, NAVY))
    return sh + i


def pause_icon(cx, cy, r):
    """Two bars."""
    w, h = r * 0.22, r * 0.86
    return (round_rect(cx - r * 0.32, cy - h / 2, w, h, w * 0.25, WHITE)
            + round_rect(cx + r * 0.32 - w, cy - h / 2, w, h, w * 0.25, WHITE))


def play_icon(cx, cy, r):
    """A rounded triangle pointing right."""
    s = r * 0.95
    return (f'<path d="M{num(cx - s * 0.3)},{num(cy - s * 0.45)} L{num(cx + s * 0.48)},{num(cy)} '
            f'L{num(cx - s * 0.3)},{num(cy + s * 0.45)} Z" fill="{WHITE}" stroke="{WHITE}" '
            f'stroke-width="{num(s * 0.08)}" stroke-linejoin="round"/>')


def fin_icon(cx, cy, s):
    """A dorsal fin: the hunted count."""
    return (f'<path d="M{num(cx - s * 0.6)},{num(cy + s * 0.45)} C{num(cx - s * 0.1)},{num(cy + s * 0.2)} '
            f'{num(cx + s * 0.05)},{num(cy - s * 0.2)} {num(cx + s * 0.1)},{num(cy - s * 0.6)} '
            f'C{num(cx + s * 0.25)},{num(cy - s * 0.1)} {num(cx + s * 0.4)},{num(cy + s * 0.25)} '
            f'{num(cx + s * 0.6)},{num(cy + s * 0.45)} Z" fill="{GOLD_L}"/>')


def clock_icon(cx, cy, s):
    """A clock face: the time left."""
    r = s * 0.48
    return (f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}" fill="none" stroke="{GOLD_L}" '
            f'stroke-width="{num(s * 0.14)}"/><path d="M{num(cx)},{num(cy - r * 0.6)} L{num(cx)},{num(cy)} '
            f'L{num(cx + r * 0.5)},{num(cy + r * 0.2)}" fill="none" '
            f'stroke="{GOLD_L}" stroke-width="{num(s * 0.12)}" stroke-linecap="round"/>')


def star_icon(cx, cy, s):
    """A star: the level."""
    return star_shape(cx, cy, s * 0.56, s * 0.24, GOLD_L)
