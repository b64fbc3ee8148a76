#!/usr/bin/python3
"""Composes a few screens from the generated pictures at the positions the
game's layouts use (origin bottom left, 480 x 800), to judge the content in
place. Writes PNGs into the folder given (default /tmp/tunnelry-mockups)."""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
A = os.path.join(ROOT, "assets")
ARIAL = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"  # Arial with a CJK fallback


class Screen:
    def __init__(self):
        self.im = Image.new("RGBA", (480, 800), (0, 0, 0, 255))

    def put(self, name, x, y, anchor=(0.5, 0.5), scale=(1.0, 1.0), alpha=255, tint=None, flip=False):
        img = Image.open(os.path.join(A, name)).convert("RGBA") if isinstance(name, str) else name
        if isinstance(scale, (int, float)):
            scale = (scale, scale)
        w, h = max(1, int(round(img.size[0] * scale[0]))), max(1, int(round(img.size[1] * scale[1])))
        img = img.resize((w, h), Image.LANCZOS if w < img.size[0] else Image.BICUBIC)
        if flip:
            img = img.transpose(Image.FLIP_LEFT_RIGHT)
        if tint:
            r, g, b, a = img.split()
            r = r.point(lambda v: v * tint[0] // 255)
            g = g.point(lambda v: v * tint[1] // 255)
            b = b.point(lambda v: v * tint[2] // 255)
            img = Image.merge("RGBA", (r, g, b, a))
        if alpha < 255:
            img.putalpha(img.getchannel("A").point(lambda v: v * alpha // 255))
        left = int(round(x - anchor[0] * w))
        top = int(round(800 - y - (1 - anchor[1]) * h))
        self.im.alpha_composite(img, (max(0, left), max(0, top)),
                                (max(0, -left), max(0, -top)))
        return img.size

    def rect(self, x, y, w, h, color, alpha=255):
        d = ImageDraw.Draw(self.im, "RGBA")
        d.rectangle([x, 800 - y - h, x + w - 1, 800 - y - 1], fill=color + (alpha,))

    def label(self, text, x, y, size, color=(255, 255, 255), anchor=(0.5, 0.5)):
        f = ImageFont.truetype(ARIAL, size)
        d = ImageDraw.Draw(self.im)
        bb = d.multiline_textbbox((0, 0), text, font=f, align="center")
        w, h = bb[2] - bb[0], bb[3] - bb[1]
        d.multiline_text((x - anchor[0] * w, 800 - y - (1 - anchor[1]) * h - bb[1]), text, font=f, fill=color, align="center")

    def size(self, name):
        return Image.open(os.path.join(A, name)).size


def main_menu(lang="kr"):
    s = Screen()
    s.put("mainmenu/main_bg.png", 0, 0, anchor=(0, 0))
    s.put("mainmenu/tree.png", 0, 800, anchor=(0, 1))
    s.put("mainmenu/title.png", 240, 630)
    if lang == "kr":
        s.put("mainmenu/kr/title_k.png", 140, 580)
        s.put("mainmenu/kr/all.png", 480, 610, anchor=(1, 0.5), scale=0.7)
    if lang == "jp":
        s.put("mainmenu/jp/title_j.png", 140, 580)
    s.put("mainmenu/bottom_bar.png", 0, 0, anchor=(0, 0))
    for name, x, y in (("stage", 130, 460), ("time", 350, 460), ("dark", 130, 325), ("multi", 350, 325),
                       ("achive", 130, 210), ("leader", 350, 210)):
        tint = (166, 166, 166) if name == "dark" else None
        w, h = s.put("mainmenu/%s/mainmenu_%s.png" % (lang, name), x, y, tint=tint)
        if name == "dark":
            s.put("mainmenu/lock.png", x, y + 20, scale=0.8)
    s.put("more/banner_starhopper.png", 240, 115, scale=0.75)
    s.put("mainmenu/button_back.png", 0, 720, anchor=(0, 1))
    s.put("mainmenu/button_option.png", 480, 720, anchor=(1, 1))
    s.put("mainmenu/button_gplus.png", 472, 8, anchor=(1, 0))
    s.put("mainmenu/button_moregames.png", 8, 13, anchor=(0, 0))
    s.put("mainmenu/facebook-btn.png", 240, 30)
    s.put("mainmenu/main_share.png", 130, 30)
    s.put("mainmenu/main_comment.png", 350, 30)
    return s


def play_stage():
    s = Screen()
    s.put("ingame/background.png", 240, 400)
    cell, cols, rows, off = 30, 15, 20, 15
    wall = (120, 80, 25)
    import random
    rnd = random.Random(4)
    for c in range(cols):
        for r in range(rows):
            cx, cy = off + c * cell + cell // 2, off + r * cell + cell // 2
            if rnd.random() < 0.45:
                s.rect(cx - cell // 2 - 2, cy + cell // 2 - 2, cell + 4, 4, wall)
            if rnd.random() < 0.45:
                s.rect(cx + cell // 2 - 2, cy - cell // 2 - 2, 4, cell + 4, wall)
    s.rect(0, 0, 480, off, wall)
    s.rect(0, off + rows * cell, 480, off, wall)
    s.rect(0, 0, off, 2 * off + rows * cell, wall)
    s.rect(480 - off, 0, off, 2 * off + rows * cell, wall)
    s.put("ingame/gate_r000.png", off + 14 * cell + 15, off + 19 * cell + 15)
    s.put("ingame/1p_bug.png", off + 15, off + 15)
    th = s.size("stage/stage_tree.png")[1]
    s.put("stage/stage_tree.png", 240, 800 - th / 2)
    pw, ph = s.size("ingame/pause.png")
    s.put("ingame/pause.png", 480 - pw / 2, 800 - 75 - 8 - ph / 2 - 10)
    s.put("ingame/ui_time002.png", 170, 700)
    s.put("ingame/ui_time000.png", 30, 700)
    bar = Image.open(os.path.join(A, "ingame/ui_time001.png")).convert("RGBA")
    s.put(bar.crop((0, 0, 200, bar.size[1])), 55, 700, anchor=(0, 0.5))
    s.put("ingame/ui_timestar000.png", 190 - 135 - 1, 700 - 7)
    s.put("ingame/ui_timestar100.png", 190 + 135 - int(0.5 * 270), 700 - 13)
    s.put("ingame/ui_timestar201.png", 190 + 135 - int(0.24 * 270), 700 - 12)
    s.put("ingame/ui_lens.png", 380, 680)
    s.put("ingame/ea.png", 380, 658)
    s.put("ingame/ea02.png", 370, 658)
    s.put("ingame/no.png", 30, 660)
    for i, d in enumerate("127"):
        s.put("ingame/num%s.png" % d, 60 + 15 * i, 659, scale=0.7)
    return s


def result_clear():
    s = play_stage()
    s.rect(0, 0, 480, 800, (255, 255, 255), 200)
    s.put("ingame/stageclear.png", 240, 500)
    for x in (155, 240, 325):
        s.put("ingame/starbg.png", x, 390)
    for x in (155, 240):
        s.put("ingame/star001.png", x, 390)
    s.put("ingame/cleartime.png", 240, 310)
    s.put("ingame/num1.png", 280, 310)
    s.put("ingame/num0.png", 335, 310)
    s.put("ingame/num7.png", 355, 310)
    for name, x in (("button_menu", 110), ("button_retry", 240), ("button_next", 370)):
        s.put("ingame/%s.png" % name, x, 125)
    return s


def stage_list():
    s = Screen()
    s.put("mainmenu/main_bg.png", 240, 400)
    X = (60, 180, 300, 420, 420, 300, 180, 60)
    for i in range(24):
        y = 140 * (i // 4) + 70 - 560 + 560 - 420 + 70
        x = X[i % 8]
        stage = i + 1
        if i % 8 == 0:
            s.put("stage/line_v.png", 60, y - 70)
            s.put("stage/line_h.png", 240, y)
            s.put("stage/line_v.png", 420, y + 70)
            s.put("stage/line_h.png", 240, y + 140)
    for i in range(24):
        y = 140 * (i // 4) + 70 - 560 + 560 - 420 + 70
        x = X[i % 8]
        stage = i + 1
        s.put("stage/stage.png", x, y)
        if stage == 1:
            s.put("stage/tutorial.png", x, y + 10)
        else:
            s.label(str(stage), x, y + 10, 30, (255, 0, 0))
        if stage > 12:
            s.put("stage/stage_lock.png", x, y)
        elif stage < 12:
            g = 1 + stage % 3
            for k, (dx, dy) in enumerate(((-22, -27), (0, -25), (22, -27))):
                if k < g:
                    s.put("stage/stage_star2.png" if k == 1 else "stage/stage_star1.png", x + dx, y + dy)
    th = s.size("stage/stage_tree.png")[1]
    s.put("stage/stage_tree.png", 240, 800 - th / 2)
    sh = s.size("stage/subtitle.png")[1]
    s.put("stage/subtitle.png", 270, 725 - sh / 2)
    tw, tht = s.size("stage/total.png")
    s.put("stage/total.png", 480 - tw / 2, 670 - tht / 2)
    s.label("34", 417.6, 608, 24)
    bw, bh = s.size("mainmenu/button_back.png")
    s.put("mainmenu/button_back.png", bw / 2, 720 - bh / 2)
    return s


def pause_and_popup(lang="jp"):
    s = play_stage()
    s.rect(0, 0, 480, 800, (0, 0, 0), 255)
    for name, y in (("sound_on", 100), ("menu", 0), ("retry", -100), ("continue", -200)):
        s.put("popup/%s.png" % name, 240, 400 + y)
    s.rect(0, 0, 480, 800, (0, 0, 0), 200)
    frame = Image.open(os.path.join(A, "mainmenu/popup.png")).convert("RGBA")
    big = Image.new("RGBA", (400, 370))
    # nine-slice 18/12/18
    src = [(0, 18), (18, 30), (30, 48)]
    dst = [(0, 18), (18, 352), (352, 370)]
    dstx = [(0, 18), (18, 382), (382, 400)]
    for i, (sy0, sy1) in enumerate(src):
        for j, (sx0, sx1) in enumerate(src):
            piece = frame.crop((sx0, sy0, sx1, sy1)).resize((dstx[j][1] - dstx[j][0], dst[i][1] - dst[i][0]))
            big.paste(piece, (dstx[j][0], dst[i][0]))
    s.put(big, 240, 200)
    s.label("メイン画面に戻りますか？\nプレイ中の記録は\n保存されません。", 240, 250, 24, (0, 0, 0))
    s.put("popup/%s/no.png" % lang, 160, 80)
    s.put("popup/%s/yes.png" % lang, 320, 80)
    return s


def help_scene():
    s = Screen()
    s.put("more/board_v.png", 240, 400, scale=1.2)
    top = Image.open(os.path.join(A, "more/top.png")).convert("RGBA").resize((480, 90))
    bottom = Image.open(os.path.join(A, "more/bottom.png")).convert("RGBA").resize((480, 90))
    s.put(top, 240, 800, anchor=(0.5, 1))
    s.put(bottom, 240, 0, anchor=(0.5, 0))
    s.put("popup/howtoplay.png", 240, 400)
    s.put("more/button_more_v00.png", 60, 45)
    s.put("more/button_start_v_e00.png", 290, 45)
    s.put("more/button000.png", 170, 60)
    return s


def more_layer():
    s = Screen()
    bw = s.size("more/board_v.png")[0]
    s.put("more/board_v.png", 240 - bw / 2, 400)
    s.put("more/board_v.png", 240 + bw / 2, 400, flip=True)
    th = s.size("more/top.png")[1]
    s.put("more/top.png", 240, 400 + 400 - th / 2, scale=(6.4, 1))
    s.put("more/bottom.png", 240, 400 - 400 + th / 2, scale=(6.4, 1))
    mw = s.size("more/button_more_v00.png")[0]
    sw = s.size("more/button_start_v_e00.png")[0]
    s.put("more/button_more_v00.png", mw / 2 + 10, th / 2)
    s.put("more/button_start_v_e00.png", 480 - sw / 2 - 10, th / 2)
    s.put("more/button001.png", 480 - sw / 2 - 10 - 120, th / 2 + 15)
    for i, key in enumerate(("colordrop", "blockgarden", "pipeflow", "wordorchard")):
        s.put("more/google/%s.png" % key, 240, 400 + 250 - 160 * i)
    return s


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/tunnelry-mockups"
    os.makedirs(out, exist_ok=True)
    shots = {"mainmenu_kr": main_menu("kr"), "mainmenu_en": main_menu("en"), "play": play_stage(),
             "result": result_clear(), "stagelist": stage_list(), "pause_popup_jp": pause_and_popup("jp"),
             "help": help_scene(), "more": more_layer()}
    row = Image.new("RGBA", (len(shots) * 250, 410), (40, 40, 40, 255))
    for i, (name, s) in enumerate(shots.items()):
        s.im.save(os.path.join(out, name + ".png"))
        row.paste(s.im.resize((240, 400), Image.LANCZOS), (i * 250 + 5, 5))
    row.save(os.path.join(out, "all.png"))


if __name__ == "__main__":
    main()
