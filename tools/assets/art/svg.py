"""The SVG every picture is written in: the document, gradients, filters, text and the
simple shapes, each returned as text. Numbers are written by num(), so that one picture's
source does not change from run to run or machine to machine."""

from .lettering import FONT_FAMILY
from .palette import WHITE


def num(v):
    """v as an SVG number: floats to two decimals without trailing zeros, ints as they are."""
    return ("%.2f" % v).rstrip("0").rstrip(".") if isinstance(v, float) else str(v)


def document(w, h, body, defs=""):
    """A whole SVG file of w x h pixels."""
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
        f"<defs>{defs}</defs>\n{body}\n</svg>\n"
    )


def gradient_stops(pairs):
    """Stops from (offset, colour) or (offset, colour, opacity) tuples."""
    out = []
    for p in pairs:
        off, col = p[0], p[1]
        op = f' stop-opacity="{num(p[2])}"' if len(p) > 2 else ""
        out.append(f'<stop offset="{num(off)}" stop-color="{col}"{op}/>')
    return "".join(out)


def linear_gradient(id_, pairs, x1=0, y1=0, x2=0, y2=1, units=None):
    """A linear gradient, top to bottom of the shape unless told otherwise."""
    u = f' gradientUnits="{units}"' if units else ""
    return (f'<linearGradient id="{id_}" x1="{num(x1)}" y1="{num(y1)}" x2="{num(x2)}" y2="{num(y2)}"{u}>'
            f"{gradient_stops(pairs)}</linearGradient>")


def radial_gradient(id_, pairs, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
    u = f' gradientUnits="{units}"' if units else ""
    fxy = ""
    if fx is not None:
        fxy = f' fx="{num(fx)}" fy="{num(fy)}"'
    return (f'<radialGradient id="{id_}" cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}"{fxy}{u}>'
            f"{gradient_stops(pairs)}</radialGradient>")


def shadow_filter(id_, dx=0, dy=3, blur=3, opacity=0.45, color="#000"):
    """A drop shadow under whatever the filter is applied to."""
    return (f'<filter id="{id_}" x="-30%" y="-30%" width="160%" height="160%">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{num(blur)}"/>'
            f'<feOffset dx="{num(dx)}" dy="{num(dy)}" result="o"/>'
            f'<feFlood flood-color="{color}" flood-opacity="{num(opacity)}"/>'
            f'<feComposite in2="o" operator="in"/>'
            f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')


def blur_filter(id_, sd):
    return (f'<filter id="{id_}" x="-50%" y="-50%" width="200%" height="200%">'
            f'<feGaussianBlur stdDeviation="{num(sd)}"/></filter>')


def text(x, y, s, size, fill=WHITE, anchor="middle", stroke=None, sw=0, spacing=0, opacity=None,
         extra=""):
    """s in the display font with its baseline at y; with stroke, an outline of width sw
    drawn under the letters."""
    st = ""
    if stroke:
        st = (f' stroke="{stroke}" stroke-width="{num(sw)}" stroke-linejoin="round" paint-order="stroke fill"')
    ls = f' letter-spacing="{num(spacing)}"' if spacing else ""
    op = f' opacity="{num(opacity)}"' if opacity is not None else ""
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{num(x)}" y="{num(y)}" font-family="{FONT_FAMILY}" font-weight="bold" '
            f'font-size="{num(size)}" text-anchor="{anchor}" fill="{fill}"{st}{ls}{op}{extra}>{s}</text>')


def round_rect(x, y, w, h, r, fill, extra=""):
    return (f'<rect x="{num(x)}" y="{num(y)}" width="{num(w)}" height="{num(h)}" rx="{num(r)}" '
            f'fill="{fill}"{extra}/>')


def circle(cx, cy, r, fill, extra=""):
    return f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}" fill="{fill}"{extra}/>'


def point_list(points):
    """(x, y) pairs as a polygon's or polyline's points attribute."""
    return " ".join(f"{num(x)},{num(y)}" for x, y in points)
