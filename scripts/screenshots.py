#!/usr/bin/python3
"""Makes the screenshots in docs/screenshots/ from headless runs of the desktop
runner: every picture there comes from a session of the table below, so that a
change to a screen is one run of this script away from new pictures.

    scripts/screenshots.py [--build DIR] [--no-build] [--only WORD] [--list] [--out DIR]

--build DIR   the build tree with the runner and the tools (default build/release,
              built first with the runner_and_tools target, as ./run.sh does)
--no-build    use the runner and the tools of --build DIR as they are
--only WORD   only the sessions whose name contains WORD (e.g. --only menus_en)
--list        print the sessions and the pictures each makes, and what is in
              the output folder that no session makes; run nothing
--out DIR     where the pictures go (default docs/screenshots)

A session is one runner process in a new, empty data folder: its options and a
script of input lines in which "SHOT name" stands for a "shot" line writing
OUT/name. A session can start a race service first (its port is put in for
PORT). Sheets put several pictures of one folder side by side (needs python3-pil).
Runs are --headless --fixed-dt with the game's clock fixed (--clock), so the
same tree gives the same pictures, random draws included.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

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
    if lang == "en":
        steps += ["tap 130 325", "frames 2", "SHOT menus/alert_darklocked_en.png", "tap 240 270", "frames 2",
                  "tap 460 680", "frames 2", "SHOT menus/settings_en.png", "tap 447 547", "frames 2"]
    return {"name": "menus_" + lang, "args": HALF + ["--language", lang, "--country", country], "steps": steps}


def screens(lang, country):
    """Per language, at half size: a long inviter's name on the main menu, the
    stage list, the pause overlay and a dark clear with its new record."""
    base = HALF + ["--language", lang, "--country", country]
    return [
        {"name": "screens_%s" % lang, "args": base,
         "steps": TO_MAIN + ["host 75 WWWWWWWWWWWWWWWWWWW", "frames 2", "SHOT menus/invitation_%s.png" % lang, "back",
                             "frames 2", "tap 130 460", "frames 2", "SHOT menus/stages_%s.png" % lang]},
        {"name": "pager_%s" % lang, "args": base,
         "steps": TO_MAIN + ["tap 44 43", "frames 2", "wait 0.5", "SHOT menus/pager_%s.png" % lang]},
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
    {"name": "race_robot", "race": ["--bot", "4", "--level", "2"],
     "args": ["--race-server", "127.0.0.1:PORT", "--player", "Walker", "--race", "quick"],
     "steps": ["until play 30", "wait 1.0", "frames 1", "SHOT race/robot_mid.png", "walk", "until result 60",
               "wait 1.5", "frames 1", "SHOT race/robot_end.png"]},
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
]


def shots(session):
    return [line.split(" ", 1)[1] for line in session["steps"] if line.startswith("SHOT ")]


def build(tree):
    if os.path.realpath(tree) == os.path.realpath(os.path.join(ROOT, "build", "release")):
        # The release tree as ./run.sh configures it.
        subprocess.run([os.path.join(ROOT, "scripts", "release-tree.sh"), "runner_and_tools"], check=True)
        return
    cmake = ["cmake", "-S", ROOT, "-B", tree, "-G", "Ninja"]
    if not os.path.exists(os.path.join(tree, "CMakeCache.txt")):
        cmake += ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DGAME_BUILD_TESTS=OFF", "-DGAME_BUILD_BENCH=OFF"]
    subprocess.run(cmake, check=True, stdout=subprocess.DEVNULL)
    jobs = os.environ.get("JOBS", str(os.cpu_count() or 1))
    subprocess.run(["cmake", "--build", tree, "--parallel", jobs, "--target", "runner_and_tools"], check=True)


def start_race_service(tree, args, log):
    exe = os.path.join(tree, "tools", "raceserver", "raceserver")
    proc = subprocess.Popen([exe, "--port", "0"] + args, stdout=subprocess.PIPE, stderr=log, text=True)
    line = proc.stdout.readline()
    m = re.search(r"127\.0\.0\.1:(\d+)", line)
    if not m:
        proc.kill()
        raise RuntimeError("the race service did not start: " + line)
    return proc, m.group(1)


def run_session(tree, session, out):
    runner = os.path.join(tree, "desktop", "tunnelry")
    with tempfile.TemporaryDirectory(prefix="shots-") as work:
        lines = []
        for line in session["steps"]:
            if line.startswith("SHOT "):
                target = os.path.join(out, line.split(" ", 1)[1])
                os.makedirs(os.path.dirname(target), exist_ok=True)
                line = "shot " + target
            lines.append(line)
        script = os.path.join(work, "script.txt")
        with open(script, "w") as f:
            f.write("\n".join(lines + ["quit"]) + "\n")
        log_path = os.path.join(work, "run.log")
        service = None
        with open(log_path, "w") as log:
            args = list(session["args"])
            if "race" in session:
                service, port = start_race_service(tree, session["race"], log)
                args = [a.replace("PORT", port) for a in args]
            env = dict(os.environ, SDL_AUDIODRIVER="dummy")
            cmd = [runner, "--headless", "--fixed-dt", "--data-dir", os.path.join(work, "data"), "--script",
                   script] + CLOCK + args
            status = subprocess.run(cmd, stdout=log, stderr=subprocess.STDOUT, env=env, timeout=600).returncode
            if service:
                service.terminate()
                service.wait()
        missing = [s for s in shots(session) if not os.path.exists(os.path.join(out, s))]
        if status != 0 or missing:
            with open(log_path) as f:
                sys.stderr.write(f.read()[-2000:])
            raise RuntimeError("%s: status %d, missing %s" % (session["name"], status, missing))


def make_sheet(sheet, out):
    from PIL import Image

    parts = [Image.open(os.path.join(out, p)) for p in sheet["parts"]]
    w = max(p.width for p in parts)
    h = max(p.height for p in parts)
    cols = min(sheet["columns"], len(parts))
    rows = (len(parts) + cols - 1) // cols
    gap = 10
    im = Image.new("RGB", (cols * w + (cols + 1) * gap, rows * h + (rows + 1) * gap), (40, 40, 40))
    for i, p in enumerate(parts):
        im.paste(p.convert("RGB"), (gap + (i % cols) * (w + gap), gap + (i // cols) * (h + gap)))
    im.save(os.path.join(out, sheet["out"]), optimize=True)


def made_pictures():
    names = set()
    for s in SESSIONS:
        names.update(shots(s))
    names.update(sheet["out"] for sheet in SHEETS)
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
    if a.list:
        for s in sessions:
            print("%s: %s" % (s["name"], " ".join(shots(s))))
        for sheet in SHEETS:
            print("sheet %s: %s" % (sheet["out"], " ".join(sheet["parts"])))
        made = made_pictures()
        for dirpath, _, files in os.walk(out):
            for f in sorted(files):
                rel = os.path.relpath(os.path.join(dirpath, f), out)
                if f.endswith(".png") and rel not in made:
                    print("not made by this script: " + rel)
        return 0
    if not a.no_build:
        build(os.path.abspath(a.build))
    for s in sessions:
        print("session " + s["name"], flush=True)
        run_session(os.path.abspath(a.build), s, out)
    done = made_pictures()
    for sheet in SHEETS:
        if all(os.path.exists(os.path.join(out, p)) for p in sheet["parts"]) and (
                not a.only or any(a.only in p for p in sheet["parts"])):
            make_sheet(sheet, out)
    print("%d pictures in %s" % (len(done), out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
