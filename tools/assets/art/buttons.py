"""The pressable and readable plates: text buttons, round buttons, the HUD's caption plates,
the fire button and the ribbon badge of the result screen."""

from .icons import button_icon, star_shape
from .lettering import fit_size, text_width
from .palette import CORAL, CORAL_D, CORAL_DD, CORAL_L, GOLD, GOLD_D, GOLD_DD, GOLD_L, NAVY_D, SCHEMES, WHITE
from .svg import (circle, document, linear_gradient, num, point_list, radial_gradient, round_rect,
                  shadow_filter, text)


def text_button(w, h, label, scheme, icon=None, icon_side="left"):
    """A pill-shaped button with a label and an optional pictogram (see icons.button_icon) on
    one side, in one of the palette's SCHEMES."""
    light, mid, dark, ink = SCHEMES[scheme]
    pad = 3.0
    bw, bh = w - 2 * pad, h - 2 * pad - 3
    r = bh * 0.34
    defs = (shadow_filter("sh", 0, 2.5, 2.2, 0.5)
            + linear_gradient("face", [(0, light), (0.5, mid), (1, dark)])
            + linear_gradient("gloss", [(0, WHITE, 0.55), (1, WHITE, 0.05)])
            + linear_gradient("rim", [(0, ink), (1, "#000000")]))
    body = ['<g filter="url(#sh)">',
            round_rect(pad, pad, bw, bh, r, "url(#rim)"),
            round_rect(pad + 2.5, pad + 2.5, bw - 5, bh - 5, r - 2.5, "url(#face)"),
            "</g>",
            round_rect(pad + 6, pad + 4.5, bw - 12, bh * 0.42, (bh * 0.42) / 2, "url(#gloss)"),
            round_rect(pad + 2.5, pad + 2.5, bw - 5, bh - 5, r - 2.5, "none",
                       f' stroke="{WHITE}" stroke-opacity="0.25" stroke-width="1.2"')]
    size = bh * 0.44
    gap = 0
    isz = 0
    if icon:
        isz = bh * 0.38
        gap = isz * 0.45
    avail = bw - 2 * (bh * 0.28) - isz - gap
    size = fit_size(label, avail, size)
    tw = text_width(label, size)
    total = tw + (isz + gap if icon else 0)
    x0 = w / 2 - total / 2
    cy = pad + bh / 2
    baseline = cy + size * 0.36
    if icon and icon_side == "left":
        body.append(f'<g stroke="{ink}" stroke-width="0">{button_icon(icon, x0 + isz / 2, cy, isz)}</g>')
        tx = x0 + isz + gap
    else:
        tx = x0
    body.append(text(tx, baseline, label, size, WHITE, "start", stroke=ink, sw=size * 0.16))
    if icon and icon_side == "right":
        body.append(button_icon(icon, tx + tw + gap + isz / 2, cy, isz))
    return document(w, h, "".join(body), defs)


def round_button(size, inner, scheme="navy"):
    """A round gold-rimmed button size x size with inner(cx, cy, r) drawn on its face."""
    light, mid, dark, ink = SCHEMES[scheme]
    c = size / 2
    r = c - 3.5
    defs = (shadow_filter("sh", 0, 2, 2, 0.5)
            + linear_gradient("rim", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + radial_gradient("face", [(0, light), (0.6, mid), (1, dark)], 0.5, 0.35, 0.75)
            + linear_gradient("gloss", [(0, WHITE, 0.5), (1, WHITE, 0)]))
    body = ['<g filter="url(#sh)">', circle(c, c - 1, r, "url(#rim)"),
            circle(c, c - 1, r - 1.2, "none", f' stroke="{GOLD_DD}" stroke-width="1.2"'), "</g>",
            circle(c, c - 1, r * 0.86, "url(#face)"),
            f'<ellipse cx="{num(c)}" cy="{num(c - 1 - r * 0.42)}" rx="{num(r * 0.62)}" ry="{num(r * 0.36)}" '
            f'fill="url(#gloss)"/>',
            inner(c, c - 1, r * 0.86)]
    return document(size, size, "".join(body), defs)


def hud_plate(w, h, caption, icon):
    """One of the hunt's plates along the top: a caption with its icon over the well the game
    writes the value in."""
    defs = (shadow_filter("sh", 0, 2, 2, 0.55)
            + linear_gradient("bg", [(0, "#13486f", 0.95), (1, NAVY_D, 0.95)])
            + linear_gradient("cap", [(0, "#1f6a9c"), (1, "#0f3f63")])
            + linear_gradient("well", [(0, "#020b14", 0.85), (1, "#062036", 0.75)])
            + linear_gradient("edge", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)]))
    cap_h = 25
    body = ['<g filter="url(#sh)">', round_rect(2, 2, w - 4, h - 6, 15, "url(#edge)"), "</g>",
            round_rect(4.5, 4.5, w - 9, h - 11, 12.5, "url(#bg)"),
            # caption band
            f'<path d="M4.5,{num(4.5 + 12.5)} a12.5,12.5 0 0 1 12.5,-12.5 h{num(w - 9 - 25)} a12.5,12.5 0 0 1 '
            f'12.5,12.5 v{num(cap_h - 4.5 - 12.5)} h{num(-(w - 9))} Z" fill="url(#cap)"/>',
            f'<path d="M6,{cap_h} h{w - 12}" stroke="{GOLD}" stroke-opacity="0.7" stroke-width="1"/>',
            round_rect(12, cap_h + 3.5, w - 24, h - cap_h - 13, 8, "url(#well)",
                       f' stroke="{WHITE}" stroke-opacity="0.12" stroke-width="1"')]
    size = 14
    tw = text_width(caption, size, 1.6)
    isz = 12
    x0 = w / 2 - (tw + isz + 6) / 2
    body.append(icon(x0 + isz / 2, 15, isz))
    body.append(text(x0 + isz + 6, 20, caption, size, GOLD_L, "start", spacing=1.6))
    return document(w, h, "".join(body), defs)


def fire_button(w, h):
    """The big red fire button of the hunt."""
    c = w / 2
    r = c - 4
    defs = (shadow_filter("sh", 0, 3, 3, 0.55)
            + linear_gradient("rim", [(0, "#9aa6b1"), (0.5, "#3b4550"), (1, "#11161b")])
            + radial_gradient("face", [(0, CORAL_L), (0.55, CORAL), (1, CORAL_D)], 0.5, 0.32, 0.75)
            + linear_gradient("gloss", [(0, WHITE, 0.55), (1, WHITE, 0)]))
    cy = c - 1
    body = ['<g filter="url(#sh)">', circle(c, cy, r, "url(#rim)"), "</g>",
            circle(c, cy, r - 7, CORAL_DD),
            circle(c, cy, r - 9, "url(#face)"),
            f'<ellipse cx="{num(c)}" cy="{num(cy - r * 0.45)}" rx="{num(r * 0.6)}" ry="{num(r * 0.32)}" '
            f'fill="url(#gloss)"/>']
    # crosshair pictogram
    ry = cy - 10
    rr = 24
    ic = [circle(c, ry, rr, "none", f' stroke="{WHITE}" stroke-width="5"'),
          circle(c, ry, 4, WHITE)]
    for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1)]:
        ic.append(f'<path d="M{num(c + dx * (rr - 9))},{num(ry + dy * (rr - 9))} '
                  f'L{num(c + dx * (rr + 9))},{num(ry + dy * (rr + 9))}" '
                  f'stroke="{WHITE}" stroke-width="5" stroke-linecap="round"/>')
    body.append(f'<g stroke="{CORAL_DD}">{"".join(ic)}</g>')
    body.append(text(c, cy + 44, "FIRE", 25, WHITE, stroke=CORAL_DD, sw=4, spacing=1.5))
    return document(w, h, "".join(body), defs)


def result_badge(w, h, label, scheme):
    """The ribbon across the top of the result screen."""
    light, mid, dark, ink = SCHEMES[scheme]
    defs = (shadow_filter("sh", 0, 3, 3, 0.55)
            + linear_gradient("band", [(0, light), (0.5, mid), (1, dark)])
            + linear_gradient("tail", [(0, dark), (1, ink)])
            + linear_gradient("gloss", [(0, WHITE, 0.5), (1, WHITE, 0)]))
    top, bot = 12, h - 20
    inset = 46
    fold = 12
    notch = (top + bot) / 2 + 13
    left_tail = [(4, top + 16), (inset + 6, top + 16), (inset + 6, bot + 10), (4, bot + 10), (22, notch)]
    right_tail = [(w - 4, top + 16), (w - inset - 6, top + 16), (w - inset - 6, bot + 10), (w - 4, bot + 10),
                  (w - 22, notch)]
    left_fold = [(inset - 6, bot), (inset + fold, bot), (inset + fold, bot + 10)]
    right_fold = [(w - inset + 6, bot), (w - inset - fold, bot), (w - inset - fold, bot + 10)]
    body = ['<g filter="url(#sh)">',
            # ribbon tails behind the band
            f'<polygon points="{point_list(left_tail)}" fill="url(#tail)"/>',
            f'<polygon points="{point_list(right_tail)}" fill="url(#tail)"/>',
            f'<polygon points="{point_list(left_fold)}" fill="{ink}"/>',
            f'<polygon points="{point_list(right_fold)}" fill="{ink}"/>',
            round_rect(inset - 6, top, w - 2 * inset + 12, bot - top, 10, "url(#band)",
                       f' stroke="{ink}" stroke-width="2.5"'),
            "</g>",
            round_rect(inset + 2, top + 4, w - 2 * inset - 4, (bot - top) * 0.4, 8, "url(#gloss)"),
            round_rect(inset - 2, top + 4, w - 2 * inset + 4, bot - top - 8, 7, "none",
                       f' stroke="{GOLD_L}" stroke-opacity="0.8" stroke-width="1.5" stroke-dasharray="6 4"')]
    size = fit_size(label, w - 2 * inset - 64, 42, 1.0)
    body.append(text(w / 2, (top + bot) / 2 + size * 0.36, label, size, WHITE, stroke=ink, sw=size * 0.17,
                     spacing=1.0))
    for sx in (inset + 18, w - inset - 18):
        body.append(star_shape(sx, (top + bot) / 2, 11, 4.6, GOLD_L, f' stroke="{GOLD_DD}" stroke-width="1.2"'))
    return document(w, h, "".join(body), defs)
