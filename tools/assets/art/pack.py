"""Which drawing makes which picture, and writing the pack's SVG sources."""

import functools
import os

from .backgrounds import hunt_sea, hunt_waves, result_background, shop_background, splash_background
from .buttons import fire_button, hud_plate, result_badge, round_button, text_button
from .hud import (aim_cursor, blood_splash, bullet, bullet_box, compass_dial, compass_needle, hit_zone,
                  scope_view, stopwatch)
from .icons import (clock_icon, fin_icon, pause_icon, play_icon, shield_icon, speaker_icon, star_icon,
                    trophy_icon)
from .rifles import shop_card
from .sharks import result_shark, splash_shark, swim_frame
from .title import title_logo


# The drawing of each picture, by its name in assets/manifest.tsv without the extension. A
# drawing takes the picture's width and height from the manifest and returns its SVG.
PICTURES = {
    "BG_Splash_1_1-ipad": splash_background,
    "i_BG_Splash_1_1-hd": splash_background,
    "Tittle_1_1-ipad": title_logo,
    "Shark_Fish_1_1-ipad": splash_shark,
    "BT_Play_1_1-ipad": lambda w, h: text_button(w, h, "PLAY", "green", "play"),
    "BT_Sound_On_1_1-ipad": lambda w, h: round_button(w, lambda cx, cy, r: speaker_icon(cx, cy, r, True)),
    "BT_Sound_Off_1_2-ipad": lambda w, h: round_button(w, lambda cx, cy, r: speaker_icon(cx, cy, r, False)),
    "BT_Game_Center_1_1-ipad": lambda w, h: round_button(w, trophy_icon),
    "BT_Game_Center_2_1-ipad": lambda w, h: round_button(w, trophy_icon),
    "privacy_pol": lambda w, h: round_button(w, shield_icon, "navy"),
    "BG_Shop_1_1-ipad": shop_background,
    "Shop_1_1-ipad": lambda w, h: shop_card(w, h, 0),
    "Shop_1_2-ipad": lambda w, h: shop_card(w, h, 1),
    "Shop_1_3-ipad": lambda w, h: shop_card(w, h, 2),
    "Shop_1_4-ipad": lambda w, h: shop_card(w, h, 3),
    "BT_Back_1_1-ipad": lambda w, h: text_button(w, h, "BACK", "navy", "back"),
    "BT_Reset_1_1-ipad": lambda w, h: text_button(w, h, "RESET", "coral"),
    "BG_Play_Are_1_1-ipad": hunt_sea,
    "BG_Stable_PlayArea_1_1": hunt_waves,
    "Scope_1_2-ipad": scope_view,
    "BG_Play_Area_Scope-ipad": aim_cursor,
    "100_100": hit_zone,
    "D_Blood": blood_splash,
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
    "BG_Game_Over": result_background,
    "i_BG_Game_Over-hd": result_background,
    "BT_Level_Completed_1_1-ipad": lambda w, h: result_badge(w, h, "LEVEL COMPLETED", "green"),
    "BT_Game_Over_1_1-ipad": lambda w, h: result_badge(w, h, "GAME OVER", "coral"),
    "Fish_1_1_GameOver_-ipad": result_shark,
    "Clock_1_1-ipad": stopwatch,
    "BT_Next_1_1-ipad": lambda w, h: text_button(w, h, "NEXT", "green", "next", "right"),
    "BT_Restart_1_1-ipad": lambda w, h: text_button(w, h, "RESTART", "gold"),
}
# The hunted sharks' swim frames: seven of kind 1, four of kind 2.
for _frame in range(1, 8):
    PICTURES[f"Fish_1_{_frame}-ipad"] = functools.partial(swim_frame, 1, _frame)
for _frame in range(1, 5):
    PICTURES[f"Fish_2_{_frame}-ipad"] = functools.partial(swim_frame, 2, _frame)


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
    """Writes content to path unless the file already holds exactly that, so that an
    unchanged picture keeps its time stamp and is not rendered again. The new text goes to
    a temporary file first and replaces the old in one step. True when it wrote."""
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


def write_pack(manifest, out_dir):
    """Writes out_dir/<stem>.svg for every picture in the manifest. Returns the stems that
    have no drawing (their files are not written)."""
    os.makedirs(out_dir, exist_ok=True)
    missing = []
    for stem, w, h in read_manifest(manifest):
        draw = PICTURES.get(stem)
        if draw is None:
            missing.append(stem)
            continue
        write_if_changed(os.path.join(out_dir, stem + ".svg"), draw(w, h))
    return missing
