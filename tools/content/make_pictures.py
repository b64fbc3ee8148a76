#!/usr/bin/python3
"""Draws every picture of the game into assets/ and the contact sheet into
docs/. Run with Debian's python3 (Pillow): /usr/bin/python3 make_pictures.py"""

import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw import *  # noqa: E402,F401,F403
import draw as D  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
LANGS = ("kr", "jp", "en")
# The words each picture shows, as drawn here: one "picture<TAB>text" line a
# text. The content tests read it: a picture outside a language folder shows
# no letters, a picture inside one only words of its language.
WORDS_LIST = os.path.join(ROOT, "tools", "content", "picture_words.tsv")
made = []
words_drawn = {}


def words_drawn_for(img, words):
    """Notes the words of a picture that is not drawn on a Canvas."""
    img.info["words"] = list(words)


def out(img, rel):
    words = list(img.info.get("words", [])) if isinstance(img, Image.Image) else []
    if isinstance(img, Canvas):
        words = list(img.words)
        img = img.result()
    made.append(save(img, ASSETS, rel))
    words_drawn[rel] = [" ".join(w.split()) for w in words if w.strip()]


def write_words_list():
    listed = {}
    if os.path.exists(WORDS_LIST):
        with open(WORDS_LIST, encoding="utf-8") as f:
            for line in f:
                rel, _, text = line.rstrip("\n").partition("\t")
                if rel and not rel.startswith("#"):
                    listed.setdefault(rel, []).append(text)
    listed.update(words_drawn)
    with open(WORDS_LIST, "w", encoding="utf-8") as f:
        f.write("# picture<TAB>a text it shows; written by make_pictures.py\n")
        for rel in sorted(listed):
            for text in listed[rel]:
                f.write("%s\t%s\n" % (rel, text))


# Button words, by language.
WORDS = {
    "stage": {"kr": "스테이지", "jp": "ステージ", "en": "STAGE"},
    "time": {"kr": "타임 어택", "jp": "タイムアタック", "en": "TIME ATTACK"},
    "dark": {"kr": "다크 모드", "jp": "ダークモード", "en": "DARK MODE"},
    "multi": {"kr": "실시간 대전", "jp": "オンライン対戦", "en": "2P RACE"},
    "achieve": {"kr": "업적", "jp": "実績", "en": "ACHIEVEMENTS"},
    "leader": {"kr": "순위표", "jp": "ランキング", "en": "LEADERBOARDS"},
    "quick": {"kr": "빠른 대전", "jp": "クイック対戦", "en": "QUICK RACE"},
    "invite": {"kr": "친구 초대", "jp": "友だちを招待", "en": "INVITE FRIENDS"},
    "invitation": {"kr": "받은 초대", "jp": "届いた招待", "en": "INVITATIONS"},
    "ok": {"kr": "확인", "jp": "確認", "en": "OK"},
    "yes": {"kr": "예", "jp": "はい", "en": "YES"},
    "no": {"kr": "아니요", "jp": "いいえ", "en": "NO"},
}


# ------------------------------------------------------------------ basics

def make_basics():
    out(Image.new("RGBA", (1, 1), (255, 255, 255, 255)), "white.png")
    # the light: opaque inside 30 % of the radius, a smooth fall to nothing at 92 %
    mask = Image.new("RGBA", (48, 48), (255, 255, 255, 0))
    px = mask.load()
    for y in range(48):
        for x in range(48):
            d = math.hypot(x + 0.5 - 24, y + 0.5 - 24) / 24
            t = min(1.0, max(0.0, (d - 0.3) / 0.62))
            px[x, y] = (255, 255, 255, int(round(255 * (1 - t * t * (3 - 2 * t)))))
    out(mask, "mask.png")


def word_plate(w, h, text, top, bottom, size, stroke=3, stroke_color=DARK_BROWN, lang="en"):
    c = Canvas(w, h)
    c.gradient_text((w / 2, h / 2), text, size, top, bottom, lang=lang, stroke=stroke,
                    stroke_color=stroke_color, max_width=w - 2 * stroke - 6)
    return c


def wide_button(w, h, color, text, icon=None, lang="en", size=None, text_color=WHITE, lip=5, r=None):
    c = Canvas(w, h)
    soft_button(c, (2, 1, w - 2, h - 1), color, r=r, lip=lip)
    body_h = h - 1 - lip - 1
    cy = 1 + body_h / 2
    tx0 = 14
    if icon is not None:
        isz = body_h * 0.62
        icon(c, (16, cy - isz / 2, 16 + isz, cy + isz / 2))
        tx0 = 16 + isz + 6
    size = size or body_h * 0.46
    c.text(((tx0 + w - 14) / 2, cy), text, size, text_color, lang=lang, stroke=2.2,
           stroke_color=darker(color, 0.45), max_width=w - 14 - tx0, shadow=(0, 1.5, BLACK, 70))
    return c


def icon_button(w, h, color, icon, mark=None, lip=5, r=None, mark_size=None):
    """A button that says what it does by a pictogram (no words, every
    language), with an optional symbol beside it (+, -, a tick)."""
    c = Canvas(w, h)
    soft_button(c, (2, 1, w - 2, h - 1), color, r=r, lip=lip)
    body_h = h - 1 - lip - 1
    cy = 1 + body_h / 2
    isz = body_h * 0.7
    cx = w / 2 - (isz * 0.45 if mark else 0)
    icon(c, (cx - isz / 2, cy - isz / 2, cx + isz / 2, cy + isz / 2))
    if mark:
        c.text((cx + isz * 0.5 + (mark_size or body_h * 0.5) * 0.6, cy), mark, mark_size or body_h * 0.5, WHITE,
               stroke=2.2, stroke_color=darker(color, 0.45), shadow=(0, 1.5, BLACK, 70))
    return c


def symbol_plate(w, h, text, top, bottom, size, stroke=3, stroke_color=DARK_BROWN, icon=None, icon_box=None):
    """A title drawn as symbols (and an icon) that every player reads."""
    c = Canvas(w, h)
    if icon is not None:
        icon(c, icon_box)
    if text:
        c.gradient_text((w / 2 if icon is None else icon_box[2] + (w - icon_box[2]) / 2, h / 2), text, size, top,
                        bottom, stroke=stroke, stroke_color=stroke_color, max_width=w - 2 * stroke - 6)
    return c


# ------------------------------------------------------------------ in game

def digit_set(prefix, w, h, top, bottom, stroke_color, size, glyph_w):
    """Digits whose glyphs are `glyph_w` wide (the \"1\" too), centred in w x h:
    a number drawn at the advances the screens use reads as one number."""
    for d in "0123456789":
        c = Canvas(w * 2, h)
        c.gradient_text((w, h / 2 + 0.5), d, size, top, bottom, stroke=2.4, stroke_color=stroke_color, shadow=False)
        glyph = c.result()
        box = glyph.getchannel("A").point(lambda v: 255 if v > 24 else 0).getbbox()
        glyph = glyph.crop(box)
        glyph = glyph.resize((glyph_w, glyph.height), Image.LANCZOS)
        pic = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        pic.alpha_composite(glyph, ((w - glyph_w) // 2, max(0, (h - glyph.height) // 2)))
        words_drawn_for(pic, [d])
        out(pic, "%s%s.png" % (prefix, d))


def sand_texture(w, h, base, seed):
    rnd = random.Random(seed)
    im = Image.new("RGBA", (w, h), rgba(base))
    dots = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(dots)
    for _ in range(w * h // 420):
        x, y = rnd.randrange(w), rnd.randrange(h)
        r = rnd.choice((1, 1, 2, 3))
        col = lighter(base, 0.5) if rnd.random() < 0.5 else mix(base, (205, 170, 115), 0.55)
        d.ellipse([x - r, y - r, x + r, y + r], fill=rgba(col, 45))
    # composited, so the picture stays opaque
    return Image.alpha_composite(im, dots.filter(ImageFilter.GaussianBlur(0.6)))


def make_ingame():
    # play background: warm soil, a touch lighter towards the top
    bg = sand_texture(480, 800, SAND, 7)
    g = Canvas(480, 800)
    g.gradient(g.shape_mask("rrect", (0, 0, 480, 800), 0), (255, 250, 232), (236, 214, 170), alpha=120)
    bg = Image.alpha_composite(bg, g.result())
    out(bg, "ingame/background.png")

    # markers: a round beetle facing up (rotation 0 = up)
    for name, col in (("1p_bug", ORANGE), ("2p_bug", (33, 184, 255))):
        c = Canvas(30, 30)
        c.shadow(c.shape_mask("ellipse", (6, 8, 24, 29)), offset=(0, 1), blur=1, alpha=90)
        bug(c, 15, 15, 28, col)
        out(c, "ingame/%s.png" % name)

    # race panels
    for name, col in (("1p", ORANGE), ("2p", (33, 184, 255))):
        c = Canvas(220, 66)
        m = c.shape_mask("rrect", (2, 2, 218, 63), 14)
        c.shadow(m, offset=(0, 2), blur=2, alpha=70)
        c.gradient(m, (255, 255, 255), lighter(col, 0.78))
        c.outline(m, 2.5, col)
        c.fill(c.shape_mask("rrect", (2, 2, 14, 63), 8), col, 255)
        c.fill(c.shape_mask("rrect", (6, 5, 214, 30), 10), WHITE, 110)
        out(c, "ingame/%s.png" % name)

    # gates: eight frames of a turning portal, 39 x 39
    for tag, col in (("r", (235, 60, 50)), ("b", (40, 130, 235))):
        for f in range(8):
            c = Canvas(39, 39)
            cx = cy = 19.5
            pulse = 0.5 + 0.5 * math.cos(f / 8 * 2 * math.pi)
            c.radial(cx, cy, 19.5, lighter(col, 0.3), inner_a=int(120 + 60 * pulse), outer_a=0, power=1.3, hold=0.2)
            ring = c.shape_mask("ring", (4, 4, 35, 35), width=3.4)
            c.fill(ring, darker(col, 0.25))
            core = c.shape_mask("ellipse", (7, 7, 32, 32))
            c.gradient(core, darker(col, 0.45), col)
            for k in range(4):
                a0 = f * 11.25 + k * 90
                pts = []
                for t in range(13):
                    tt = t / 12
                    a = math.radians(a0 + tt * 150)
                    r = 2 + tt * 10.5
                    pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
                icon_line(c, pts, lighter(col, 0.75), 1.5)
            c.fill(c.shape_mask("ellipse", (cx - 3, cy - 3, cx + 3, cy + 3)), WHITE, 230)
            out(c, "ingame/gate_%s%03d.png" % (tag, f))

    # the stage clock
    c = Canvas(320, 34)
    m = c.shape_mask("rrect", (1, 2, 319, 33), 15)
    c.shadow(m, offset=(0, 1.5), blur=1.5, alpha=90)
    c.gradient(m, darker(WALL, 0.2), lighter(WALL, 0.1))
    c.fill(c.shape_mask("rrect", (42, 7, 328 - 0, 27), 10), DARK_BROWN, 0)
    c.fill(c.shape_mask("rrect", (43, 7, 316, 27), 9), darker(WALL, 0.45))
    c.outline(m, 1.5, lighter(WALL, 0.5), 150)
    out(c, "ingame/ui_time002.png")
    c = Canvas(270, 18)
    m = c.shape_mask("rrect", (0, 0, 270, 18), 8)
    lay = Image.new("RGBA", (270 * D.SS, 18 * D.SS))
    px = lay.load()
    for x in range(270 * D.SS):
        col = mix((255, 90, 40), (120, 210, 60), min(1, x / (270 * D.SS) * 1.6)) if x < 270 * D.SS * 0.62 else \
            mix((120, 210, 60), (80, 200, 90), (x / (270 * D.SS) - 0.62) / 0.38)
        for y in range(18 * D.SS):
            px[x, y] = rgba(col)
    lay.putalpha(m)
    c.add(lay)
    c.fill(c.shape_mask("rrect", (3, 2, 267, 8), 3), WHITE, 110)
    out(c, "ingame/ui_time001.png")
    c = Canvas(44, 44)
    icon_clock(c, (3, 3, 41, 41))
    out(c, "ingame/ui_time000.png")

    # star markers on the time bar: 1, 2 and 3 stars, lit and dimmed. The two-
    # and three-star markers stand as close as 27 points apart (levels above
    # 500), so both are 24 wide: two stars side by side, three in a pyramid.
    layouts = (
        (0, 26, ((13, 14, 6.5),)),
        (1, 24, ((7, 14, 5.2), (17, 14, 5.2))),
        (2, 24, ((12, 9.2, 4.7), (7, 18.6, 4.7), (17, 18.6, 4.7))),
    )
    for idx, w, stars in layouts:
        for lit in (0, 1):
            c = Canvas(w, 26)
            tag = c.shape_mask("rrect", (1, 3, w - 1, 25), 9 if len(stars) == 1 else 7)
            c.fill(c.shape_mask("poly", None, points=[(w / 2 - 4, 4), (w / 2 + 4, 4), (w / 2, 0)]), DARK_BROWN)
            c.fill(tag, DARK_BROWN if lit == 0 else (110, 100, 95))
            for sx, sy, r in stars:
                star(c, sx, sy, r, fill=GOLD if lit == 0 else (160, 160, 160), outline=None, gloss=False)
            out(c, "ingame/ui_timestar%d0%d.png" % (idx, lit))

    # hint button and count
    c = Canvas(60, 60)
    round_button(c, 30, 28, 27, CREAM, lip=3)
    icon_lens(c, (12, 10, 48, 46))
    out(c, "ingame/ui_lens.png")
    c = Canvas(56, 24)
    m = c.shape_mask("rrect", (1, 1, 55, 23), 11)
    c.fill(m, DARK_BROWN, 220)
    c.text((42, 11.5), "\u00d7", 15, WHITE)
    out(c, "ingame/ea.png")
    for n in range(4):
        c = Canvas(18, 22)
        c.gradient_text((9, 11), str(n), 17, (255, 235, 120) if n else (200, 200, 200),
                        GOLD if n else (150, 150, 150), stroke=0.01, shadow=False)
        out(c, "ingame/ea%02d.png" % n)

    # captions
    out(word_plate(44, 24, "#", WHITE, CREAM, 19, stroke=2.2), "ingame/no.png")
    # num is drawn at advances of 20 to 25 points, bnum at 22.5 to 25
    digit_set("ingame/num", 25, 28, WHITE, (255, 235, 200), DARK_BROWN, 25, 23)
    digit_set("ingame/bnum", 25, 30, (255, 240, 140), (255, 160, 20), DARK_BROWN, 27, 23)
    # the move counter's plate: the word on the left, the slot on the right
    # where the "moves/limit" label sits (30 points right of the centre)
    c = Canvas(140, 36)
    m = c.shape_mask("rrect", (2, 2, 138, 34), 16)
    c.shadow(m, offset=(0, 2), blur=2, alpha=70)
    c.fill(m, DARK_BROWN, 210)
    c.outline(m, 1.5, WHITE, 170)
    c.fill(c.shape_mask("rrect", (66, 6, 134, 30), 11), BLACK, 90)
    bug(c, 22, 18, 22, ORANGE)
    c.gradient_text((48, 18), "\u2192", 17, WHITE, (255, 220, 160), stroke=2.2, max_width=24, shadow=False)
    out(c, "ingame/move.png")
    out(word_plate(120, 36, "\u2605", (255, 240, 150), GOLD, 30, stroke=3), "ingame/point.png")
    out(symbol_plate(120, 36, "\u2605", (170, 230, 255), BLUE, 30, icon=icon_trophy, icon_box=(22, 3, 52, 33)),
        "ingame/bestpoint.png")
    out(word_plate(64, 28, "+100", (255, 255, 200), (255, 170, 30), 19, stroke=2.5), "ingame/point100.png")
    out(word_plate(54, 28, "+30", (255, 255, 200), (255, 170, 30), 19, stroke=2.5), "ingame/point30.png")
    # titles without words: a marker and a start sign, a cross, stars, a trophy
    c = Canvas(250, 92)
    c.shadow(c.shape_mask("ellipse", (150, 18, 222, 90)), offset=(0, 2), blur=2, alpha=90)
    bug(c, 186, 48, 76, ORANGE)
    out(c, "ingame/game.png")
    out(word_plate(270, 92, "\u25b6", (200, 255, 150), (60, 170, 40), 80, stroke=5), "ingame/start.png")
    out(word_plate(250, 92, "\u00d7", (210, 225, 255), (90, 110, 200), 96, stroke=5, stroke_color=(30, 30, 70)),
        "ingame/over.png")
    out(word_plate(400, 100, "\u2605 \u2713 \u2605", (255, 240, 140), ORANGE, 64, stroke=5), "ingame/stageclear.png")
    out(word_plate(380, 100, "\u2605\u2605\u2605!", (255, 250, 200), (255, 150, 0), 66, stroke=5, stroke_color=(120, 40, 0)),
        "ingame/perfect.png")
    out(symbol_plate(300, 80, "\u2713", (200, 240, 255), BLUE, 60, stroke=5, stroke_color=(20, 50, 100),
                     icon=icon_clock, icon_box=(70, 8, 134, 72)), "ingame/result.png")
    # small enough to stand in the result panel beside the captions
    out(symbol_plate(76, 54, "!", (255, 255, 255), (255, 90, 80), 40, stroke=4, stroke_color=(120, 20, 20),
                     icon=icon_trophy, icon_box=(3, 5, 47, 49)), "ingame/newrecord.png")
    out(symbol_plate(380, 120, "!", (255, 245, 150), (255, 160, 0), 80, stroke=6, icon=icon_trophy,
                     icon_box=(130, 10, 230, 110)), "ingame/win.png")
    out(word_plate(380, 120, "\u00d7", (210, 225, 255), (90, 110, 200), 110, stroke=6, stroke_color=(30, 30, 70)),
        "ingame/lose.png")

    # time captions with the colon where the digits go; wide enough that the
    # hundredths (up to 195 points right of the centre) sit on the plate
    pad = 45
    for name, text, colon_x, top, bottom in (("cleartime", "\u2713", 216 + pad, WHITE, (255, 220, 170)),
                                             ("besttime", "\u2605", 205 + pad, (255, 245, 170), GOLD)):
        c = Canvas(300 + 2 * pad, 44)
        m = c.shape_mask("rrect", (2, 3, 298 + 2 * pad, 41), 19)
        c.fill(m, DARK_BROWN, 200)
        c.outline(m, 1.5, WHITE, 160)
        icon_clock(c, (58 + pad, 5, 92 + pad, 39))
        c.gradient_text((112 + pad, 22), text, 24, top, bottom, stroke=2.5, max_width=40, shadow=False)
        for dy in (-5, 5):
            c.fill(c.shape_mask("ellipse", (colon_x - 2.5, 22 + dy - 2.5, colon_x + 2.5, 22 + dy + 2.5)), WHITE)
        out(c, "ingame/%s.png" % name)

    # time-attack panels
    c = Canvas(200, 64)
    m = c.shape_mask("rrect", (2, 2, 198, 62), 16)
    c.shadow(m, offset=(0, 2), blur=2, alpha=70)
    c.gradient(m, darker(WALL, 0.1), darker(WALL, 0.35))
    c.outline(m, 1.5, lighter(WALL, 0.5), 160)
    icon_clock(c, (7, 14, 35, 42))
    out(c, "ingame/timemode_time.png")
    c = Canvas(150, 60)
    m = c.shape_mask("rrect", (2, 2, 148, 58), 14)
    c.shadow(m, offset=(0, 2), blur=2, alpha=70)
    c.gradient(m, (255, 250, 235), (245, 225, 180))
    c.outline(m, 2, GOLD)
    c.fill(c.shape_mask("rrect", (2, 2, 148, 22), 10), GOLD)
    c.text((75, 12), "\u2605", 15, WHITE, stroke=1.6, stroke_color=(160, 100, 0))
    out(c, "ingame/timemode_best.png")

    # pause, guide, cross, warning, items, sparkle
    c = Canvas(56, 56)
    round_button(c, 28, 26, 24, ORANGE)
    icon_pause(c, (18, 15, 38, 37))
    out(c, "ingame/pause.png")
    c = Canvas(60, 84)
    icon_hand(c, (4, 1, 56, 83))
    out(c, "ingame/guide.png")
    c = Canvas(44, 44)
    icon_cross(c, (2, 2, 42, 42))
    out(c, "ingame/x.png")
    c = Canvas(32, 30)
    tri = c.shape_mask("poly", None, points=[(16, 1.5), (31, 28.5), (1, 28.5)])
    c.outline(tri, 1.2, DARK_BROWN)
    c.gradient(tri, (255, 120, 90), RED)
    c.fill(c.shape_mask("rrect", (14.2, 9, 17.8, 20), 1.5), WHITE)
    c.fill(c.shape_mask("ellipse", (14, 22, 18, 26)), WHITE)
    out(c, "ingame/warning.png")
    c = Canvas(44, 52)
    icon_bulb(c, (3, 1, 41, 51))
    out(c, "ingame/item_light-bulb.png")
    c = Canvas(52, 52)
    round_button(c, 26, 24.5, 23, PURPLE, lip=3)
    icon_bolt(c, (13, 8, 39, 42))
    out(c, "ingame/item_lightning.png")
    c = Canvas(100, 100)
    c.radial(50, 50, 40, (255, 190, 60), inner_a=170, outer_a=0, power=0.7)
    for ang, ln, wd in ((0, 48, 7), (90, 48, 7), (45, 30, 4), (135, 30, 4)):
        a = math.radians(ang)
        pts = [(50 + ln * math.cos(a), 50 + ln * math.sin(a)), (50 + wd * math.cos(a + 1.57), 50 + wd * math.sin(a + 1.57)),
               (50 - ln * math.cos(a), 50 - ln * math.sin(a)), (50 - wd * math.cos(a + 1.57), 50 - wd * math.sin(a + 1.57))]
        m = c.shape_mask("poly", None, points=pts)
        c.outline(m, 1.2, (230, 140, 0), 200)
        c.fill(m, (255, 215, 80))
    c.fill(c.shape_mask("ellipse", (43, 43, 57, 57)), WHITE)
    out(c, "ingame/win_twinkle.png")

    # result buttons
    for name, col, icon, word in (("button_menu", ORANGE, icon_home, "MENU"),
                                  ("button_retry", BLUE, icon_retry, "RETRY"),
                                  ("button_next", GREEN, icon_next, "NEXT")):
        c = Canvas(112, 100)
        soft_button(c, (3, 2, 109, 98), col, r=24, lip=6)
        icon(c, (28, 14, 84, 70))
        out(c, "ingame/%s.png" % name)

    # stars of the clear overlay: 168 x 163 frames
    c = Canvas(84, 80)
    pts = star_points(42, 42, 38, 19)
    m = c.shape_mask("poly", None, points=pts)
    c.fill(m, (0, 0, 0), 70)
    c.outline(m, 2.5, (255, 255, 255), 200)
    out(c, "ingame/starbg.png")
    for f, (ro, glow) in enumerate(((52, 160), (40, 90))):
        c = Canvas(168, 163)
        c.radial(84, 82, 80, (255, 240, 150), inner_a=glow, outer_a=0, power=0.8)
        star(c, 84, 84, ro, fill=GOLD, outline=(160, 90, 0), ow=3)
        out(c, "ingame/star%03d.png" % f)
    for f in range(6):
        c = Canvas(168, 163)
        t = (f + 1) / 6
        alpha = int(230 * (1 - t) + 25)
        rr = 30 + 50 * t
        c.radial(84, 82, rr, (255, 200, 70), inner_a=int(alpha * 0.55), outer_a=0, power=0.6)
        for k in range(10):
            a = math.radians(k * 36 + 18 * (f % 2) - 90)
            sx, sy = 84 + rr * math.cos(a), 82 + rr * math.sin(a)
            sz = 9 * (1 - t) + 4
            for ang in (0, 90):
                b = math.radians(ang)
                pts = [(sx + sz * math.cos(b), sy + sz * math.sin(b)), (sx + sz * 0.22 * math.cos(b + 1.57), sy + sz * 0.22 * math.sin(b + 1.57)),
                       (sx - sz * math.cos(b), sy - sz * math.sin(b)), (sx - sz * 0.22 * math.cos(b + 1.57), sy - sz * 0.22 * math.sin(b + 1.57))]
                m = c.shape_mask("poly", None, points=pts)
                c.outline(m, 0.8, (230, 130, 0))
                c.fill(m, (255, 225, 90) if k % 2 else (255, 245, 200))
        c.im.putalpha(c.im.getchannel("A").point(lambda v, a=alpha: v * a // 255))
        out(c, "ingame/starlight%03d.png" % f)


# ------------------------------------------------------------------ main menu

def meadow_background(w, h, night=False):
    c = Canvas(w, h)
    full = c.shape_mask("rrect", (0, 0, w, h), 0)
    c.gradient(full, (150, 215, 250), (215, 240, 255), y0=0, y1=h * 0.62)
    # soft clouds
    rnd = random.Random(3)
    for _ in range(7):
        x, y, s = rnd.uniform(0, w), rnd.uniform(h * 0.05, h * 0.45), rnd.uniform(30, 60)
        for dx, dy, k in ((0, 0, 1), (s * 0.8, s * 0.15, 0.75), (-s * 0.8, s * 0.2, 0.7)):
            c.fill(c.shape_mask("ellipse", (x + dx - s * k, y + dy - s * 0.55 * k, x + dx + s * k, y + dy + s * 0.55 * k)), WHITE, 150)
    # hills
    for (base, amp, col, ph) in ((0.6, 30, (150, 205, 110), 0.3), (0.7, 24, (120, 190, 90), 1.7), (0.8, 18, (100, 172, 72), 3.0)):
        pts = [(0, h)]
        for x in range(0, w + 11, 10):
            pts.append((x, h * base + amp * math.sin(x / w * 2 * math.pi + ph)))
        pts.append((w, h))
        c.gradient(c.shape_mask("poly", None, points=pts), lighter(col, 0.15), darker(col, 0.1),
                   y0=h * base - amp, y1=h)
    # a faint maze pattern on the ground
    lay = c.layer()
    d = ImageDraw.Draw(lay)
    rnd = random.Random(11)
    cell = 40
    for gy in range(int(h * 0.86 / cell), h // cell + 1):
        for gx in range(w // cell + 1):
            x0, y0 = gx * cell * D.SS, gy * cell * D.SS
            if rnd.random() < 0.5:
                d.line([(x0, y0), (x0 + cell * D.SS, y0)], fill=(255, 255, 255, 40), width=3 * D.SS)
            else:
                d.line([(x0, y0), (x0, y0 + cell * D.SS)], fill=(255, 255, 255, 40), width=3 * D.SS)
    c.add(lay)
    return c


def leaf_band(w, h, seed, hang=True):
    """Foliage along the top edge with a few hanging vines."""
    c = Canvas(w, h)
    rnd = random.Random(seed)
    cols = [(60, 140, 50), (80, 165, 60), (100, 185, 70), (50, 120, 45)]
    base = h * 0.45
    for layer_i, col in enumerate(cols):
        for i in range(26):
            x = rnd.uniform(-20, w + 20)
            y = rnd.uniform(-10, base * (0.5 + 0.25 * layer_i))
            r = rnd.uniform(22, 40)
            m = c.shape_mask("ellipse", (x - r, y - r * 0.8, x + r, y + r * 0.8))
            c.gradient(m, lighter(col, 0.15), darker(col, 0.1), y0=y - r, y1=y + r)
    if hang:
        for i in range(7):
            x = rnd.uniform(20, w - 20)
            ln = rnd.uniform(h * 0.55, h * 0.95)
            icon_line(c, [(x, base * 0.6), (x + 3, ln)], (70, 130, 40), 2)
            for k in range(4):
                yy = base * 0.6 + (ln - base * 0.6) * (k + 1) / 4
                sx = 5 if k % 2 else -5
                c.fill(c.shape_mask("ellipse", (x + sx - 5, yy - 3, x + sx + 5, yy + 3)), (90, 170, 60))
    # little flowers
    for i in range(8):
        x, y = rnd.uniform(10, w - 10), rnd.uniform(5, base)
        for k in range(5):
            a = k * 2 * math.pi / 5
            c.fill(c.shape_mask("ellipse", (x + 4 * math.cos(a) - 3, y + 4 * math.sin(a) - 3, x + 4 * math.cos(a) + 3, y + 4 * math.sin(a) + 3)),
                   (255, 230, 240) if i % 2 else (255, 240, 150))
        c.fill(c.shape_mask("ellipse", (x - 2, y - 2, x + 2, y + 2)), ORANGE)
    return c


def title_logo(w, h):
    c = Canvas(w, h)
    c.gradient_text((w / 2, 50), "TUNNELRY", 66, (255, 226, 120), ORANGE, stroke=6, max_width=w - 20)
    # a little maze path under the letters, ending in a gate
    pts = [(40, 98), (120, 98), (120, 110), (220, 110), (220, 98), (w - 60, 98)]
    icon_line(c, pts, DARK_BROWN, 7)
    icon_line(c, pts, (255, 150, 60), 3.5)
    c.fill(c.shape_mask("ellipse", (w - 70, 88, w - 50, 108)), (235, 60, 50))
    c.fill(c.shape_mask("ellipse", (w - 65, 93, w - 55, 103)), WHITE, 180)
    return c


def make_mainmenu():
    out(meadow_background(480, 800), "mainmenu/main_bg.png")
    out(leaf_band(480, 220, 5), "mainmenu/tree.png")
    out(title_logo(360, 120), "mainmenu/title.png")
    for lang, sub in (("kr", "미로 탈출 퍼즐"), ("jp", "迷路脱出パズル")):
        c = Canvas(230, 46)
        m = c.shape_mask("rrect", (2, 4, 228, 42), 19)
        c.shadow(m, offset=(0, 2), blur=2, alpha=60)
        c.fill(m, (90, 160, 60))
        c.outline(m, 2, WHITE)
        c.text((115, 22), sub, 24, WHITE, lang=lang, stroke=2, stroke_color=(40, 90, 30), max_width=210)
        out(c, "mainmenu/%s/title_%s.png" % (lang, "k" if lang == "kr" else "j"))
    # age rating style badge for the Korean store
    c = Canvas(100, 100)
    m = c.shape_mask("rrect", (4, 4, 96, 96), 18)
    c.shadow(m, offset=(0, 2), blur=2, alpha=80)
    c.fill(m, WHITE)
    c.fill(c.shape_mask("rrect", (9, 9, 91, 91), 14), (40, 160, 70))
    c.text((50, 42), "전체", 30, WHITE, lang="kr")
    c.text((50, 75), "전체이용가", 14, WHITE, lang="kr")
    out(c, "mainmenu/kr/all.png")
    c = Canvas(480, 74)
    m = c.shape_mask("rrect", (0, 10, 480, 74), 0)
    c.gradient(m, (140, 95, 45), (90, 58, 26))
    lay = c.layer()
    d = ImageDraw.Draw(lay)
    for x in range(0, 480, 60):
        d.line([(x * D.SS, 14 * D.SS), (x * D.SS, 74 * D.SS)], fill=(60, 38, 16, 90), width=2 * D.SS)
    c.add(lay)
    grass = [(0, 16)]
    for x in range(0, 481, 8):
        grass.append((x, 4 if (x // 8) % 2 else 14))
    grass.append((480, 16))
    c.fill(c.shape_mask("poly", None, points=grass + [(480, 18), (0, 18)]), (100, 172, 72))
    c.fill(c.shape_mask("rrect", (0, 14, 480, 20), 0), (80, 150, 60))
    out(c, "mainmenu/bottom_bar.png")

    # mode buttons with words
    modes = (("stage", ORANGE, "stage"), ("time", BLUE, "time"), ("dark", PURPLE, "dark"), ("multi", RED, "multi"))
    icons = {"stage": lambda c, b: star(c, (b[0] + b[2]) / 2, (b[1] + b[3]) / 2, (b[2] - b[0]) / 2),
             "time": icon_clock,
             "dark": lambda c, b: icon_moon(c, b),
             "multi": icon_versus}
    for lang in LANGS:
        for key, col, word in modes:
            c = Canvas(200, 120)
            soft_button(c, (3, 2, 197, 118), col, r=26, lip=7)
            icons[key](c, (72, 12, 128, 66))
            c.text((100, 88), WORDS[word][lang], 26 if lang != "en" else 24, WHITE, lang=lang, stroke=2.6,
                   stroke_color=darker(col, 0.45), max_width=180, shadow=(0, 1.5, BLACK, 80))
            out(c, "mainmenu/%s/mainmenu_%s.png" % (lang, key))
        for key, col, icon in (("achive", GREEN, icon_trophy), ("leader", TEAL, icon_podium)):
            c = Canvas(200, 88)
            soft_button(c, (3, 2, 197, 86), col, r=22, lip=6)
            icon(c, (12, 22, 52, 62))
            c.text((124, 40), WORDS["achieve" if key == "achive" else "leader"][lang], 24 if lang != "en" else 20,
                   WHITE, lang=lang, stroke=2.2, stroke_color=darker(col, 0.45), max_width=140, shadow=(0, 1.5, BLACK, 80))
            out(c, "mainmenu/%s/mainmenu_%s.png" % (lang, key))
        for key, col, icon, word in (("slide_multi", RED, icon_versus, "quick"), ("slide_achieve", GREEN, icon_trophy, "achieve"),
                                     ("slide_leader", TEAL, icon_podium, "leader"), ("slide_invite", BLUE, icon_people, "invite"),
                                     ("slide_invitation", ORANGE, icon_envelope, "invitation")):
            def ic(c, b, icon=icon):
                if icon is icon_envelope:
                    b = (b[0], b[1] + (b[3] - b[1]) * 0.15, b[2], b[3] - (b[3] - b[1]) * 0.1)
                icon(c, b)
            out(wide_button(260, 66, col, WORDS[word][lang], icon=ic, lang=lang, size=24 if lang != "en" else 21),
                "mainmenu/%s/%s.png" % (lang, key))

    out(icon_button(260, 66, (66, 133, 244), lambda c, b: icon_controller(c, b), mark="\u2192"),
        "mainmenu/slide_signin.png")
    out(icon_button(260, 66, (130, 130, 140), lambda c, b: icon_controller(c, b, accent=GREY), mark="\u2190"),
        "mainmenu/slide_signout.png")
    c = Canvas(340, 580)
    m = c.shape_mask("rrect", (4, 4, 340, 576), 30)
    c.shadow(m, offset=(-2, 3), blur=4, alpha=110)
    c.gradient(m, (255, 250, 235), (245, 228, 190))
    c.outline(m, 3, WALL)
    c.fill(c.shape_mask("rrect", (4, 4, 340, 60), 30), WALL)
    c.fill(c.shape_mask("rrect", (4, 40, 340, 60), 0), WALL)
    icon_versus(c, (150, 10, 194, 54))
    out(c, "mainmenu/slide.png")

    # corner and bottom buttons
    c = Canvas(84, 64)
    soft_button(c, (-30, 2, 82, 62), ORANGE, r=22, lip=5)
    icon_arrow_left(c, (22, 14, 60, 46))
    out(c, "mainmenu/button_back.png")
    c = Canvas(84, 64)
    soft_button(c, (2, 2, 114, 62), BLUE, r=22, lip=5)
    icon_gear(c, (24, 11, 60, 47))
    out(c, "mainmenu/button_option.png")
    for name, col, accent in (("button_gplus", (130, 130, 140), WHITE), ("main_control000", GREEN, GOLD)):
        c = Canvas(64, 64)
        round_button(c, 32, 30, 29, col)
        icon_controller(c, (12, 18, 52, 44), accent=accent)
        if name == "button_gplus":
            c.fill(c.shape_mask("ellipse", (42, 4, 60, 22)), RED)
            c.text((51, 12.5), "+", 16, WHITE)
        out(c, "mainmenu/%s.png" % name)
    c = Canvas(72, 60)
    soft_button(c, (2, 2, 70, 58), (250, 250, 245), r=16, lip=5)
    icon_grid(c, (18, 8, 54, 44), color=DARK_BROWN)
    out(c, "mainmenu/button_moregames.png")
    for name, col, icon in (("facebook-btn", (59, 89, 152), icon_people), ("main_share", TEAL, icon_share),
                            ("main_comment", GOLD, icon_bubble)):
        c = Canvas(64, 52)
        soft_button(c, (2, 2, 62, 50), col, r=15, lip=4)
        if icon is icon_bubble:
            icon(c, (16, 8, 48, 40), inner=ORANGE)
        else:
            icon(c, (16, 7, 48, 41))
        out(c, "mainmenu/%s.png" % name)
    c = Canvas(60, 70)
    icon_lock(c, (6, 2, 54, 68))
    out(c, "mainmenu/lock.png")

    # popup frame (scale-9, 18-point corners) and the close button
    c = Canvas(48, 48)
    m = c.shape_mask("rrect", (1, 1, 47, 47), 16)
    c.fill(m, WALL)
    inner = c.shape_mask("rrect", (5, 5, 43, 43), 12)
    c.gradient(inner, (255, 251, 238), (250, 238, 205), y0=5, y1=43)
    c.fill(c.shape_mask("rrect", (3, 2, 45, 6), 2), lighter(WALL, 0.4), 160)
    out(c, "mainmenu/popup.png")
    c = Canvas(52, 52)
    round_button(c, 26, 24.5, 23, RED)
    icon_cross(c, (14, 12, 38, 36), color=WHITE, outline=None)
    out(c, "mainmenu/popup_close.png")

    # attendance
    c = Canvas(400, 120)
    icon_gift(c, (172, 8, 228, 64))
    # a week of days: the days gone by ticked, today's box with the gift (no words, every language)
    for k in range(7):
        x = 200 + (k - 3) * 44
        box = (x - 18, 80, x + 18, 114)
        m = c.shape_mask("rrect", box, 8)
        c.shadow(m, offset=(0, 2), blur=2, alpha=70)
        today = k == 6
        c.gradient(m, WHITE, (255, 236, 190) if today else (236, 240, 226))
        c.outline(m, 2, ORANGE if today else (150, 170, 120))
        c.fill(c.shape_mask("rrect", (x - 18, 80, x + 18, 88), 4), RED if today else (120, 170, 90))
        if today:
            icon_gift(c, (x - 12, 88, x + 12, 112))
        else:
            icon_check(c, (x - 10, 91, x + 10, 111), color=(90, 160, 60))
    out(c, "mainmenu/everyday.png")
    c = Canvas(160, 160)
    c.radial(80, 80, 78, (255, 250, 210), inner_a=200, outer_a=0, power=0.9)
    icon_gift(c, (22, 30, 120, 140))
    icon_lens(c, (82, 50, 150, 118))
    out(c, "mainmenu/item.png")
    c = Canvas(360, 360)
    c.radial(180, 180, 180, (255, 240, 160), inner_a=160, outer_a=0, power=0.8)
    lay = c.layer()
    d = ImageDraw.Draw(lay)
    for k in range(16):
        a0 = math.radians(k * 22.5)
        a1 = math.radians(k * 22.5 + 9)
        d.polygon([(180 * D.SS, 180 * D.SS), ((180 + 180 * math.cos(a0)) * D.SS, (180 + 180 * math.sin(a0)) * D.SS),
                   ((180 + 180 * math.cos(a1)) * D.SS, (180 + 180 * math.sin(a1)) * D.SS)], fill=(255, 250, 200, 120))
    lay = lay.filter(ImageFilter.GaussianBlur(2 * D.SS))
    fade = Canvas(360, 360)
    fade.radial(180, 180, 180, WHITE, inner_a=255, outer_a=0, power=1.2, hold=0.2)
    lay.putalpha(ImageChops.multiply(lay.getchannel("A"), fade.im.getchannel("A")))
    c.add(lay)
    out(c, "mainmenu/shine.png")
    out(icon_button(200, 80, GREEN, icon_check, lip=6, r=26), "mainmenu/get.png")

    # dark mode lock message (alert popup, kind 4): "clear 30 stages -> dark mode", drawn without words
    c = Canvas(340, 200)
    # the stage badge: a gold star with 30 on it
    c.radial(80, 92, 74, (255, 230, 140), inner_a=130, outer_a=0)
    star(c, 80, 92, 62, fill=GOLD, outline=DARK_BROWN, ow=2.5, ri_ratio=0.55)
    c.text((80, 100), "30", 34, WHITE, stroke=3.5, stroke_color=DARK_BROWN)
    for k, (sx, r) in enumerate(((52, 9), (80, 11), (108, 9))):
        star(c, sx, 176, r, fill=GOLD, outline=DARK_BROWN, ow=1.2)
    # the arrow
    m = c.shape_mask("poly", None, points=[(150, 84), (184, 84), (184, 70), (210, 96), (184, 122), (184, 108), (150, 108)])
    c.shadow(m, offset=(0, 2), blur=2, alpha=80)
    c.gradient(m, (255, 200, 90), ORANGE)
    c.outline(m, 2, DARK_BROWN)
    # dark mode, still locked
    c.radial(270, 92, 70, (150, 120, 230), inner_a=120, outer_a=0)
    m = c.shape_mask("ellipse", (222, 44, 318, 140))
    c.outline(m, 2.5, (30, 20, 60))
    c.gradient(m, (70, 50, 140), NIGHT)
    icon_moon(c, (244, 62, 290, 108))
    icon_lock(c, (282, 100, 318, 150))
    out(c, "mainmenu/darkmode_unlock000.png")


# ------------------------------------------------------------------ stage list

def make_stage():
    for name, rim, face in (("stage", ORANGE, CREAM), ("darkmode_stage", PURPLE, (235, 228, 255))):
        c = Canvas(96, 96)
        m = c.shape_mask("ellipse", (4, 6, 92, 94))
        c.shadow(m, offset=(0, 2), blur=2, alpha=90)
        c.fill(m, darker(rim, 0.35))
        top = c.shape_mask("ellipse", (4, 3, 92, 90))
        c.gradient(top, lighter(rim, 0.3), darker(rim, 0.1), y0=3, y1=90)
        face_m = c.shape_mask("ellipse", (13, 12, 83, 81))
        c.gradient(face_m, WHITE, face, y0=12, y1=81)
        c.fill(c.shape_mask("ellipse", (22, 14, 60, 34)), WHITE, 120)
        out(c, "stage/%s.png" % name)
    # The lock hides the stage's number (Arial 30, up to "1000", centred 10
    # points above the button's centre): its body covers that box whole.
    c = Canvas(88, 96)
    icon_lock(c, (1, 0, 87, 64), body_from=0.3)
    out(c, "stage/stage_lock.png")
    c = Canvas(24, 24)
    star(c, 12, 12.5, 11, outline=DARK_BROWN, ow=1.3)
    out(c, "stage/stage_star1.png")
    c = Canvas(30, 30)
    star(c, 15, 15.5, 14, outline=DARK_BROWN, ow=1.5)
    out(c, "stage/stage_star2.png")
    for dark in (False, True):
        col = (200, 180, 255) if dark else (255, 250, 235)
        edge = (70, 50, 130) if dark else WALL
        c = Canvas(360, 14)
        c.fill(c.shape_mask("rrect", (0, 1, 360, 13), 6), edge, 200)
        for x in range(10, 360, 22):
            c.fill(c.shape_mask("ellipse", (x - 4, 3, x + 4, 11)), col)
        out(c, "stage/line_h%s.png" % ("_dark" if dark else ""))
        c = Canvas(14, 140)
        c.fill(c.shape_mask("rrect", (1, 0, 13, 140), 6), edge, 200)
        for y in range(10, 140, 22):
            c.fill(c.shape_mask("ellipse", (3, y - 4, 11, y + 4)), col)
        out(c, "stage/line_v%s.png" % ("_dark" if dark else ""))
    c = Canvas(84, 66)
    gold, edge = (255, 205, 60), (150, 90, 0)
    for side in (-1, 1):
        for k in range(7):
            a = math.radians(100 + k * 24)  # from the bottom round to the top, on the left
            x, y = 42 + 34 * math.cos(a), 34 + 27 * math.sin(a)
            tang = a + math.pi / 2
            lx, ly = 7 * math.cos(tang - 0.5), 7 * math.sin(tang - 0.5)
            nx, ny = 2.8 * math.cos(tang + 1.07), 2.8 * math.sin(tang + 1.07)
            pts = [(x - lx, y - ly), (x + nx, y + ny), (x + lx, y + ly), (x - nx, y - ny)]
            if side > 0:
                pts = [(84 - px, py) for px, py in pts]
            m = c.shape_mask("poly", None, points=pts)
            c.outline(m, 0.8, edge)
            c.fill(m, gold)
    c.fill(c.shape_mask("rrect", (18, 54, 66, 65), 5), (230, 80, 60))
    c.text((42, 59.5), "\u2605\u2605\u2605", 8, WHITE)
    star(c, 42, 7, 6.5, outline=edge, ow=1)
    out(c, "stage/perfect_s.png")
    c = Canvas(64, 48)
    icon_hand(c, (18, 2, 46, 46))
    c.fill(c.shape_mask("ring", (22, 0, 42, 20), width=2), ORANGE, 200)
    out(c, "stage/tutorial.png")
    out(leaf_band(480, 100, 9, hang=False), "stage/stage_tree.png")
    for name, text, top, bottom, sc in (("subtitle", "\u25b6", (255, 240, 160), ORANGE, DARK_BROWN),
                                        ("darkmode", "\u25b6", (225, 210, 255), PURPLE, (30, 20, 60))):
        c = Canvas(250, 60)
        m = c.shape_mask("rrect", (3, 4, 247, 56), 20)
        c.shadow(m, offset=(0, 2), blur=2, alpha=90)
        c.gradient(m, (120, 80, 40) if name == "subtitle" else (60, 45, 110), (85, 55, 25) if name == "subtitle" else NIGHT)
        c.outline(m, 2, WHITE, 200)
        # no words: the list's own sign (a stage button, a moon for the dark
        # stages) and a start sign
        if name == "subtitle":
            c.fill(c.shape_mask("rrect", (92, 12, 128, 48), 10), (255, 251, 241))
            c.outline(c.shape_mask("rrect", (92, 12, 128, 48), 10), 2, ORANGE)
            star(c, 110, 30, 10, outline=DARK_BROWN, ow=1.2)
        else:
            icon_moon(c, (92, 12, 128, 48))
        c.gradient_text((152, 30), text, 27, top, bottom, stroke=3, stroke_color=sc, max_width=60, shadow=False)
        out(c, "stage/%s.png" % name)
    for name, label, dark in (("total", "\u2211", False), ("total_dark", "\u2211", True)):
        c = Canvas(125, 80)
        m = c.shape_mask("rrect", (3, 2, 135, 78), 18)
        c.shadow(m, offset=(-1, 2), blur=2, alpha=90)
        c.gradient(m, (255, 250, 235) if not dark else (80, 65, 140), (245, 225, 180) if not dark else NIGHT)
        c.outline(m, 2.5, WALL if not dark else (180, 160, 255))
        if dark:
            icon_moon(c, (14, 9, 38, 33))
        else:
            star(c, 26, 21, 12, outline=DARK_BROWN, ow=1.3)
        c.text((78, 21), label, 22, WHITE if dark else DARK_BROWN)
        # The number slot is dark on both boards (the total is written in white)
        # and centred on the height where the list writes it (y 608, 62 below the top).
        if dark:
            c.fill(c.shape_mask("rrect", (12, 45, 125, 76), 10), (0, 0, 0), 80)
        else:
            c.fill(c.shape_mask("rrect", (12, 45, 125, 76), 10), (120, 80, 40), 210)
        out(c, "stage/%s.png" % name)


# ------------------------------------------------------------------ popups

def make_popup():
    for lang in LANGS:
        for key, col in (("ok", GREEN), ("yes", GREEN), ("no", RED)):
            out(wide_button(140, 62, col, WORDS[key][lang], lang=lang, size=28, lip=5, r=20), "popup/%s/%s.png" % (lang, key))
    # the pause overlay's and the settings' buttons: pictograms, no words
    out(icon_button(260, 78, GREEN, icon_play), "popup/continue.png")
    out(icon_button(260, 78, ORANGE, icon_home), "popup/menu.png")
    out(icon_button(260, 78, BLUE, icon_retry), "popup/retry.png")
    out(icon_button(260, 78, (245, 170, 30), lambda c, b: icon_speaker(c, b, on=True)), "popup/sound_on.png")
    out(icon_button(260, 78, (140, 140, 150), lambda c, b: icon_speaker(c, b, on=False)), "popup/sound_off.png")
    fb = (59, 89, 152)
    out(icon_button(260, 78, fb, icon_people, mark="\u2192"), "popup/face_in.png")
    out(icon_button(260, 78, (120, 130, 160), icon_people, mark="\u2190"), "popup/face_out.png")
    out(icon_button(260, 78, TEAL, icon_share, mark="\u2713"), "popup/posting_on.png")
    out(icon_button(260, 78, (175, 175, 180), icon_share, mark="\u00d7"), "popup/posting_off.png")
    make_howtoplay()


def mini_maze(c, x0, y0, cells, size, walls, route=None, bug_at=None, gate_at=None):
    """A small drawn maze: walls is a list of ((c0, r0), (c1, r1)) segments in cell units."""
    m = c.shape_mask("rrect", (x0 - 4, y0 - 4, x0 + cells[0] * size + 4, y0 + cells[1] * size + 4), 8)
    c.fill(m, SAND)
    if route:
        pts = [(x0 + (cx + 0.5) * size, y0 + (cy + 0.5) * size) for cx, cy in route]
        icon_line(c, pts, ORANGE, 5)
    for (a, b) in walls:
        icon_line(c, [(x0 + a[0] * size, y0 + a[1] * size), (x0 + b[0] * size, y0 + b[1] * size)], WALL, 5)
    if gate_at:
        gx, gy = x0 + (gate_at[0] + 0.5) * size, y0 + (gate_at[1] + 0.5) * size
        c.radial(gx, gy, size * 0.55, (255, 120, 100), inner_a=200, outer_a=0)
        c.fill(c.shape_mask("ellipse", (gx - size * 0.3, gy - size * 0.3, gx + size * 0.3, gy + size * 0.3)), (235, 60, 50))
    if bug_at:
        bx, by = x0 + (bug_at[0] + 0.5) * size, y0 + (bug_at[1] + 0.5) * size
        m = c.shape_mask("ellipse", (bx - size * 0.28, by - size * 0.32, bx + size * 0.28, by + size * 0.36))
        c.outline(m, 1.5, DARK_BROWN)
        c.fill(m, ORANGE)


def make_howtoplay():
    w, h = 440, 600
    c = Canvas(w, h)
    m = c.shape_mask("rrect", (4, 4, w - 4, h - 4), 28)
    c.shadow(m, offset=(0, 3), blur=4, alpha=100)
    c.fill(m, WALL)
    c.gradient(c.shape_mask("rrect", (10, 10, w - 10, h - 10), 23), (255, 251, 238), (248, 234, 200))
    c.gradient_text((w / 2, 50), "?", 52, (255, 230, 130), ORANGE, stroke=4)
    walls = [((0, 0), (4, 0)), ((0, 0), (0, 3)), ((4, 0), (4, 3)), ((0, 3), (4, 3)), ((1, 1), (3, 1)), ((1, 2), (4, 2)), ((1, 1), (1, 2))]
    rows = (165, 315, 465)
    for i, y in enumerate(rows):
        c.fill(c.shape_mask("ellipse", (22, y - 17, 56, y + 17)), ORANGE)
        c.text((39, y), str(i + 1), 22, WHITE)
        if i < 2:
            icon_line(c, [(40, y + 72), (400, y + 72)], (225, 205, 160), 1.5)
        # the right half of each row: a plate the pictograms sit on
        m = c.shape_mask("rrect", (232, y - 58, 420, y + 58), 18)
        c.fill(m, (255, 246, 222))
        c.outline(m, 1.5, (225, 205, 160))
    mini_maze(c, 80, 120, (4, 3), 30, walls, bug_at=(0, 0))
    icon_line(c, [(150, 195), (205, 195)], (255, 130, 40), 4)
    c.fill(c.shape_mask("poly", None, points=[(204, 187), (217, 195), (204, 203)]), (255, 130, 40))
    icon_hand(c, (160, 160, 196, 214))
    mini_maze(c, 80, 270, (4, 3), 30, walls, route=[(0, 0), (1, 0), (2, 0), (3, 0), (3, 1)], bug_at=(3, 1), gate_at=(0, 2))
    for k, (sx, r) in enumerate(((95, 17), (135, 22), (175, 17))):
        star(c, sx, 445, r, outline=DARK_BROWN, ow=1.5)
    icon_lens(c, (110, 468, 150, 508))
    icon_clock(c, (160, 470, 196, 506))

    def arrow(x, y, length=26, color=(255, 130, 40)):
        icon_line(c, [(x, y), (x + length - 8, y)], color, 4)
        c.fill(c.shape_mask("poly", None, points=[(x + length - 10, y - 8), (x + length + 2, y), (x + length - 10, y + 8)]), color)

    # 1: a drag in any of the four directions
    cx, cy = 326, 165
    for dx, dy in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        x1, y1 = cx + dx * 30, cy + dy * 30
        x2, y2 = cx + dx * 50, cy + dy * 50
        icon_line(c, [(x1, y1), (x2, y2)], (255, 130, 40), 5)
        px, py = -dy, dx
        c.fill(c.shape_mask("poly", None, points=[(x2 + dx * 10, y2 + dy * 10), (x2 + px * 9, y2 + py * 9),
                                                   (x2 - px * 9, y2 - py * 9)]), (255, 130, 40))
    icon_hand(c, (cx - 20, cy - 24, cx + 20, cy + 34))
    # 2: the marker runs on by itself to the red gate
    y = 315
    bug(c, 262, y, 34, ORANGE, angle=90)
    for k in range(4):
        c.fill(c.shape_mask("ellipse", (288 + k * 16, y - 4, 296 + k * 16, y + 4)), ORANGE)
    arrow(350, y, 18)
    gx = 392
    c.radial(gx, y, 24, (255, 120, 100), inner_a=200, outer_a=0)
    c.fill(c.shape_mask("ellipse", (gx - 14, y - 14, gx + 14, y + 14)), (235, 60, 50))
    star(c, gx, y - 34, 9, fill=GOLD, outline=DARK_BROWN, ow=1.2)
    # 3: fast gives three stars; the lens shows the way
    y = 440
    icon_clock(c, (248, y - 20, 288, y + 20))
    arrow(296, y, 22)
    for k, (sx, r) in enumerate(((342, 11), (368, 14), (394, 11))):
        star(c, sx, y + (2 if k != 1 else -2), r, outline=DARK_BROWN, ow=1.2)
    y = 494
    icon_lens(c, (248, y - 20, 288, y + 20))
    arrow(296, y, 22)
    pts = [(334, y + 12), (356, y + 12), (356, y - 10), (394, y - 10)]
    icon_line(c, pts, ORANGE, 5)
    c.fill(c.shape_mask("ellipse", (388, y - 17, 402, y - 3)), (235, 60, 50))
    for k, (sx, r) in enumerate(((180, 12), (220, 16), (260, 12))):
        star(c, sx, 560, r, outline=DARK_BROWN, ow=1.4)
    return out(c, "popup/howtoplay.png")


# ------------------------------------------------------------------ flags

def flag(code):
    w, h = 30, 20
    c = Canvas(w, h)
    full = (0, 0, w, h)

    def band(rows, colors, vertical=False):
        n = len(colors)
        for i, col in enumerate(colors):
            if vertical:
                c.fill(c.shape_mask("rrect", (w * i / n, 0, w * (i + 1) / n + 0.5, h), 0), col)
            else:
                c.fill(c.shape_mask("rrect", (0, h * i / n, w, h * (i + 1) / n + 0.5), 0), col)

    def dot(x, y, r, col):
        c.fill(c.shape_mask("ellipse", (x - r, y - r, x + r, y + r)), col)

    R, Wt, B, Y, G = (205, 30, 40), WHITE, (0, 56, 150), (255, 205, 0), (0, 140, 70)
    if code == "kr":
        band(1, [Wt])
        top = c.shape_mask("ellipse", (10, 5, 20, 15))
        c.fill(top, B)
        half = c.mask()
        ImageDraw.Draw(half).pieslice(c.box((10, 5, 20, 15)), 180, 360, fill=255)
        c.fill(half, R)
        dot(12.5, 10, 2.5, R)
        dot(17.5, 10, 2.5, B)
        for (x, y, a) in ((5, 4.5, 35), (25, 15.5, 35), (25, 4.5, -35), (5, 15.5, -35)):
            for k in (-1.6, 0, 1.6):
                dx, dy = math.cos(math.radians(a + 90)) * k, math.sin(math.radians(a + 90)) * k
                ex, ey = math.cos(math.radians(a)) * 2.6, math.sin(math.radians(a)) * 2.6
                icon_line(c, [(x + dx - ex, y + dy - ey), (x + dx + ex, y + dy + ey)], (20, 20, 20), 0.8)
    elif code == "jp":
        band(1, [Wt]); dot(15, 10, 6, (188, 0, 45))
    elif code == "us":
        for i in range(13):
            c.fill(c.shape_mask("rrect", (0, h * i / 13, w, h * (i + 1) / 13 + 0.3), 0), (178, 34, 52) if i % 2 == 0 else Wt)
        c.fill(c.shape_mask("rrect", (0, 0, 13, h * 7 / 13), 0), (60, 59, 110))
        for yy in range(4):
            for xx in range(5):
                dot(1.5 + xx * 2.5 + (yy % 2) * 1.2, 1.5 + yy * 2.5, 0.55, Wt)
    elif code == "gb":
        band(1, [(1, 33, 105)])
        icon_line(c, [(0, 0), (w, h)], Wt, 4); icon_line(c, [(w, 0), (0, h)], Wt, 4)
        icon_line(c, [(0, 0), (w, h)], (200, 16, 46), 1.3); icon_line(c, [(w, 0), (0, h)], (200, 16, 46), 1.3)
        c.fill(c.shape_mask("rrect", (12, 0, 18, h), 0), Wt); c.fill(c.shape_mask("rrect", (0, 7, w, 13), 0), Wt)
        c.fill(c.shape_mask("rrect", (13.3, 0, 16.7, h), 0), (200, 16, 46)); c.fill(c.shape_mask("rrect", (0, 8.3, w, 11.7), 0), (200, 16, 46))
    elif code == "de":
        band(3, [(0, 0, 0), (221, 0, 0), (255, 206, 0)])
    elif code == "fr":
        band(3, [(0, 35, 149), Wt, (237, 41, 57)], vertical=True)
    elif code == "it":
        band(3, [(0, 146, 70), Wt, (206, 43, 55)], vertical=True)
    elif code == "ru":
        band(3, [Wt, (0, 57, 166), (213, 43, 30)])
    elif code == "nl":
        band(3, [(174, 28, 40), Wt, (33, 70, 139)])
    elif code == "es":
        band(4, [(170, 21, 27), Y, Y, (170, 21, 27)])
    elif code == "id":
        band(2, [(206, 17, 38), Wt])
    elif code == "th":
        band(6, [(165, 25, 49), Wt, (45, 42, 74), (45, 42, 74), Wt, (165, 25, 49)])
    elif code == "cn":
        band(1, [(222, 41, 16)])
        c.fill(c.shape_mask("poly", None, points=star_points(6, 6, 3.5, 1.4)), Y)
        for (x, y) in ((11, 2.5), (13, 5), (13, 8), (11, 10.5)):
            c.fill(c.shape_mask("poly", None, points=star_points(x, y, 1.2, 0.5)), Y)
    elif code == "vn":
        band(1, [(218, 37, 29)]); c.fill(c.shape_mask("poly", None, points=star_points(15, 10.5, 6, 2.4)), Y)
    elif code == "tw":
        band(1, [(254, 0, 0)]); c.fill(c.shape_mask("rrect", (0, 0, 15, 10), 0), (0, 0, 149)); dot(7.5, 5, 2.6, Wt)
    elif code == "br":
        band(1, [(0, 151, 57)])
        c.fill(c.shape_mask("poly", None, points=[(15, 2), (28, 10), (15, 18), (2, 10)]), (254, 221, 0))
        dot(15, 10, 4.6, (1, 33, 105))
    elif code == "ca":
        band(1, [Wt])
        c.fill(c.shape_mask("rrect", (0, 0, 7.5, h), 0), (216, 6, 33)); c.fill(c.shape_mask("rrect", (22.5, 0, w, h), 0), (216, 6, 33))
        c.fill(c.shape_mask("poly", None, points=star_points(15, 10, 5.5, 2.8, n=7)), (216, 6, 33))
    elif code == "in":
        band(3, [(255, 153, 51), Wt, (19, 136, 8)])
        c.fill(c.shape_mask("ring", (12, 7, 18, 13), width=0.9), (0, 0, 128))
    elif code == "mx":
        band(3, [(0, 104, 71), Wt, (206, 17, 38)], vertical=True); dot(15, 10, 2.4, (140, 90, 40))
    elif code == "ph":
        band(2, [(0, 56, 168), (206, 17, 38)])
        c.fill(c.shape_mask("poly", None, points=[(0, 0), (13, 10), (0, 20)]), Wt); dot(4.5, 10, 2, Y)
    elif code == "none":
        band(1, [(200, 205, 215)])
        icon_line(c, [(7, 4), (7, 17)], (110, 115, 130), 1.4)
        c.fill(c.shape_mask("poly", None, points=[(7.5, 4), (22, 6.5), (7.5, 11)]), WHITE)
        c.text((19.5, 13.5), "?", 10, (110, 115, 130))
    # a thin frame and a soft sheen
    frame = c.shape_mask("rrect", full, 2.5)
    keep = c.result()
    keep.putalpha(ImageChops.multiply(keep.getchannel("A"), frame.resize((w, h), Image.LANCZOS)))
    final = Canvas(w, h)
    final.im = keep.resize((w * D.SS, h * D.SS), Image.LANCZOS)
    final.fill(final.shape_mask("rrect", (0, 0, w, h / 2), 2), WHITE, 45)
    ring = ImageChops.subtract(final.shape_mask("rrect", full, 2.5), final.shape_mask("rrect", (1, 1, w - 1, h - 1), 2))
    final.fill(ring, (0, 0, 0), 90)
    return final


FLAGS = ("kr", "jp", "us", "gb", "de", "fr", "it", "es", "ru", "nl", "cn", "tw", "vn", "th", "id", "ph",
         "in", "br", "ca", "mx", "none")


def make_flags():
    for code in FLAGS:
        out(flag(code), "flag/%s.png" % code)


# ------------------------------------------------------------------ more games

# The maker's other apps shown by the built-in promotion lists.
APPS = (
    ("blockgarden", "Block Garden", (92, 176, 60), "com.vantrel.blockgarden"),
    ("starhopper", "Star Hopper", (60, 80, 190), "com.vantrel.starhopper"),
    ("wordorchard", "Word Orchard", (230, 120, 40), "com.vantrel.wordorchard"),
    ("pipeflow", "Pipe Flow", (30, 150, 170), "com.vantrel.pipeflow"),
    ("colordrop", "Color Drop", (210, 70, 140), "com.vantrel.colordrop"),
)


def app_icon(c, key, b, col):
    x0, y0, x1, y1 = b
    w = x1 - x0
    m = c.shape_mask("rrect", b, w * 0.22)
    c.shadow(m, offset=(0, 2), blur=2, alpha=90)
    c.gradient(m, lighter(col, 0.35), darker(col, 0.2), y0=y0, y1=y1)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    if key == "blockgarden":
        for i, cc in enumerate(((255, 205, 60), (255, 120, 90), (120, 210, 255), WHITE)):
            bx, by = x0 + w * (0.22 + 0.3 * (i % 2)), y0 + w * (0.22 + 0.3 * (i // 2))
            mm = c.shape_mask("rrect", (bx, by, bx + w * 0.27, by + w * 0.27), 3)
            c.outline(mm, 1, darker(col, 0.5))
            c.fill(mm, cc)
    elif key == "starhopper":
        star(c, cx, cy, w * 0.32, fill=GOLD, outline=DARK_BROWN, ow=1.5)
        for (sx, sy) in ((0.2, 0.22), (0.8, 0.3), (0.25, 0.8)):
            c.fill(c.shape_mask("ellipse", (x0 + w * sx - 2, y0 + w * sy - 2, x0 + w * sx + 2, y0 + w * sy + 2)), WHITE)
    elif key == "wordorchard":
        mm = c.shape_mask("ellipse", (cx - w * 0.3, cy - w * 0.24, cx + w * 0.3, cy + w * 0.34))
        c.outline(mm, 1.5, darker(RED, 0.5))
        c.gradient(mm, (255, 110, 90), (200, 30, 30))
        c.fill(c.shape_mask("ellipse", (cx, cy - w * 0.4, cx + w * 0.24, cy - w * 0.24)), (90, 180, 60))
        c.text((cx, cy + w * 0.05), "\u2665", w * 0.32, WHITE)
    elif key == "pipeflow":
        icon_line(c, [(x0 + w * 0.18, cy - w * 0.15), (cx, cy - w * 0.15), (cx, cy + w * 0.18), (x1 - w * 0.18, cy + w * 0.18)],
                  (200, 230, 240), w * 0.16)
        icon_line(c, [(x0 + w * 0.18, cy - w * 0.15), (cx, cy - w * 0.15), (cx, cy + w * 0.18), (x1 - w * 0.18, cy + w * 0.18)],
                  (60, 170, 255), w * 0.07)
    elif key == "colordrop":
        for i, cc in enumerate(((255, 90, 90), (255, 210, 60), (90, 200, 255))):
            dx = (i - 1) * w * 0.2
            mm = c.shape_mask("ellipse", (cx + dx - w * 0.13, cy - w * 0.05, cx + dx + w * 0.13, cy + w * 0.22))
            c.fill(c.shape_mask("poly", None, points=[(cx + dx, cy - w * 0.26), (cx + dx - w * 0.12, cy + w * 0.05), (cx + dx + w * 0.12, cy + w * 0.05)]), cc)
            c.fill(mm, cc)
    c.fill(c.shape_mask("rrect", (x0 + 3, y0 + 3, x1 - 3, y0 + w * 0.42), w * 0.2), WHITE, 50)


def make_more():
    # intro splash
    c = meadow_background(480, 800)
    top = leaf_band(480, 220, 21)
    lay = c.layer()
    lay.paste(top.im, (0, 0))
    c.add(lay)
    logo = title_logo(400, 130)
    lay = c.layer()
    lay.paste(logo.im, (40 * D.SS, 240 * D.SS))
    c.add(lay)
    walls = [((0, 0), (5, 0)), ((0, 0), (0, 4)), ((5, 0), (5, 4)), ((0, 4), (5, 4)), ((1, 1), (4, 1)),
             ((1, 2), (5, 2)), ((0, 3), (3, 3)), ((1, 1), (1, 2)), ((4, 3), (4, 4))]
    mini_maze(c, 140, 420, (5, 4), 40, walls, route=[(0, 0), (1, 0), (2, 0), (3, 0), (4, 0), (4, 1)], bug_at=(4, 1), gate_at=(4, 3))
    m = c.shape_mask("rrect", (150, 680, 330, 720), 20)
    c.fill(m, DARK_BROWN, 180)
    c.text((240, 700), "VANTREL GAMES", 18, WHITE)
    out(c, "more/Google_800x480_b.png")

    # pager bars and board
    for name, y0c, y1c in (("top", (40, 120, 110), (20, 80, 75)), ("bottom", (20, 80, 75), (40, 120, 110))):
        c = Canvas(100, 90)
        m = c.shape_mask("rrect", (0, 0, 100, 90), 0)
        c.gradient(m, y0c, y1c)
        edge_y = 86 if name == "top" else 0
        c.fill(c.shape_mask("rrect", (0, edge_y, 100, edge_y + 4), 0), (120, 210, 170))
        c.fill(c.shape_mask("rrect", (0, 2 if name == "top" else 6, 100, 30), 0), WHITE, 25)
        out(c, "more/%s.png" % name)
    # half of the pager board: 400 x 667 (the help page shows it 1.2 times, 480 x 800)
    c = Canvas(400, 667)
    m = c.shape_mask("rrect", (0, 0, 400, 667), 0)
    c.gradient(m, (225, 245, 235), (190, 225, 210))
    lay = c.layer()
    d = ImageDraw.Draw(lay)
    for y in range(-400, 667, 48):
        d.line([(0, y * D.SS), (400 * D.SS, (y + 400) * D.SS)], fill=(255, 255, 255, 70), width=10 * D.SS)
    c.add(lay)
    out(c, "more/board_v.png")
    for i, col in enumerate((ORANGE, darker(ORANGE, 0.25))):
        c = Canvas(100, 70)
        soft_button(c, (3, 3, 97, 67), col, r=20, lip=5 - 2 * i)
        icon_grid(c, (16, 16, 42, 42))
        c.text((70, 30), "\uff0b", 26, WHITE, stroke=2, stroke_color=darker(ORANGE, 0.45))
        out(c, "more/button_more_v%02d.png" % i)
    for i, col in enumerate((GREEN, darker(GREEN, 0.25))):
        c = icon_button(320, 70, col, icon_play, lip=6 - 2 * i)
        out(c, "more/button_start_v_e%02d.png" % i)
    # pointing hand, tapping: up, half way, pressed with a ripple. The frame
    # stands over the start button's left end (its lowest 68 points), so the
    # hand points down at the button from the 28 points above it and covers
    # none of it.
    for f, dy in enumerate((0, 2, 4)):
        h = Canvas(46, 76)
        icon_hand(h, (0, 0, 46, 76))
        hand = h.result().rotate(180).resize((16, 24), Image.LANCZOS)
        frame = Image.new("RGBA", (66, 96), (0, 0, 0, 0))
        if f == 2:
            c = Canvas(66, 96)
            c.fill(c.shape_mask("ring", (18, 10, 46, 23), width=1.6), WHITE, 220)
            frame = c.result()
        frame.alpha_composite(hand, (24, dy))
        words_drawn_for(frame, [])
        out(frame, "more/button%03d.png" % f)
    # built-in promotion: a card per app for the pager, a banner for the main menu
    for key, title, col, pkg in APPS:
        # 120 high: the pager puts the cards 160 apart from 250 above the
        # middle, so the first one ends where the top bar begins (y 710)
        c = Canvas(400, 120)
        m = c.shape_mask("rrect", (4, 4, 396, 116), 22)
        c.shadow(m, offset=(0, 3), blur=3, alpha=90)
        c.gradient(m, WHITE, (240, 244, 246))
        c.outline(m, 2, lighter(col, 0.2))
        app_icon(c, key, (18, 14, 110, 106), col)
        c.text((256, 40), title, 30, darker(col, 0.35), max_width=250)
        for k in range(5):
            star(c, 190 + k * 22, 76, 9, outline=None, gloss=False)
        soft_button(c, (300, 64, 380, 100), GREEN, r=14, lip=4)
        c.text((340, 81), "\u2193", 22, WHITE, stroke=1.5, stroke_color=darker(GREEN, 0.4))
        out(c, "more/google/%s.png" % key)
        c = Canvas(400, 100)
        m = c.shape_mask("rrect", (3, 3, 397, 97), 22)
        c.shadow(m, offset=(0, 2), blur=2, alpha=90)
        c.gradient(m, lighter(col, 0.25), darker(col, 0.2))
        c.fill(c.shape_mask("rrect", (8, 6, 392, 44), 18), WHITE, 50)
        c.fill(c.shape_mask("rrect", (11, 9, 93, 91), 19), WHITE)
        app_icon(c, key, (14, 12, 90, 88), lighter(col, 0.1))
        c.text((238, 38), title, 30, WHITE, stroke=2.5, stroke_color=darker(col, 0.5), max_width=270)
        c.text((238, 74), "\u25b6 \u2193", 20, WHITE, stroke=1.5, stroke_color=darker(col, 0.5))
        out(c, "more/banner_%s.png" % key)


# ------------------------------------------------------------------ contact sheet

def contact_sheet():
    cell_w, cell_h, cols = 150, 150, 10
    names = sorted(made)
    rows = (len(names) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * cell_w, rows * cell_h + 40), (245, 242, 235))
    d = ImageDraw.Draw(sheet)
    f = D.font(11)
    d.text((10, 10), "Tunnelry content - %d pictures on a checkerboard (large ones shrunk to 130 x 110, small ones enlarged 2-3x)" % len(names),
           fill=(40, 40, 40), font=D.font(16))
    checker = Image.new("RGB", (130, 110), (255, 255, 255))
    cd = ImageDraw.Draw(checker)
    for y in range(0, 110, 10):
        for x in range(0, 130, 10):
            if (x // 10 + y // 10) % 2:
                cd.rectangle([x, y, x + 9, y + 9], fill=(222, 222, 222))
    for i, n in enumerate(names):
        im = Image.open(os.path.join(ASSETS, n)).convert("RGBA")
        x, y = (i % cols) * cell_w + 10, (i // cols) * cell_h + 40 + 6
        sheet.paste(checker, (x, y))
        t = im.copy()
        if t.size == (1, 1):
            t = t.resize((16, 16))
        k = min(3, 130 // t.size[0], 110 // t.size[1])
        if k >= 2:  # small pictures shown larger, pixel for pixel
            t = t.resize((t.size[0] * k, t.size[1] * k), Image.NEAREST)
        t.thumbnail((130, 110), Image.LANCZOS)
        sheet.paste(t, (x + (130 - t.size[0]) // 2, y + (110 - t.size[1]) // 2), t)
        label = n if len(n) <= 26 else "..." + n[-23:]
        d.text((x, y + 114), label, fill=(30, 30, 30), font=f)
        d.text((x, y + 127), "%d x %d" % im.size, fill=(120, 120, 120), font=f)
    os.makedirs(os.path.join(ROOT, "docs"), exist_ok=True)
    sheet.save(os.path.join(ROOT, "docs", "contact-sheet.png"), optimize=True)


def main():
    only = set(sys.argv[1:])
    steps = (("basics", make_basics), ("ingame", make_ingame), ("mainmenu", make_mainmenu), ("stage", make_stage),
             ("popup", make_popup), ("flags", make_flags), ("more", make_more))
    for name, fn in steps:
        if not only or name in only:
            fn()
    if not only:
        contact_sheet()
    write_words_list()
    print("%d pictures" % len(made))


if __name__ == "__main__":
    main()
