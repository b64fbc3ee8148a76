"""Drawing helpers for the content generator: a supersampled canvas, soft
shapes, gradients, outlined text and the small icon set the game uses."""

import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor: shapes are drawn 4x and scaled down

CJK_BOLD = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
CJK_REGULAR = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
LATIN_BOLD = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"
FONT_INDEX = {"jp": 0, "kr": 1, "en": 1}

# Palette: warm burrow browns, leaf greens, the marker orange and blue.
WALL = (120, 80, 25)
SAND = (250, 236, 200)
CREAM = (255, 248, 228)
BROWN = (110, 70, 30)
DARK_BROWN = (70, 42, 18)
ORANGE = (255, 122, 33)
GOLD = (255, 196, 40)
GREEN = (92, 176, 60)
LEAF = (60, 140, 50)
BLUE = (33, 150, 235)
SKY = (120, 200, 245)
RED = (228, 64, 52)
PURPLE = (112, 72, 170)
NIGHT = (40, 30, 80)
TEAL = (30, 150, 140)
GREY = (150, 150, 150)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

_font_cache = {}


def font(size, lang="en", bold=True):
    path = CJK_BOLD if bold else CJK_REGULAR
    key = (path, FONT_INDEX.get(lang, 1), int(size))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, int(size), index=key[1])
    return _font_cache[key]


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def lighter(c, t=0.3):
    return mix(c, WHITE, t)


def darker(c, t=0.3):
    return mix(c, BLACK, t)


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


class Canvas:
    """An RGBA picture of w x h points drawn at SS times the size."""

    def __init__(self, w, h, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.im = Image.new("RGBA", (w * SS, h * SS), bg)
        self.words = []  # every text drawn on the picture, for the words list

    def layer(self):
        return Image.new("RGBA", self.im.size, (0, 0, 0, 0))

    def mask(self):
        return Image.new("L", self.im.size, 0)

    def add(self, layer):
        self.im = Image.alpha_composite(self.im, layer)

    def result(self):
        return self.im.resize((self.w, self.h), Image.LANCZOS)

    # --- shapes, coordinates in points ---------------------------------
    @staticmethod
    def s(v):
        return v * SS

    def box(self, b):
        return [b[0] * SS, b[1] * SS, b[2] * SS - 1, b[3] * SS - 1]

    def shape_mask(self, kind, b, r=0, points=None, width=0):
        m = self.mask()
        d = ImageDraw.Draw(m)
        if kind == "rrect":
            d.rounded_rectangle(self.box(b), radius=r * SS, fill=255)
        elif kind == "ellipse":
            d.ellipse(self.box(b), fill=255)
        elif kind == "poly":
            d.polygon([(x * SS, y * SS) for x, y in points], fill=255)
        elif kind == "ring":
            d.ellipse(self.box(b), outline=255, width=int(width * SS))
        return m

    def fill(self, m, color, alpha=255):
        layer = Image.new("RGBA", self.im.size, rgba(color, 255))
        if alpha < 255:
            m = m.point(lambda v: v * alpha // 255)
        self._composite(layer, m)

    def _composite(self, layer, m):
        layer.putalpha(m)
        self.im = Image.alpha_composite(self.im, layer)

    def gradient(self, m, top, bottom, y0=None, y1=None, alpha=255):
        """Vertical gradient from `top` at y0 to `bottom` at y1 inside mask m."""
        y0 = 0 if y0 is None else y0
        y1 = self.h if y1 is None else y1
        col = Image.new("RGBA", (1, self.h * SS))
        px = col.load()
        for y in range(self.h * SS):
            t = min(1.0, max(0.0, (y / SS - y0) / max(1e-6, (y1 - y0))))
            c = mix(top, bottom, t)
            px[0, y] = (c[0], c[1], c[2], 255)
        layer = col.resize(self.im.size)
        if alpha < 255:
            m = m.point(lambda v: v * alpha // 255)
        self._composite(layer, m)

    def radial(self, cx, cy, r, color, inner_a=255, outer_a=0, power=1.0, hold=0.0):
        """A round glow of `color`: alpha inner_a inside `hold` x r, falling to
        outer_a at r with the given power."""
        n = max(2, int(2 * r))
        a = Image.new("L", (n, n), 0)
        px = a.load()
        c0 = (n - 1) / 2
        for y in range(n):
            for x in range(n):
                d = math.hypot(x - c0, y - c0) / (n / 2)
                if d >= 1:
                    v = outer_a if outer_a else 0
                elif d <= hold:
                    v = inner_a
                else:
                    t = ((d - hold) / (1 - hold)) ** power
                    v = inner_a + (outer_a - inner_a) * t
                px[x, y] = int(max(0, min(255, v)))
        big = max(2, int(2 * r * SS))
        a = a.resize((big, big), Image.BICUBIC)
        layer = Image.new("RGBA", (big, big), rgba(color))
        layer.putalpha(a)
        full = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        full.paste(layer, (int((cx - r) * SS), int((cy - r) * SS)))
        self.im = Image.alpha_composite(self.im, full)

    def shadow(self, m, offset=(0, 2), blur=2.0, alpha=90, color=BLACK):
        sh = m.filter(ImageFilter.GaussianBlur(blur * SS))
        moved = Image.new("L", sh.size, 0)
        moved.paste(sh, (int(offset[0] * SS), int(offset[1] * SS)))
        self.fill(moved, color, alpha)

    def outline(self, m, width, color, alpha=255):
        """A band of `width` points around the outside of mask m."""
        from PIL import ImageChops
        grown = m.filter(ImageFilter.MaxFilter(int(width * SS) * 2 + 1))
        band = ImageChops.subtract(grown, m)
        self.fill(band, color, alpha)

    # --- text ----------------------------------------------------------
    def text(self, xy, txt, size, color=WHITE, lang="en", stroke=0, stroke_color=DARK_BROWN,
             anchor="mm", shadow=None, max_width=None, spacing=0):
        self.words.append(txt)
        size = float(size)
        while max_width is not None and size > 6:
            f = font(size * SS, lang)
            bbox = ImageDraw.Draw(self.im).multiline_textbbox(
                (0, 0), txt, font=f, stroke_width=int(stroke * SS), anchor="la", spacing=spacing * SS)
            if (bbox[2] - bbox[0]) / SS <= max_width:
                break
            size -= 1
        f = font(size * SS, lang)
        pos = (xy[0] * SS, xy[1] * SS)
        if shadow:
            layer = self.layer()
            ImageDraw.Draw(layer).multiline_text(
                (pos[0] + shadow[0] * SS, pos[1] + shadow[1] * SS), txt, font=f,
                fill=rgba(shadow[2], shadow[3]), anchor=anchor, stroke_width=int(stroke * SS),
                stroke_fill=rgba(shadow[2], shadow[3]), align="center", spacing=spacing * SS)
            layer = layer.filter(ImageFilter.GaussianBlur(SS * 0.8))
            self.add(layer)
        layer = self.layer()
        ImageDraw.Draw(layer).multiline_text(
            pos, txt, font=f, fill=rgba(color), anchor=anchor, stroke_width=int(stroke * SS),
            stroke_fill=rgba(stroke_color), align="center", spacing=spacing * SS)
        self.add(layer)
        return size

    def gradient_text(self, xy, txt, size, top, bottom, lang="en", stroke=3, stroke_color=DARK_BROWN,
                      max_width=None, shadow=True):
        """Bold title text with a vertical gradient, an outline and a soft shadow."""
        self.words.append(txt)
        size = float(size)
        while max_width is not None and size > 6:
            f = font(size * SS, lang)
            bb = ImageDraw.Draw(self.im).textbbox((0, 0), txt, font=f, stroke_width=int(stroke * SS))
            if (bb[2] - bb[0]) / SS <= max_width:
                break
            size -= 1
        f = font(size * SS, lang)
        pos = (xy[0] * SS, xy[1] * SS)
        m_stroke = self.mask()
        ImageDraw.Draw(m_stroke).text(pos, txt, font=f, fill=255, anchor="mm",
                                      stroke_width=int(stroke * SS), stroke_fill=255)
        m_fill = self.mask()
        ImageDraw.Draw(m_fill).text(pos, txt, font=f, fill=255, anchor="mm")
        if shadow:
            self.shadow(m_stroke, offset=(0, 2.5), blur=1.5, alpha=110)
        self.fill(m_stroke, stroke_color)
        bb = m_fill.getbbox() or (0, 0, 1, 1)
        self.gradient(m_fill, top, bottom, y0=bb[1] / SS, y1=bb[3] / SS)
        # a glossy line on the upper half of the letters
        gloss = self.mask()
        ImageDraw.Draw(gloss).rectangle([0, bb[1], self.im.size[0], bb[1] + (bb[3] - bb[1]) * 0.42], fill=70)
        from PIL import ImageChops
        self.fill(ImageChops.multiply(gloss, m_fill), WHITE)


def save(img, root, rel):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
    return rel


# --- composite pieces ----------------------------------------------------

def soft_button(c, b, color, r=None, lip=4, gloss=True, border=True):
    """A rounded button body inside box b with a darker lip below it."""
    x0, y0, x1, y1 = b
    if r is None:
        r = min(18, (y1 - y0) / 2)
    body = (x0, y0, x1, y1 - lip)
    lipbox = (x0, y0 + lip, x1, y1)
    c.shadow(c.shape_mask("rrect", lipbox, r), offset=(0, 1.5), blur=1.5, alpha=80)
    c.fill(c.shape_mask("rrect", lipbox, r), darker(color, 0.38))
    m = c.shape_mask("rrect", body, r)
    c.gradient(m, lighter(color, 0.28), darker(color, 0.06), y0=y0, y1=y1 - lip)
    if gloss:
        gh = (y1 - lip - y0) * 0.46
        c.fill(c.shape_mask("rrect", (x0 + 4, y0 + 3, x1 - 4, y0 + 3 + gh), max(2, r - 3)), WHITE, 70)
    if border:
        inner = c.shape_mask("rrect", (x0 + 2, y0 + 2, x1 - 2, y1 - lip - 2), max(1, r - 2))
        from PIL import ImageChops
        c.fill(ImageChops.subtract(m, inner), darker(color, 0.25), 120)


def round_button(c, cx, cy, rad, color, lip=3):
    soft_button(c, (cx - rad, cy - rad, cx + rad, cy + rad + lip), color, r=rad, lip=lip)


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        a = math.radians(rot + i * 180 / n)
        r = ro if i % 2 == 0 else ri
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(c, cx, cy, ro, fill=GOLD, outline=DARK_BROWN, ow=2.0, ri_ratio=0.5, gloss=True):
    pts = star_points(cx, cy, ro, ro * ri_ratio)
    m = c.shape_mask("poly", None, points=pts)
    if outline is not None:
        c.outline(m, ow, outline)
    c.gradient(m, lighter(fill, 0.45), darker(fill, 0.12), y0=cy - ro, y1=cy + ro)
    if gloss:
        g = c.shape_mask("poly", None, points=star_points(cx, cy - ro * 0.08, ro * 0.55, ro * 0.28))
        c.fill(g, WHITE, 60)


# --- icons: each draws into box b = (x0, y0, x1, y1) ----------------------

def _d(c, layer):
    return ImageDraw.Draw(layer)


def icon_lock(c, b, body=(245, 190, 40), shackle=(150, 150, 160), body_from=0.38):
    """A padlock in box b; its body starts `body_from` of the height down."""
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    ring_h = h * body_from / 0.38 * 0.75
    ring = c.shape_mask("ring", (x0 + w * 0.2, y0, x1 - w * 0.2, y0 + ring_h), width=min(w, h * 0.8) * 0.13)
    cut = c.mask()
    ImageDraw.Draw(cut).rectangle(c.box((x0, y0 + h * (body_from + 0.02), x1, y1)), fill=255)
    from PIL import ImageChops
    ring = ImageChops.subtract(ring, cut)
    c.outline(ring, 1.5, DARK_BROWN)
    c.gradient(ring, lighter(shackle, 0.4), darker(shackle, 0.2), y0=y0, y1=y0 + h * body_from)
    bodybox = (x0, y0 + h * body_from, x1, y1)
    m = c.shape_mask("rrect", bodybox, w * 0.16)
    c.outline(m, 1.5, DARK_BROWN)
    c.gradient(m, lighter(body, 0.35), darker(body, 0.15), y0=bodybox[1], y1=bodybox[3])
    kx, ky = (x0 + x1) / 2, y0 + h * 0.62
    c.fill(c.shape_mask("ellipse", (kx - w * 0.09, ky - w * 0.09, kx + w * 0.09, ky + w * 0.09)), DARK_BROWN)
    c.fill(c.shape_mask("rrect", (kx - w * 0.04, ky, kx + w * 0.04, ky + h * 0.2), 1), DARK_BROWN)


def icon_clock(c, b, face=WHITE, rim=ORANGE):
    x0, y0, x1, y1 = b
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    r = min(x1 - x0, y1 - y0) / 2
    m = c.shape_mask("ellipse", b)
    c.outline(m, 1.5, DARK_BROWN)
    c.gradient(m, lighter(rim, 0.3), darker(rim, 0.2), y0=y0, y1=y1)
    c.fill(c.shape_mask("ellipse", (cx - r * 0.72, cy - r * 0.72, cx + r * 0.72, cy + r * 0.72)), face)
    layer = c.layer()
    d = ImageDraw.Draw(layer)
    d.line([(cx * SS, cy * SS), (cx * SS, (cy - r * 0.55) * SS)], fill=rgba(DARK_BROWN), width=int(r * 0.16 * SS))
    d.line([(cx * SS, cy * SS), ((cx + r * 0.4) * SS, (cy + r * 0.1) * SS)], fill=rgba(DARK_BROWN), width=int(r * 0.16 * SS))
    c.add(layer)
    c.fill(c.shape_mask("ellipse", (cx - r * 0.12, cy - r * 0.12, cx + r * 0.12, cy + r * 0.12)), RED)


def icon_lens(c, b, glass=(170, 225, 255), rim=ORANGE):
    x0, y0, x1, y1 = b
    w = x1 - x0
    cx, cy, r = x0 + w * 0.42, y0 + w * 0.42, w * 0.32
    layer = c.layer()
    d = ImageDraw.Draw(layer)
    d.line([((cx + r * 0.7) * SS, (cy + r * 0.7) * SS), ((x1 - w * 0.06) * SS, (y1 - w * 0.06) * SS)],
           fill=rgba(DARK_BROWN), width=int(w * 0.17 * SS))
    d.line([((cx + r * 0.8) * SS, (cy + r * 0.8) * SS), ((x1 - w * 0.1) * SS, (y1 - w * 0.1) * SS)],
           fill=rgba(BROWN), width=int(w * 0.1 * SS))
    c.add(layer)
    ring = c.shape_mask("ellipse", (cx - r, cy - r, cx + r, cy + r))
    c.outline(ring, 1.5, DARK_BROWN)
    c.fill(ring, rim)
    g = c.shape_mask("ellipse", (cx - r * 0.74, cy - r * 0.74, cx + r * 0.74, cy + r * 0.74))
    c.gradient(g, lighter(glass, 0.5), glass, y0=cy - r, y1=cy + r)
    c.fill(c.shape_mask("ellipse", (cx - r * 0.5, cy - r * 0.55, cx - r * 0.05, cy - r * 0.2)), WHITE, 200)


def icon_bulb(c, b, glow=(255, 220, 80)):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    cx = (x0 + x1) / 2
    r = w * 0.42
    cy = y0 + r + h * 0.02
    m = c.shape_mask("ellipse", (cx - r, cy - r, cx + r, cy + r))
    neck = c.shape_mask("poly", None, points=[(cx - r * 0.62, cy + r * 0.6), (cx + r * 0.62, cy + r * 0.6),
                                              (cx + r * 0.42, y1 - h * 0.22), (cx - r * 0.42, y1 - h * 0.22)])
    from PIL import ImageChops
    glass = ImageChops.lighter(m, neck)
    c.outline(glass, 1.5, DARK_BROWN)
    c.gradient(glass, lighter(glow, 0.6), darker(glow, 0.05), y0=y0, y1=y1 - h * 0.2)
    c.fill(c.shape_mask("ellipse", (cx - r * 0.6, cy - r * 0.7, cx - r * 0.1, cy - r * 0.15)), WHITE, 190)
    base = c.shape_mask("rrect", (cx - r * 0.5, y1 - h * 0.24, cx + r * 0.5, y1 - h * 0.02), 3)
    c.outline(base, 1.2, DARK_BROWN)
    c.gradient(base, (200, 200, 210), (120, 120, 135), y0=y1 - h * 0.24, y1=y1)
    layer = c.layer()
    d = ImageDraw.Draw(layer)
    for k in (0.35, 0.6):
        yy = (y1 - h * 0.24 + h * 0.22 * k) * SS
        d.line([((cx - r * 0.5) * SS, yy), ((cx + r * 0.5) * SS, yy)], fill=(90, 90, 100, 255), width=SS)
    c.add(layer)


def icon_bolt(c, b, color=(255, 215, 40)):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    pts = [(0.58, 0.0), (0.14, 0.56), (0.44, 0.56), (0.34, 1.0), (0.86, 0.38), (0.54, 0.38), (0.7, 0.0)]
    pts = [(x0 + px * w, y0 + py * h) for px, py in pts]
    m = c.shape_mask("poly", None, points=pts)
    c.outline(m, 2, DARK_BROWN)
    c.gradient(m, lighter(color, 0.6), darker(color, 0.1), y0=y0, y1=y1)


def icon_hand(c, b, skin=(255, 224, 189), line=DARK_BROWN, sleeve=BLUE):
    """A hand pointing up with the fingertip at the top centre of b."""
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    cx = (x0 + x1) / 2
    fw = w * 0.22
    from PIL import ImageChops
    finger = c.shape_mask("rrect", (cx - fw / 2, y0, cx + fw / 2, y0 + h * 0.62), fw / 2)
    palm = c.shape_mask("rrect", (cx - w * 0.36, y0 + h * 0.4, cx + w * 0.42, y0 + h * 0.86), w * 0.16)
    knuckles = c.mask()
    for i, kx in enumerate((cx + fw * 0.5, cx + fw * 1.4)):
        ImageDraw.Draw(knuckles).rounded_rectangle(
            c.box((kx - fw * 0.1, y0 + h * (0.36 + 0.03 * i), kx + fw * 0.85, y0 + h * 0.62)), radius=fw * SS / 2, fill=255)
    thumb = c.shape_mask("rrect", (cx - w * 0.5, y0 + h * 0.46, cx - w * 0.08, y0 + h * 0.62), h * 0.08)
    hand = ImageChops.lighter(ImageChops.lighter(finger, palm), ImageChops.lighter(knuckles, thumb))
    c.outline(hand, max(1.2, w * 0.03), line)
    c.gradient(hand, lighter(skin, 0.3), darker(skin, 0.08), y0=y0, y1=y0 + h * 0.86)
    cuff = c.shape_mask("rrect", (cx - w * 0.34, y0 + h * 0.82, cx + w * 0.4, y1), 3)
    c.outline(cuff, max(1.2, w * 0.03), line)
    c.gradient(cuff, lighter(sleeve, 0.3), darker(sleeve, 0.15), y0=y0 + h * 0.82, y1=y1)
    c.fill(c.shape_mask("rrect", (cx - fw * 0.28, y0 + h * 0.03, cx + fw * 0.28, y0 + h * 0.12), fw * 0.2), WHITE, 160)


def icon_speaker(c, b, color=WHITE, on=True):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    pts = [(0.05, 0.35), (0.28, 0.35), (0.55, 0.1), (0.55, 0.9), (0.28, 0.65), (0.05, 0.65)]
    m = c.shape_mask("poly", None, points=[(x0 + px * w, y0 + py * h) for px, py in pts])
    c.outline(m, 1.5, darker(color, 0.6))
    c.fill(m, color)
    layer = c.layer()
    d = ImageDraw.Draw(layer)
    if on:
        for k, rr in enumerate((0.22, 0.38)):
            bb = [(x0 + w * (0.55 - rr)) * SS, (y0 + h * (0.5 - rr * 1.1)) * SS,
                  (x0 + w * (0.55 + rr)) * SS, (y0 + h * (0.5 + rr * 1.1)) * SS]
            d.arc(bb, -50, 50, fill=rgba(color), width=int(w * 0.08 * SS))
    else:
        for a, bb in (((0.68, 0.3), (0.95, 0.7)), ((0.68, 0.7), (0.95, 0.3))):
            d.line([((x0 + a[0] * w) * SS, (y0 + a[1] * h) * SS), ((x0 + bb[0] * w) * SS, (y0 + bb[1] * h) * SS)],
                   fill=rgba(color), width=int(w * 0.1 * SS))
    c.add(layer)


def icon_line(c, pts, color, width, closed=False):
    layer = c.layer()
    d = ImageDraw.Draw(layer)
    p = [(x * SS, y * SS) for x, y in pts]
    if closed:
        p = p + [p[0]]
    d.line(p, fill=rgba(color), width=int(width * SS), joint="curve")
    r = width * SS / 2
    for x, y in p:
        d.ellipse([x - r, y - r, x + r, y + r], fill=rgba(color))
    c.add(layer)


def icon_home(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    roof = [(x0 + w * 0.5, y0), (x1, y0 + h * 0.48), (x0, y0 + h * 0.48)]
    body = (x0 + w * 0.16, y0 + h * 0.42, x1 - w * 0.16, y1)
    from PIL import ImageChops
    m = ImageChops.lighter(c.shape_mask("poly", None, points=roof), c.shape_mask("rrect", body, 2))
    door = c.shape_mask("rrect", (x0 + w * 0.4, y0 + h * 0.62, x1 - w * 0.4, y1 + 1), 2)
    m = ImageChops.subtract(m, door)
    c.outline(m, 1.5, (0, 0, 0), 60)
    c.fill(m, color)


def icon_retry(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w = x1 - x0
    layer = c.layer()
    d = ImageDraw.Draw(layer)
    d.arc([(x0 + w * 0.1) * SS, (y0 + w * 0.1) * SS, (x1 - w * 0.1) * SS, (y1 - w * 0.1) * SS], 40, 330,
          fill=rgba(color), width=int(w * 0.16 * SS))
    c.add(layer)
    cx, cy, r = (x0 + x1) / 2, (y0 + y1) / 2, w * 0.4
    a = math.radians(330)
    tx, ty = cx + r * math.cos(a), cy + r * math.sin(a)
    m = c.shape_mask("poly", None, points=[(tx - w * 0.22, ty - w * 0.05), (tx + w * 0.14, ty - w * 0.18), (tx + w * 0.06, ty + w * 0.2)])
    c.fill(m, color)


def icon_next(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    for k in (0.0, 0.42):
        m = c.shape_mask("poly", None, points=[(x0 + w * k, y0), (x0 + w * (k + 0.55), y0 + h / 2), (x0 + w * k, y1)])
        c.fill(m, color)


def icon_gear(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    r = (x1 - x0) / 2
    pts = []
    for i in range(32):
        a = math.radians(i * 360 / 32)
        rr = r if (i // 2) % 2 == 0 else r * 0.74
        pts.append((cx + rr * math.cos(a + math.radians(5.6)), cy + rr * math.sin(a + math.radians(5.6))))
    from PIL import ImageChops
    m = ImageChops.subtract(c.shape_mask("poly", None, points=pts),
                            c.shape_mask("ellipse", (cx - r * 0.32, cy - r * 0.32, cx + r * 0.32, cy + r * 0.32)))
    c.outline(m, 1.2, (0, 0, 0), 60)
    c.fill(m, color)


def icon_arrow_left(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    pts = [(0, 0.5), (0.5, 0.05), (0.5, 0.3), (1, 0.3), (1, 0.7), (0.5, 0.7), (0.5, 0.95)]
    m = c.shape_mask("poly", None, points=[(x0 + px * w, y0 + py * h) for px, py in pts])
    c.outline(m, 1.2, (0, 0, 0), 60)
    c.fill(m, color)


def icon_share(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w = x1 - x0
    p = [(x0 + w * 0.78, y0 + w * 0.2), (x0 + w * 0.22, y0 + w * 0.5), (x0 + w * 0.78, y0 + w * 0.8)]
    icon_line(c, p, color, w * 0.09)
    for x, y in p:
        c.fill(c.shape_mask("ellipse", (x - w * 0.16, y - w * 0.16, x + w * 0.16, y + w * 0.16)), color)


def icon_bubble(c, b, color=WHITE, inner=GOLD):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    from PIL import ImageChops
    m = ImageChops.lighter(c.shape_mask("rrect", (x0, y0, x1, y0 + h * 0.78), h * 0.25),
                           c.shape_mask("poly", None, points=[(x0 + w * 0.2, y0 + h * 0.7), (x0 + w * 0.45, y0 + h * 0.7), (x0 + w * 0.18, y1)]))
    c.outline(m, 1.2, (0, 0, 0), 60)
    c.fill(m, color)
    star(c, x0 + w / 2, y0 + h * 0.4, h * 0.27, fill=inner, outline=None, gloss=False)


def icon_trophy(c, b, color=GOLD):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    cx = (x0 + x1) / 2
    from PIL import ImageChops
    cup = c.shape_mask("poly", None, points=[(x0 + w * 0.2, y0), (x1 - w * 0.2, y0), (x1 - w * 0.26, y0 + h * 0.45),
                                             (cx + w * 0.08, y0 + h * 0.62), (cx - w * 0.08, y0 + h * 0.62), (x0 + w * 0.26, y0 + h * 0.45)])
    handles = ImageChops.lighter(c.shape_mask("ring", (x0, y0 + h * 0.06, x0 + w * 0.42, y0 + h * 0.42), width=w * 0.08),
                                 c.shape_mask("ring", (x1 - w * 0.42, y0 + h * 0.06, x1, y0 + h * 0.42), width=w * 0.08))
    stem = c.shape_mask("rrect", (cx - w * 0.07, y0 + h * 0.55, cx + w * 0.07, y0 + h * 0.82), 1)
    base = c.shape_mask("rrect", (cx - w * 0.28, y0 + h * 0.8, cx + w * 0.28, y1), 3)
    m = ImageChops.lighter(ImageChops.lighter(cup, handles), ImageChops.lighter(stem, base))
    c.outline(m, 1.5, DARK_BROWN)
    c.gradient(m, lighter(color, 0.5), darker(color, 0.2), y0=y0, y1=y1)
    star(c, cx, y0 + h * 0.25, w * 0.13, fill=WHITE, outline=None, gloss=False)


def icon_podium(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    for (a, bb, top, col) in ((0.0, 0.34, 0.55, (200, 200, 210)), (0.33, 0.67, 0.3, GOLD), (0.66, 1.0, 0.7, (220, 140, 80))):
        m = c.shape_mask("rrect", (x0 + w * a, y0 + h * top, x0 + w * bb, y1), 2)
        c.outline(m, 1.2, DARK_BROWN)
        c.gradient(m, lighter(col, 0.4), darker(col, 0.1), y0=y0 + h * top, y1=y1)
    star(c, x0 + w * 0.5, y0 + h * 0.13, h * 0.14, fill=GOLD, outline=DARK_BROWN, ow=1)


def icon_people(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    for (cx, sc, a) in ((x0 + w * 0.68, 0.8, 170), (x0 + w * 0.4, 1.0, 255)):
        r = h * 0.18 * sc
        cy = y0 + h * 0.28 + (1 - sc) * h * 0.2
        from PIL import ImageChops
        m = ImageChops.lighter(c.shape_mask("ellipse", (cx - r, cy - r, cx + r, cy + r)),
                               c.shape_mask("rrect", (cx - r * 2, cy + r * 1.2, cx + r * 2, cy + r * 1.2 + h * 0.42 * sc), r * 1.4))
        c.fill(m, color, a)


def icon_controller(c, b, color=WHITE, accent=GREEN):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    from PIL import ImageChops
    m = ImageChops.lighter(c.shape_mask("rrect", (x0, y0 + h * 0.15, x1, y0 + h * 0.7), h * 0.28),
                           ImageChops.lighter(c.shape_mask("ellipse", (x0, y0 + h * 0.3, x0 + w * 0.38, y1)),
                                              c.shape_mask("ellipse", (x1 - w * 0.38, y0 + h * 0.3, x1, y1))))
    c.outline(m, 1.2, (0, 0, 0), 70)
    c.fill(m, color)
    px, py, s = x0 + w * 0.26, y0 + h * 0.45, w * 0.07
    c.fill(c.shape_mask("rrect", (px - s * 2.2, py - s * 0.7, px + s * 2.2, py + s * 0.7), 1), darker(color, 0.6))
    c.fill(c.shape_mask("rrect", (px - s * 0.7, py - s * 2.2, px + s * 0.7, py + s * 2.2), 1), darker(color, 0.6))
    for (dx, dy, col) in ((0.68, 0.45, accent), (0.8, 0.32, RED), (0.8, 0.58, BLUE), (0.92, 0.45, GOLD)):
        rr = w * 0.055
        c.fill(c.shape_mask("ellipse", (x0 + w * dx - rr, y0 + h * dy - rr, x0 + w * dx + rr, y0 + h * dy + rr)), col)


def icon_grid(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w = (x1 - x0) / 2
    cols = [RED, GOLD, GREEN, BLUE]
    for i in range(4):
        gx, gy = x0 + (i % 2) * w, y0 + (i // 2) * w
        m = c.shape_mask("rrect", (gx + 1.5, gy + 1.5, gx + w - 1.5, gy + w - 1.5), w * 0.25)
        c.outline(m, 1, WHITE)
        c.fill(m, cols[i])


def icon_envelope(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    m = c.shape_mask("rrect", b, 3)
    c.outline(m, 1.2, (0, 0, 0), 70)
    c.fill(m, color)
    icon_line(c, [(x0 + 2, y0 + 2), ((x0 + x1) / 2, (y0 + y1) / 2 + 1), (x1 - 2, y0 + 2)], darker(color, 0.45), 1.6)


def bug(c, cx, cy, size, col, angle=0):
    """The marker beetle, `size` points long, turned clockwise by `angle` degrees."""
    sub = Canvas(int(math.ceil(size)) + 2, int(math.ceil(size)) + 2)
    k = size / 30.0
    o = 1

    def B(x0, y0, x1, y1):
        return (o + x0 * k, o + y0 * k, o + x1 * k, o + y1 * k)
    body = sub.shape_mask("ellipse", B(6, 7, 24, 28))
    sub.fill(sub.shape_mask("ellipse", B(10, 2, 20, 11)), DARK_BROWN)
    for x in (11.5, 18.5):
        sub.fill(sub.shape_mask("ellipse", B(x - 1.6, 4.2, x + 1.6, 7.4)), WHITE)
    sub.outline(body, 1.2 * k, DARK_BROWN)
    sub.gradient(body, lighter(col, 0.35), darker(col, 0.15), y0=o + 7 * k, y1=o + 28 * k)
    icon_line(sub, [(o + 15 * k, o + 8 * k), (o + 15 * k, o + 27.5 * k)], DARK_BROWN, 1.0 * k)
    for (x, y) in ((11, 14), (19, 14), (10.5, 21), (19.5, 21)):
        sub.fill(sub.shape_mask("ellipse", B(x - 1.8, y - 1.8, x + 1.8, y + 1.8)), DARK_BROWN, 200)
    sub.fill(sub.shape_mask("ellipse", B(9, 9, 14, 13)), WHITE, 150)
    im = sub.im.rotate(-angle, resample=Image.BICUBIC)
    lay = c.layer()
    lay.paste(im, (int((cx - sub.w / 2) * SS), int((cy - sub.h / 2) * SS)), im)
    c.add(lay)


def icon_versus(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    s = min(w, h) * 0.78
    bug(c, x0 + w * 0.28, y0 + h * 0.58, s, (255, 122, 33), angle=60)
    bug(c, x1 - w * 0.28, y0 + h * 0.42, s, (33, 184, 255), angle=-120)
    star(c, x0 + w * 0.5, y0 + h * 0.5, min(w, h) * 0.14, fill=GOLD, outline=DARK_BROWN, ow=1, gloss=False)


def icon_moon(c, b, color=(255, 230, 140)):
    x0, y0, x1, y1 = b
    w = x1 - x0
    from PIL import ImageChops
    m = ImageChops.subtract(c.shape_mask("ellipse", b),
                            c.shape_mask("ellipse", (x0 + w * 0.3, y0 - w * 0.12, x1 + w * 0.22, y1 - w * 0.3)))
    c.outline(m, 1.2, darker(color, 0.6))
    c.gradient(m, lighter(color, 0.4), color, y0=y0, y1=y1)


def icon_cross(c, b, color=RED, outline=WHITE):
    x0, y0, x1, y1 = b
    w = x1 - x0
    m = c.mask()
    d = ImageDraw.Draw(m)
    for p in (((x0 + w * 0.15, y0 + w * 0.15), (x1 - w * 0.15, y1 - w * 0.15)),
              ((x1 - w * 0.15, y0 + w * 0.15), (x0 + w * 0.15, y1 - w * 0.15))):
        d.line([(p[0][0] * SS, p[0][1] * SS), (p[1][0] * SS, p[1][1] * SS)], fill=255, width=int(w * 0.22 * SS))
        for (x, y) in p:
            r = w * 0.11 * SS
            d.ellipse([x * SS - r, y * SS - r, x * SS + r, y * SS + r], fill=255)
    if outline is not None:
        c.outline(m, max(1.2, w * 0.06), outline)
    c.gradient(m, lighter(color, 0.25), darker(color, 0.15), y0=y0, y1=y1)


def icon_pause(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w = x1 - x0
    for k in (0.12, 0.58):
        c.fill(c.shape_mask("rrect", (x0 + w * k, y0, x0 + w * (k + 0.3), y1), w * 0.08), color)


def icon_check(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    icon_line(c, [(x0 + w * 0.1, y0 + h * 0.55), (x0 + w * 0.4, y0 + h * 0.85), (x1 - w * 0.08, y0 + h * 0.15)], color, w * 0.16)


def icon_play(c, b, color=WHITE):
    x0, y0, x1, y1 = b
    c.fill(c.shape_mask("poly", None, points=[(x0, y0), (x1, (y0 + y1) / 2), (x0, y1)]), color)


def icon_gift(c, b, box=RED, ribbon=GOLD):
    x0, y0, x1, y1 = b
    w, h = x1 - x0, y1 - y0
    body = (x0 + w * 0.06, y0 + h * 0.4, x1 - w * 0.06, y1)
    lid = (x0, y0 + h * 0.26, x1, y0 + h * 0.44)
    for bb in (body, lid):
        m = c.shape_mask("rrect", bb, w * 0.05)
        c.outline(m, 2, DARK_BROWN)
        c.gradient(m, lighter(box, 0.3), darker(box, 0.15), y0=bb[1], y1=bb[3])
    c.fill(c.shape_mask("rrect", (x0 + w * 0.43, y0 + h * 0.26, x1 - w * 0.43, y1), 2), ribbon)
    for sx in (-1, 1):
        cx = x0 + w / 2 + sx * w * 0.16
        m = c.shape_mask("ring", (cx - w * 0.16, y0 + h * 0.04, cx + w * 0.16, y0 + h * 0.3), width=w * 0.07)
        c.fill(m, ribbon)
