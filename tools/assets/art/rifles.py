"""The four rifles of the shop, each drawn from its own description, and the shop's card
for each."""

from .icons import button_icon
from .lettering import fit_size
from .palette import GOLD, GOLD_D, GOLD_DD, GOLD_L, NAVY, NAVY_D, NAVY_DD, TEXT_SOFT, WHITE
from .svg import circle, document, linear_gradient, radial_gradient, round_rect, shadow_filter, text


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


def draw_rifle(r, uid):
    """A side view of rifle r, muzzle to the right, about 440 x 110 units, bore on y = 0."""
    sl, sm, sd = r["stock"]
    ml, md = r["metal"]
    defs = (linear_gradient(f"{uid}st", [(0, sl), (0.5, sm), (1, sd)])
            + linear_gradient(f"{uid}mt", [(0, ml), (0.5, md), (1, "#0b0d10")])
            + linear_gradient(f"{uid}sc", [(0, "#7b8794"), (0.35, "#2a323a"), (1, "#07090b")])
            + linear_gradient(f"{uid}gl", [(0, "#9ff0ff"), (1, "#1d6f9a")]))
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
        o.append('<path d="M0,-8 C24,-11 52,-12 74,-8" fill="none" stroke="#fff" stroke-opacity="0.25" '
                 'stroke-width="2"/>')
        o.append('<rect x="-2" y="-13" width="6" height="50" rx="2" fill="#111417"/>')  # butt pad
    else:
        # a skeleton stock: cheek rest and butt
        o.append('<rect x="-2" y="-15" width="7" height="47" rx="2" fill="#111417"/>')
        o.append(f'<rect x="14" y="-26" width="44" height="6" rx="2" fill="url(#{uid}mt)"{line}/>')
        o.append('<rect x="26" y="-22" width="4" height="6" fill="#111417"/><rect x="44" y="-22" width="4" '
                 'height="6" fill="#111417"/>')
    # Receiver.
    o.append(f'<rect x="112" y="-14" width="92" height="16" rx="3" fill="url(#{uid}mt)"{line}/>')
    # Barrel.
    end = 440 if not (r["supp"] or r["brake"]) else 404
    o.append(f'<path d="M200,-12 L{end},-9.5 L{end},-3.5 L200,-1 Z" fill="url(#{uid}mt)"{line}/>')
    if r["rail"]:
        # handguard with slots instead of a wooden fore-end
        o.append(f'<rect x="204" y="-16" width="120" height="24" rx="3" fill="url(#{uid}st)"{line}/>')
        for k in range(6):
            o.append(f'<rect x="{214 + k * 18}" y="-9" width="11" height="9" rx="2" fill="#06080a" '
                     f'opacity="0.8"/>')
    if r["brake"]:
        o.append(f'<rect x="402" y="-13" width="36" height="13" rx="2" fill="url(#{uid}mt)"{line}/>')
        for k in range(3):
            o.append(f'<rect x="{408 + k * 10}" y="-10" width="5" height="7" fill="#05080b"/>')
    if r["supp"]:
        o.append(f'<rect x="384" y="-17" width="58" height="21" rx="5" fill="url(#{uid}sc)"{line}/>')
        for k in range(4):
            o.append(f'<path d="M{394 + k * 12},-16 v19" stroke="#000" stroke-opacity="0.35" '
                     f'stroke-width="1.2"/>')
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
    o.append(f'<rect x="{x0 + L * 0.42}" y="{y - tube - 9}" width="16" height="10" rx="2" '
             f'fill="url(#{uid}sc)"{line}/>')
    o.append(f'<rect x="{x0 + L * 0.42 + 2}" y="{y + tube - 1}" width="12" height="7" rx="2" '
             f'fill="url(#{uid}sc)"{line}/>')
    o.append(f'<path d="M{x0 + 8},{y - 5} L{x0 + L - 14},{y - 5}" stroke="#fff" stroke-opacity="0.3" '
             f'stroke-width="2"/>')
    o.append(f'<ellipse cx="{x0 + L - 1}" cy="{y}" rx="3" ry="11" fill="url(#{uid}gl)"/>')
    if r["bipod"]:
        o.append('<path d="M300,8 L318,44 M306,8 L334,42" stroke="#15191d" stroke-width="4" '
                 'stroke-linecap="round"/>')
        o.append('<rect x="294" y="4" width="18" height="8" rx="2" fill="#15191d"/>')
    # Sling swivels.
    o.append(circle(58, 31, 3, "none", ' stroke="#15191d" stroke-width="2"'))
    return defs, "".join(o)


def shop_card(w, h, idx):
    """The shop's card for rifle idx (from 0): its number, name and kind, the rifle, its fire
    delay and rate of fire, and the call to hunt with it."""
    r = RIFLES[idx]
    defs = (shadow_filter("sh", 0, 4, 4, 0.6)
            + linear_gradient("card", [(0, "#15527f"), (0.55, NAVY), (1, NAVY_D)])
            + linear_gradient("edge", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + linear_gradient("panel", [(0, "#041726", 0.85), (1, "#052038", 0.7)])
            + linear_gradient("pill", [(0, GOLD_L), (0.5, GOLD), (1, GOLD_D)])
            + linear_gradient("shine", [(0, WHITE, 0.14), (1, WHITE, 0)], 0, 0, 1, 1))
    body = ['<g filter="url(#sh)">', round_rect(4, 4, w - 8, h - 12, 22, "url(#edge)"), "</g>",
            round_rect(7.5, 7.5, w - 15, h - 19, 18.5, "url(#card)"),
            f'<path d="M26,7.5 H{w * 0.45} L{w * 0.3},{h - 11.5} H7.5 V26 Z" fill="url(#shine)"/>']
    # Gun number and name.
    body.append(circle(40, 42, 19, GOLD, f' stroke="{GOLD_DD}" stroke-width="2"'))
    body.append(text(40, 50, str(idx + 1), 22, NAVY_D))
    name_size = fit_size(r["name"], 300, 34, 2)
    body.append(text(70, 53, r["name"], name_size, WHITE, "start", stroke=NAVY_DD, sw=5, spacing=2))
    body.append(text(72, 74, r["kind"], 13, TEXT_SOFT, "start", spacing=1.5, opacity=0.85))
    rd, rb = draw_rifle(r, "r")
    defs += rd + radial_gradient("spot", [(0, "#8fd8ff", 0.32), (1, "#8fd8ff", 0)], 0.5, 0.5, 0.5)
    # a soft light behind the rifle so dark finishes stand out from the card
    body.append('<ellipse cx="250" cy="152" rx="250" ry="62" fill="url(#spot)"/>')
    body.append(f'<g transform="translate(28 150) scale(1.0)">{rb}</g>')
    # Right-hand panel: fire delay, rate of fire, call to action.
    px = 488
    pw = w - px - 20
    body.append(round_rect(px, 20, pw, h - 44, 14, "url(#panel)",
                           f' stroke="{WHITE}" stroke-opacity="0.15" stroke-width="1"'))
    cx = px + pw / 2
    body.append(text(cx, 44, "FIRE DELAY", 14, GOLD_L, spacing=2))
    body.append(text(cx, 88, r["delay"], 40, WHITE, stroke=NAVY_DD, sw=4))
    body.append(text(cx, 112, "RATE OF FIRE", 11, TEXT_SOFT, spacing=1.5, opacity=0.85))
    for k in range(4):
        on = k < r["rate"]
        body.append(round_rect(cx - 58 + k * 30, 119, 26, 9, 4.5, GOLD if on else "#ffffff",
                               "" if on else ' fill-opacity="0.15"'))
    body.append(round_rect(px + 14, 142, pw - 28, 34, 17, "url(#pill)", f' stroke="{GOLD_DD}" stroke-width="1.5"'))
    body.append(text(cx - 8, 165, "HUNT", 18, NAVY_D, spacing=2))
    body.append(button_icon("play", cx + 36, 159, 13, NAVY_D))
    return document(w, h, "".join(body), defs)
