"""The display font: DejaVu Sans Bold, the family rsvg-convert finds through fontconfig.
Widths are measured with Pillow so that every word fits its button or plate."""

from PIL import ImageFont

FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FONT_FAMILY = "DejaVu Sans"

# Loaded fonts by size in quarter pixels.
_font_cache = {}


def text_width(s, size, spacing=0.0):
    """Advance width of s in DejaVu Sans Bold at size px, plus letter spacing."""
    key = round(size * 4)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(FONT_FILE, key)
    return _font_cache[key].getlength(s) / 4.0 + spacing * max(len(s) - 1, 0)


def fit_size(s, max_width, size, spacing=0.0):
    """The largest size <= size, in steps of half a pixel, at which s is at most max_width
    wide."""
    while size > 6 and text_width(s, size, spacing) > max_width:
        size -= 0.5
    return size
