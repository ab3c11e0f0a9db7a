"""The game's name on the title screen, with a scope reticle for its O."""

from .lettering import fit_size, text_width
from .palette import CORAL, CORAL_D, CORAL_DD, GOLD, NAVY_D, NAVY_DD, NAVY_L, WHITE
from .svg import circle, document, linear_gradient, num, point_list, round_rect, shadow_filter, text


def title_logo(w, h):
    """The game's name in gold with a scope reticle for its O, over the subtitle ribbon."""
    defs = (shadow_filter("sh", 0, 5, 4, 0.6)
            + linear_gradient("gold", [(0, "#fff7c2"), (0.45, GOLD), (1, "#e06d00")])
            + linear_gradient("rib", [(0, NAVY_L), (1, NAVY_D)]))
    word = "PELAGOR"
    size = 118.0
    sp = 2.0
    size = fit_size(word, w - 40, size, sp)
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
    ret = [circle(ox, oy, ro, "none", f' stroke="{NAVY_DD}" stroke-width="{num(size * 0.25)}"'),
           circle(ox, oy, ro, "none", f' stroke="url(#gold)" stroke-width="{num(size * 0.14)}"')]
    for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1)]:
        ret.append(f'<path d="M{num(ox + dx * ro * 0.35)},{num(oy + dy * ro * 0.35)} '
                   f'L{num(ox + dx * ro * 1.35)},{num(oy + dy * ro * 1.35)}" '
                   f'stroke="{NAVY_DD}" stroke-width="{num(size * 0.09)}" stroke-linecap="round"/>')
        ret.append(f'<path d="M{num(ox + dx * ro * 0.38)},{num(oy + dy * ro * 0.38)} '
                   f'L{num(ox + dx * ro * 1.3)},{num(oy + dy * ro * 1.3)}" '
                   f'stroke="{CORAL}" stroke-width="{num(size * 0.035)}" stroke-linecap="round"/>')
    ret.append(circle(ox, oy, size * 0.05, CORAL, f' stroke="{NAVY_DD}" stroke-width="2"'))
    body = [f'<g filter="url(#sh)">{"".join(letters)}{"".join(ret)}</g>']
    # Subtitle ribbon.
    sub = "SHARK SNIPER"
    ss = 24
    sw_ = text_width(sub, ss, 6) + 60
    rx0 = (w - sw_) / 2
    left_tail = [(rx0 - 24, 160), (rx0 + 10, 160), (rx0 + 10, 200), (rx0 - 24, 200), (rx0 - 12, 180)]
    right_tail = [(rx0 + sw_ + 24, 160), (rx0 + sw_ - 10, 160), (rx0 + sw_ - 10, 200), (rx0 + sw_ + 24, 200),
                  (rx0 + sw_ + 12, 180)]
    body.append(f'<g filter="url(#sh)">'
                f'<polygon points="{point_list(left_tail)}" fill="{CORAL_D}"/>'
                f'<polygon points="{point_list(right_tail)}" fill="{CORAL_D}"/>'
                + round_rect(rx0, 154, sw_, 40, 8, CORAL, f' stroke="{CORAL_DD}" stroke-width="2.5"') + "</g>")
    body.append(text(w / 2, 183, sub, ss, WHITE, stroke=CORAL_DD, sw=3.5, spacing=6))
    return document(w, h, "".join(body), defs)
