#!/usr/bin/python3
"""Composes mock screens from a built asset pack, to judge the art in place.

    preview.py ASSET_DIR OUT_DIR

Writes OUT_DIR/hunt.png (aimed at the centre), hunt_low.png (aimed low left), menu.png,
shop.png, result.png and result_lost.png, each 1024 x 768 and laid out in the game's design
coordinates (origin bottom left, sprites centred on their position), and sheet.png, every
picture of the pack on one grey contact sheet. Nothing here is part of the game; it only
shows how the pictures read together, which is worth a look after a change to the drawings
in tools/assets/art/ and before recording their new digests (README, Development).
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

W, H = 1024, 768
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def load(d, name):
    return Image.open(os.path.join(d, name)).convert("RGBA")


def put(canvas, img, x, y, scale=1.0, angle=0.0, flip=False, opacity=1.0):
    """Draws img centred on design point (x, y)."""
    if flip:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    if scale != 1.0:
        img = img.resize((max(1, round(img.width * scale)), max(1, round(img.height * scale))), Image.LANCZOS)
    if angle:
        img = img.rotate(-angle, resample=Image.BICUBIC, expand=True)
    if opacity < 1.0:
        a = img.getchannel("A").point(lambda v: int(v * opacity))
        img.putalpha(a)
    canvas.alpha_composite(img, (round(x - img.width / 2), round(H - y - img.height / 2)))


def label(canvas, text, x, y, size):
    """A white label centred on design point (x, y), as the engine's TTF labels are."""
    font = ImageFont.truetype(FONT, size)
    draw = ImageDraw.Draw(canvas)
    asc, desc = font.getmetrics()
    w = draw.textlength(text, font=font)
    top = H - y - (asc + desc) / 2
    draw.text((x - w / 2, top), text, font=font, fill=(255, 255, 255, 255))


def hunt(d, aim=(512, 384)):
    """The hunt with the aim point at `aim`: the sea is panned the opposite way."""
    c = Image.new("RGBA", (W, H), "black")
    sea = load(d, "BG_Play_Are_1_1-ipad.jpg")
    # sharks live in the sea picture's own coordinates
    put(sea, load(d, "Fish_1_3-ipad.png"), 512, 384, flip=True)
    put(sea, load(d, "Fish_2_2-ipad.png"), 250, 560, flip=True)
    put(sea, load(d, "Fish_1_6-ipad.png"), 820, 180, scale=0.7, opacity=180 / 255)
    put(sea, load(d, "Fish_1_1-ipad.png"), 140, 110)
    put(sea, load(d, "BG_Stable_PlayArea_1_1.png"), 512, 384)
    put(c, sea, 512 + (512 - aim[0]), 384 + (384 - aim[1]))
    put(c, load(d, "Scope_1_2-ipad.png"), 512, 384)
    put(c, load(d, "D_Blood.png"), 512, 384, opacity=0.0)
    put(c, load(d, "Target_1_1-ipad.png"), 165, 695)
    put(c, load(d, "Time_Remaing_1_1-ipad.png"), 512, 695)
    put(c, load(d, "BT_Level_1_1-ipad.png"), 860, 695)
    put(c, load(d, "BT_Shoting_1_1-ipad.png"), 925, 75)
    put(c, load(d, "Built_Box_1_1-ipad.png"), 202, 68)
    bullet = load(d, "Built_1_1-ipad.png")
    for k in range(1, 12):
        put(c, bullet, 50 + 15 * (k - 1), 69)
    label(c, "3/6", 165, 685, 36)
    label(c, "00:24", 512, 685, 36)
    label(c, "1", 860, 685, 36)
    put(c, load(d, "BT_Campass_1_1-ipad.png"), 935, 555)
    put(c, load(d, "BT_Campass_1_2-ipad.png"), 935, 555, angle=35)
    put(c, load(d, "BT_Back_1_1-ipad.png"), 110, 160, scale=0.7)
    put(c, load(d, "BT_Pause_1_1-ipad.png"), 70, 575)
    return c


def menu(d):
    c = load(d, "BG_Splash_1_1-ipad.jpg")
    put(c, load(d, "Shark_Fish_1_1-ipad.png"), 830, 300)
    put(c, load(d, "Tittle_1_1-ipad.png"), 410, 605)
    put(c, load(d, "BT_Play_1_1-ipad.png"), 578, 135)
    put(c, load(d, "BT_Sound_On_1_1-ipad.png"), 940, 700)
    put(c, load(d, "BT_Game_Center_1_1-ipad.png"), 240, 100)
    put(c, load(d, "privacy_pol.png"), 50, 710)
    return c


def shop(d):
    c = load(d, "BG_Shop_1_1-ipad.jpg")
    put(c, load(d, "BT_Back_1_1-ipad.png"), 155, 700, scale=0.8)
    put(c, load(d, "BT_Reset_1_1-ipad.png"), 869, 700)
    for k in range(4):
        put(c, load(d, f"Shop_1_{k + 1}-ipad.png"), 512, 395 - 255 * k)
    return c


def result(d, won=True):
    c = load(d, "BG_Game_Over.jpg")
    put(c, load(d, "BT_Level_Completed_1_1-ipad.png" if won else "BT_Game_Over_1_1-ipad.png"), 512, 695)
    put(c, load(d, "Fish_1_1_GameOver_-ipad.png"), 455, 285, scale=1.25)
    put(c, load(d, "Clock_1_1-ipad.png"), 512, 525)
    put(c, load(d, "BT_Reset_1_1-ipad.png"), 135, 210)
    put(c, load(d, "BT_Back_1_1-ipad.png"), 135, 100)
    put(c, load(d, "BT_Game_Center_2_1-ipad.png"), 885, 210)
    put(c, load(d, "BT_Next_1_1-ipad.png" if won else "BT_Restart_1_1-ipad.png"), 885, 100)
    label(c, "12", 550, 322, 46)
    return c


def sheet(d, cell=(224, 170), cols=8):
    names = sorted(n for n in os.listdir(d) if n.endswith((".png", ".jpg")))
    rows = (len(names) + cols - 1) // cols
    font = ImageFont.truetype(FONT.replace("-Bold", ""), 11)
    c = Image.new("RGBA", (cols * cell[0], rows * cell[1]), (122, 127, 134, 255))
    draw = ImageDraw.Draw(c)
    for i, n in enumerate(names):
        img = load(d, n)
        img.thumbnail((cell[0] - 8, cell[1] - 22), Image.LANCZOS)
        x, y = (i % cols) * cell[0], (i // cols) * cell[1]
        c.alpha_composite(img, (x + (cell[0] - img.width) // 2, y + 4 + (cell[1] - 22 - img.height) // 2))
        label_w = draw.textlength(n, font=font)
        draw.text((x + (cell[0] - label_w) / 2, y + cell[1] - 16), n, font=font, fill=(20, 24, 28, 255))
    return c


def main():
    d, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    hunt(d).convert("RGB").save(os.path.join(out, "hunt.png"))
    hunt(d, (300, 110)).convert("RGB").save(os.path.join(out, "hunt_low.png"))
    menu(d).convert("RGB").save(os.path.join(out, "menu.png"))
    shop(d).convert("RGB").save(os.path.join(out, "shop.png"))
    result(d).convert("RGB").save(os.path.join(out, "result.png"))
    result(d, False).convert("RGB").save(os.path.join(out, "result_lost.png"))
    sheet(d).convert("RGB").save(os.path.join(out, "sheet.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
