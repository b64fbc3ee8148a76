#!/usr/bin/python3
"""Makes the screenshots in docs/screenshots/ from headless runs of the desktop
runner: every picture there comes from a session of the table below, so that a
change to a screen is one run of this script away from new pictures.

    scripts/screenshots.py [--build DIR] [--no-build] [--only WORD] [--list] [--out DIR]

--build DIR   the build tree with the runner and the tools (default build/release,
              configured as ./run.sh does, built first with the runner_and_tools
              and prepared_pictures targets)
--no-build    use the runner and the tools of --build DIR as they are
--only WORD   only the sessions whose name contains WORD (e.g. --only menus_en)
--list        print the sessions and the pictures each makes, and what is in
              the output folder that no session makes; run nothing
--out DIR     where the pictures go (default docs/screenshots)

A session is one runner process in a new data folder (empty, or with the
record a "data" writer puts in): its options and a script of input lines in
which "SHOT name" stands for a "shot" line writing OUT/name and "PART name" for
one writing a picture that only goes into a sheet (as "~name"). A session can
start a race service first (its port is put in for PORT) and a second runner
that races the first through it ("pair"). Sheets put several pictures side by
side, with their names under them when "labels" is set; a comparison lays a
frame drawn from the lossless pictures, the same frame drawn with the ETC1
backgrounds and their difference times 8 side by side (needs python3-pil).
Runs are --headless --fixed-dt with the game's clock fixed (--clock), so the
same tree gives the same pictures, random draws included; races run in real
time (two processes and a service), so their pictures vary a little.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The launch of a new player up to the main menu, in design points: the help
# page's start button, then the day's gift popup's button.
TO_MAIN = ["wait 3.1", "frames 2", "tap 290 45", "frames 2", "tap 240 100", "frames 2"]
HALF = ["--size", "240x400"]
CLOCK = ["--clock", "1767268800"]  # 1 January 2026, 12:00 UTC


def menus(lang, country):
    """The launch, the main menu and its popups in one language, at half size."""
    steps = ["frames 1", "SHOT menus/intro_%s.png" % lang, "wait 3.1", "frames 2", "SHOT menus/help_%s.png" % lang,
             "tap 290 45", "frames 2"]
    if lang == "en":
        steps += ["SHOT menus/attendance_en.png"]
    steps += ["tap 240 100", "frames 2", "SHOT menus/main_%s.png" % lang,
              "tap 130 210", "frames 2", "SHOT menus/signin_%s.png" % lang, "back", "frames 2",
              "tap 440 40", "frames 25", "SHOT menus/online_panel_%s.png" % lang, "back", "frames 25",
              "back", "frames 2", "SHOT menus/quit_%s.png" % lang, "tap 160 80", "frames 2"]
    steps += ["popup alert 2", "frames 2", "SHOT menus/alert_room_%s.png" % lang, "tap 240 270", "frames 2"]
    if lang == "en":
        steps += ["tap 130 325", "frames 2", "SHOT menus/alert_darklocked_en.png", "tap 240 270", "frames 2",
                  "tap 460 680", "frames 2", "SHOT menus/settings_en.png", "tap 240 320", "frames 5",
                  "SHOT menus/settings_signedin_en.png", "tap 447 547", "frames 2"]
    return {"name": "menus_" + lang, "args": HALF + ["--language", lang, "--country", country], "steps": steps}


def popups(lang, country):
    """Every screen and popup of the menus in one language, for its sheet: the
    launch, the main menu signed out and in, the online-service panel and its
    sign-in popup, every alert, choice and update popup, the pause overlay and
    its two questions."""
    base = HALF + ["--language", lang, "--country", country]

    def over_menu(kind, types):
        out = []
        for name, t in types:
            out += ["popup %s %d" % (kind, t), "frames 2", "PART %s_%s" % (name, lang), "back", "frames 2"]
        return out

    menu = ["frames 1", "PART intro_" + lang, "wait 3.1", "frames 2", "PART help_" + lang, "tap 290 45", "frames 2",
            "PART attendance_" + lang, "tap 240 100", "frames 2", "PART mainmenu_" + lang,
            "tap 130 325", "frames 2", "PART alert_darkmode_" + lang, "tap 240 270", "frames 2",
            "tap 460 680", "frames 2", "PART settings_" + lang, "tap 240 320", "frames 5",
            "PART settings_signedin_" + lang, "tap 447 547", "frames 2",
            "tap 440 40", "frames 25", "PART gplus_" + lang, "tap 305 510", "frames 2", "PART gplus_login_" + lang,
            "back", "frames 2", "tap 305 150", "frames 5", "PART gplus_signedin_" + lang, "back", "frames 25",
            "PART mainmenu_signedin_" + lang,
            "host 75 Mina", "frames 2", "PART choice_invite_" + lang, "back", "frames 2",
            "back", "frames 2", "PART choice_quit_" + lang, "tap 160 80", "frames 2"]
    menu += over_menu("update", [("update_offered", 2), ("update_load_fail", 0)])
    menu += over_menu("alert", [("alert_enemy_left", 1), ("alert_fail_create_room", 2), ("alert_network_error", 3),
                                ("alert_load_fail", 0)])
    menu += over_menu("choice", [("choice_version_strong", 4), ("choice_version", 5), ("choice_ping_check", 7)])
    # The required update last: declining it ends the game.
    menu += ["tap 44 43", "frames 2", "wait 0.5", "PART pager_" + lang, "popup update 1", "frames 2",
             "PART update_required_" + lang]
    pause = ["wait 3.0", "back", "frames 2", "PART pause_" + lang, "tap 240 400", "frames 2",
             "PART choice_gotomain_" + lang, "back", "frames 2", "tap 240 300", "frames 2",
             "PART choice_restart_" + lang]
    return [{"name": "popups_%s" % lang, "args": base, "steps": menu},
            {"name": "popups_pause_%s" % lang, "args": base + ["--play", "stage", "7"], "steps": pause}]


POPUP_PARTS = ["intro", "help", "pager", "attendance", "mainmenu", "alert_darkmode", "settings", "settings_signedin",
               "gplus", "gplus_login", "gplus_signedin", "mainmenu_signedin", "choice_invite", "choice_quit",
               "update_required", "update_offered", "update_load_fail", "alert_enemy_left", "alert_fail_create_room",
               "alert_network_error", "alert_load_fail", "choice_version_strong", "choice_version",
               "choice_ping_check", "pause", "choice_gotomain", "choice_restart"]


def cleared_record(data):
    """A record of 500 stages cleared (grades 1 to 3 stars in turn) and 300 dark
    stages (points 100 + the stage, every third one perfect)."""
    os.makedirs(data, exist_ok=True)
    grades = bytearray(1000)
    for stage in range(1, 501):
        grades[stage] = 1 + (stage - 1) % 3
    with open(os.path.join(data, "leveldata.dat"), "wb") as f:
        f.write(grades)
    points = [100 + stage if stage <= 300 else 0 for stage in range(1, 601)]
    with open(os.path.join(data, "darkmodedata.dat"), "wb") as f:
        f.write(struct.pack("<600i", *points))
    with open(os.path.join(data, "darkmodeperfect.dat"), "wb") as f:
        f.write(bytes(1 if stage <= 300 and stage % 3 == 0 else 0 for stage in range(1, 601)))
    with open(os.path.join(data, "UserDefault.kv"), "w") as f:
        f.write("# key-value store v1\ni\tclearLevel\t500\ni\tclearLeveldarkmode\t300\nend\t\t2\n")


def stage_lists():
    """Both stage lists of a record with 500 stages and 300 dark stages cleared,
    opened from the main menu: as the list opens, after gliding to the first
    stage and to the last."""
    out = []
    for name, button in (("stages", "tap 130 460"), ("darkstages", "tap 130 325")):
        out.append({"name": "list_" + name, "args": HALF + ["--language", "en", "--country", "us"],
                    "data": cleared_record,
                    "steps": TO_MAIN + [button, "frames 2", "wait 1.5", "SHOT menus/%s_mid.png" % name]
                    + ["drag 240 300 240 700 0.1", "wait 0.2"] * 40 + ["wait 3", "SHOT menus/%s_bottom.png" % name]
                    + ["drag 240 700 240 100 0.1", "wait 0.2"] * 40 + ["wait 3", "SHOT menus/%s_top.png" % name]})
    return out


def screens(lang, country):
    """Per language, at half size: a long inviter's name on the main menu, the
    stage list, the pause overlay and a dark clear with its new record."""
    base = HALF + ["--language", lang, "--country", country]
    return [
        {"name": "screens_%s" % lang, "args": base,
         "steps": TO_MAIN + ["host 75 WWWWWWWWWWWWWWWWWWW", "frames 2", "SHOT menus/invitation_%s.png" % lang, "back",
                             "frames 2", "tap 130 460", "frames 2", "SHOT menus/stages_%s.png" % lang]},
        {"name": "pager_%s" % lang, "args": base,
         "steps": TO_MAIN + ["tap 44 43", "frames 2", "wait 0.5", "SHOT menus/pager_%s.png" % lang,
                             "popup update 1", "frames 2", "SHOT menus/update_required_%s.png" % lang]},
        {"name": "pause_%s" % lang, "args": base + ["--play", "stage", "7"],
         "steps": ["wait 3.0", "back", "frames 2", "SHOT play/pause_%s.png" % lang]},
        {"name": "darkresult_%s" % lang, "args": base + ["--play", "dark", "1"],
         "steps": ["until play 10", "walk", "until result 60", "wait 1.5", "frames 1",
                   "SHOT dark/result_%s.png" % lang]},
    ]


def play(name, args, steps):
    return {"name": name, "args": args, "steps": steps}


SESSIONS = [
    menus("en", "us"),
    menus("jp", "jp"),
    menus("kr", "kr"),
    *screens("en", "us"),
    *screens("jp", "jp"),
    *screens("kr", "kr"),
    play("showcase", ["--showcase"], ["frames 30", "SHOT showcase.png"]),
    play("stage7", ["--play", "stage", "7"], ["wait 3.0", "frames 1", "SHOT stage7.png"]),
    play("stage1_clear", ["--play", "stage", "1"],
         ["until play 10", "walk", "until result 60", "wait 1.5", "frames 1", "SHOT stage1-clear.png"]),
    play("tutorial", ["--play", "stage", "1"], ["wait 3.0", "frames 1", "SHOT play/stage1_tutorial_guide.png"]),
    play("timeattack", ["--play", "timeattack"],
         ["wait 3.0", "frames 1", "SHOT play/timeattack_hud.png", "walk", "until result 120", "wait 1.5", "frames 1",
          "SHOT timeattack-result.png"]),
    play("stage150", ["--play", "stage", "150"], ["wait 3.0", "frames 1", "SHOT play/stage150_play.png"]),
    play("stage300", ["--play", "stage", "300"], ["wait 3.0", "frames 1", "SHOT play/stage300_play.png"]),
    play("stage680", ["--play", "stage", "680"], ["wait 3.0", "frames 1", "SHOT play/stage680_play.png"]),
    play("dark1", ["--play", "dark", "1"], ["wait 3.0", "frames 1", "SHOT dark/darkness.png"]),
    play("stage600", ["--play", "stage", "600"], ["wait 3.0", "frames 1", "SHOT stage600.png"]),
    *popups("en", "us"),
    *popups("jp", "jp"),
    *popups("kr", "kr"),
    *stage_lists(),
    # The tutorial's cross: the first run steered the wrong way (left).
    play("tutorial_cross", ["--play", "stage", "1"],
         ["wait 3.0", "drag 240 400 190 400 0.1", "wait 0.3", "SHOT play/stage1_tutorial_cross.png"]),
    # Dark stage 1: the torch guide, a torch dragged into the maze and its light,
    # the flash and what it lights, a run into the warning; dark stage 600.
    play("dark1_items", ["--play", "dark", "1"],
         ["wait 1.4", "SHOT dark/guide.png", "wait 4.0", "down 378 680", "frames 2", "move 340 600", "frames 2",
          "move 300 450", "frames 2", "up 300 450", "wait 0.5", "SHOT dark/torch_light.png", "down 220 680",
          "up 220 680", "frames 1", "SHOT dark/flash.png", "wait 0.5", "SHOT dark/flash_lit.png"]),
    play("dark600", ["--play", "dark", "600"],
         ["wait 3.0", "down 378 680", "frames 2", "move 340 600", "frames 2", "move 240 400", "frames 2",
          "up 240 400", "wait 0.5", "SHOT dark/dark600_torch.png"]),
    # Dark stage 2 with three of its eleven moves left: the warning. Five runs
    # along the route (the fifth goes right), then back and forth.
    play("dark2_warning", ["--play", "dark", "2"],
         ["until play 10", "walk 5", "wait 0.5", "drag 240 400 190 400 0.1", "wait 0.8", "drag 240 400 290 400 0.1",
          "wait 0.8", "drag 240 400 190 400 0.1", "wait 0.8", "SHOT dark/warning.png"]),
    # An invitation over a stage play.
    play("invitation_stage", ["--play", "stage", "7"],
         ["wait 3.0", "host 75 Inviter", "frames 2", "SHOT race/invitation_popup_over_stage.png"]),
    {"name": "race_robot", "race": ["--bot", "4", "--level", "2"],
     "args": ["--race-server", "127.0.0.1:PORT", "--player", "Walker", "--race", "quick"],
     "steps": ["until play 30", "wait 1.0", "frames 1", "SHOT race/robot_mid.png", "walk", "until result 60",
               "wait 1.5", "frames 1", "SHOT race/robot_end.png"]},
    # One race from both runners: the walker walks to the goal, the stander
    # leaves its gate with one run and stands.
    {"name": "race_pair", "race": ["--level", "2"], "player": "Walker",
     "args": ["--race-server", "127.0.0.1:PORT", "--player", "Walker", "--race", "quick", "--country", "kr"],
     "steps": ["until play 30", "walk 2", "SHOT race/walker_mid.png", "walk", "until result 60", "wait 1.5",
               "SHOT race/walker_end.png"],
     "pair": {"args": ["--race-server", "127.0.0.1:PORT", "--player", "Stander", "--race", "quick",
                       "--country", "de"],
              "steps": ["until play 30", "walk 1", "wait 0.5", "SHOT race/stander_mid.png", "until result 90",
                        "wait 1.5", "SHOT race/stander_end.png"]}},
    # A dark race, both sides mid-race.
    {"name": "race_dark", "race": ["--level", "12", "--dark"], "player": "Mina",
     "args": ["--race-server", "127.0.0.1:PORT", "--player", "Mina", "--race", "quick", "--country", "kr"],
     "steps": ["until play 30", "walk 2", "wait 0.3", "SHOT race/dark_race_mina_mid.png", "walk", "until result 60",
               "wait 1.0"],
     "pair": {"args": ["--race-server", "127.0.0.1:PORT", "--player", "Jonas", "--race", "quick",
                       "--country", "de"],
              "steps": ["until play 30", "walk 2", "wait 0.3", "SHOT race/dark_race_jonas_mid.png",
                        "until result 90", "wait 1.0"]}},
    # The opponent leaves mid-race: the one who stays wins.
    {"name": "race_left", "race": ["--level", "2"], "player": "Stayer",
     "args": ["--race-server", "127.0.0.1:PORT", "--player", "Stayer", "--race", "quick", "--country", "kr"],
     "steps": ["until play 30", "walk 1", "until result 60", "wait 1.5", "SHOT race/opponent_left_end.png"],
     "pair": {"args": ["--race-server", "127.0.0.1:PORT", "--player", "Leaver", "--race", "quick",
                       "--country", "de"],
              "steps": ["until play 30", "wait 1.0"]}},
]

# Sheets: one picture of several, in rows of `columns`.
SHEETS = [
    {"out": "menus/launch_sheet_%s.png" % lang, "columns": 6,
     "parts": ["menus/%s_%s.png" % (p, lang) for p in ("intro", "help", "main", "signin", "online_panel", "quit")]}
    for lang in ("en", "jp", "kr")
] + [
    {"out": "menus/screens_sheet_%s.png" % lang, "columns": 7,
     "parts": ["menus/help_%s.png" % lang, "menus/pager_%s.png" % lang, "menus/main_%s.png" % lang,
               "menus/invitation_%s.png" % lang, "menus/stages_%s.png" % lang, "play/pause_%s.png" % lang,
               "dark/result_%s.png" % lang]}
    for lang in ("en", "jp", "kr")
] + [
    {"out": "menus/popups_sheet_%s.png" % lang, "columns": 9, "labels": True,
     "parts": ["~%s_%s" % (p, lang) for p in POPUP_PARTS]}
    for lang in ("en", "jp", "kr")
]

# Frames drawn from the lossless pictures and with the ETC1 backgrounds.
COMPARISONS = [
    {"out": "pictures/etc1-stage150-play.png", "args": ["--play", "stage", "150"], "steps": ["wait 3.0", "frames 1"]},
    {"out": "pictures/etc1-stage-list.png", "args": ["--stages"], "steps": ["wait 1.0", "frames 1"]},
]


def shots(session):
    steps = list(session["steps"]) + list(session.get("pair", {}).get("steps", []))
    return [line.split(" ", 1)[1] for line in steps if line.startswith("SHOT ")]


def build(tree):
    if os.path.realpath(tree) == os.path.realpath(os.path.join(ROOT, "build", "release")):
        # The release tree as ./run.sh configures it.
        subprocess.run([os.path.join(ROOT, "scripts", "release-tree.sh"), "runner_and_tools", "prepared_pictures"],
                       check=True)
        return
    cmake = ["cmake", "-S", ROOT, "-B", tree, "-G", "Ninja"]
    if not os.path.exists(os.path.join(tree, "CMakeCache.txt")):
        cmake += ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DGAME_BUILD_TESTS=OFF", "-DGAME_BUILD_BENCH=OFF"]
    subprocess.run(cmake, check=True, stdout=subprocess.DEVNULL)
    jobs = os.environ.get("JOBS", str(os.cpu_count() or 1))
    subprocess.run(["cmake", "--build", tree, "--parallel", jobs, "--target", "runner_and_tools", "prepared_pictures"],
                   check=True)


def start_race_service(tree, args, log):
    exe = os.path.join(tree, "tools", "raceserver", "raceserver")
    proc = subprocess.Popen([exe, "--port", "0"] + args, stdout=subprocess.PIPE, stderr=log, text=True)
    line = proc.stdout.readline()
    m = re.search(r"127\.0\.0\.1:(\d+)", line)
    if not m:
        proc.kill()
        raise RuntimeError("the race service did not start: " + line)

    def copy():  # the rest of what it says goes to the log too
        for rest in proc.stdout:
            try:
                log.write(rest)
                log.flush()
            except ValueError:  # the session is over and closed the log
                return

    threading.Thread(target=copy, daemon=True).start()
    return proc, m.group(1)


def script_lines(steps, out, parts):
    lines = []
    for line in steps:
        for word, folder in (("SHOT ", out), ("PART ", parts)):
            if line.startswith(word):
                name = line.split(" ", 1)[1]
                target = os.path.join(folder, name if word == "SHOT " else name + ".png")
                os.makedirs(os.path.dirname(target), exist_ok=True)
                line = "shot " + target
        lines.append(line)
    return lines + ["quit"]


def wait_for(path, text, seconds):
    end = time.time() + seconds
    while time.time() < end:
        with open(path) as f:
            if text in f.read():
                return True
        time.sleep(0.1)
    return False


def run_session(tree, session, out, parts):
    runner = os.path.join(tree, "desktop", "tunnelry")
    with tempfile.TemporaryDirectory(prefix="shots-") as work:
        service = None
        service_log = os.path.join(work, "service.log")
        runs = [("", session)] + ([("pair-", session["pair"])] if "pair" in session else [])
        procs = []
        try:
            port = None
            if "race" in session:
                service_out = open(service_log, "w")
                service, port = start_race_service(tree, session["race"], service_out)
            for prefix, run in runs:
                script = os.path.join(work, prefix + "script.txt")
                with open(script, "w") as f:
                    f.write("\n".join(script_lines(run["steps"], out, parts)) + "\n")
                data = os.path.join(work, prefix + "data")
                if "data" in run:
                    run["data"](data)
                args = [a.replace("PORT", port or "") for a in run["args"]]
                env = dict(os.environ, SDL_AUDIODRIVER="dummy")
                cmd = [runner, "--headless", "--data-dir", data, "--script", script] + args
                if "race" not in session:
                    cmd[2:2] = ["--fixed-dt"] + CLOCK
                # The pictures as drawn from their lossless files, whatever the tree prepared.
                cmd[2:2] = ["--renderer", "gl-lossless"]
                log = open(os.path.join(work, prefix + "run.log"), "w")
                procs.append((prefix, subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT, env=env), log))
                if "pair" in session and prefix == "":
                    # The second runner asks once the first one waits for an opponent.
                    if not wait_for(service_log, session["player"] + " waits", 30):
                        raise RuntimeError("%s: %s never waited for a race" % (session["name"], session["player"]))
            statuses = [p.wait(timeout=600) for _, p, _ in procs]
        finally:
            for _, p, log in procs:
                if p.poll() is None:
                    p.kill()
                    p.wait()
                log.close()
            if service:
                service.terminate()
                service.wait()
                service_out.close()
        missing = [s for s in shots(session) if not os.path.exists(os.path.join(out, s))]
        missing += [line for run in (session, session.get("pair", {})) for line in run.get("steps", [])
                    if line.startswith("PART ") and not os.path.exists(os.path.join(parts, line[5:] + ".png"))]
        if any(statuses) or missing:
            for prefix, _, _ in procs:
                with open(os.path.join(work, prefix + "run.log")) as f:
                    sys.stderr.write(f.read()[-2000:])
            raise RuntimeError("%s: status %s, missing %s" % (session["name"], statuses, missing))


def run_comparison(tree, comparison, out):
    """The frame with the ETC1 backgrounds, from the lossless pictures, and
    their difference times 8, side by side."""
    from PIL import Image, ImageChops

    runner = os.path.join(tree, "desktop", "tunnelry")
    if not os.path.exists(os.path.join(tree, "prepared", ".stamp")):
        raise RuntimeError("%s has no ETC1 pictures: build its prepared_pictures target" % tree)
    frames = []
    with tempfile.TemporaryDirectory(prefix="shots-") as work:
        for renderer in ("gl-lossless", "gl"):
            shot = os.path.join(work, renderer + ".png")
            script = os.path.join(work, renderer + ".txt")
            with open(script, "w") as f:
                f.write("\n".join(comparison["steps"] + ["shot " + shot, "quit"]) + "\n")
            cmd = [runner, "--headless", "--fixed-dt", "--renderer", renderer, "--language", "en", "--country", "us",
                   "--data-dir", os.path.join(work, renderer), "--script", script] + CLOCK + comparison["args"]
            subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
                           env=dict(os.environ, SDL_AUDIODRIVER="dummy"), timeout=600)
            frames.append(Image.open(shot).convert("RGB"))
    diff = ImageChops.difference(frames[0], frames[1]).point(lambda v: min(255, v * 8))
    w, h = frames[0].size
    im = Image.new("RGB", (3 * w, h))
    for i, part in enumerate(frames + [diff]):
        im.paste(part, (i * w, 0))
    target = os.path.join(out, comparison["out"])
    os.makedirs(os.path.dirname(target), exist_ok=True)
    im.save(target, optimize=True)


def part_path(name, out, parts):
    return os.path.join(parts, name[1:] + ".png") if name.startswith("~") else os.path.join(out, name)


def make_sheet(sheet, out, parts_dir):
    from PIL import Image, ImageDraw

    parts = [Image.open(part_path(p, out, parts_dir)) for p in sheet["parts"]]
    w = max(p.width for p in parts)
    h = max(p.height for p in parts)
    cols = min(sheet["columns"], len(parts))
    rows = (len(parts) + cols - 1) // cols
    gap = 10
    label = 16 if sheet.get("labels") else 0
    im = Image.new("RGB", (cols * w + (cols + 1) * gap, rows * (h + label) + (rows + 1) * gap), (40, 40, 40))
    draw = ImageDraw.Draw(im)
    for i, p in enumerate(parts):
        x, y = gap + (i % cols) * (w + gap), gap + (i // cols) * (h + label + gap)
        im.paste(p.convert("RGB"), (x, y))
        if label:
            name = os.path.basename(sheet["parts"][i]).lstrip("~")
            name = re.sub(r"_(en|jp|kr)(\.png)?$", "", name)
            draw.text((x, y + h + 3), name, fill=(230, 230, 230))
    im.save(os.path.join(out, sheet["out"]), optimize=True)


def made_pictures():
    names = set()
    for s in SESSIONS:
        names.update(shots(s))
    names.update(sheet["out"] for sheet in SHEETS)
    names.update(c["out"] for c in COMPARISONS)
    return names


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--no-build", action="store_true")
    ap.add_argument("--only", default="")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "screenshots"))
    a = ap.parse_args()
    out = os.path.abspath(a.out)
    sessions = [s for s in SESSIONS if a.only in s["name"]]
    comparisons = [c for c in COMPARISONS if a.only in "etc1 " + c["out"]]
    if a.list:
        for s in sessions:
            print("%s: %s" % (s["name"], " ".join(shots(s))))
        for sheet in SHEETS:
            print("sheet %s: %s" % (sheet["out"], " ".join(sheet["parts"])))
        for c in comparisons:
            print("comparison %s" % c["out"])
        made = made_pictures()
        for dirpath, _, files in os.walk(out):
            for f in sorted(files):
                rel = os.path.relpath(os.path.join(dirpath, f), out)
                if f.endswith(".png") and rel not in made:
                    print("not made by this script: " + rel)
        return 0
    if not a.no_build:
        build(os.path.abspath(a.build))
    with tempfile.TemporaryDirectory(prefix="shots-parts-") as parts:
        for s in sessions:
            print("session " + s["name"], flush=True)
            run_session(os.path.abspath(a.build), s, out, parts)
        for c in comparisons:
            print("comparison " + c["out"], flush=True)
            run_comparison(os.path.abspath(a.build), c, out)
        for sheet in SHEETS:
            if all(os.path.exists(part_path(p, out, parts)) for p in sheet["parts"]) and (
                    not a.only or any(a.only in p for p in sheet["parts"] + [sheet["out"]])):
                make_sheet(sheet, out, parts)
    print("%d pictures in %s" % (len(made_pictures()), out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
