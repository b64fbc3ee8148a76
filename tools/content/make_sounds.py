#!/usr/bin/python3
"""Synthesises the game's music loops and sound effects and encodes them as
Ogg Vorbis into assets/sound/ogg/ (needs oggenc from vorbis-tools).

Music is rendered into a circular buffer: a note that rings past the end of
the loop carries on at its start, so the loop has no seam at all."""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "sound", "ogg")
RATE = 22050
TAU = 2 * math.pi
SINE = [math.sin(TAU * i / 4096) for i in range(4096)]


def freq(note):
    """MIDI note number to Hz."""
    return 440.0 * 2 ** ((note - 69) / 12)


NOTES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def n(name):
    """'C4', 'F#3', 'Bb2' -> MIDI number."""
    base = NOTES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        base += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        base -= 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + base


class Track:
    def __init__(self, seconds, loop=False):
        self.n = int(round(seconds * RATE))
        self.buf = [0.0] * self.n
        self.loop = loop

    def add(self, start, samples, gain=1.0):
        s0 = int(round(start * RATE))
        buf, total = self.buf, self.n
        for i, v in enumerate(samples):
            j = s0 + i
            if j >= total:
                if not self.loop:
                    break
                j %= total
            buf[j] += v * gain

    def write(self, name, quality, level=0.85):
        """Normalises the peak to `level` (the mix: music under the effects,
        the footstep that plays on every cell softest) and encodes."""
        peak = max(1e-9, max(abs(v) for v in self.buf))
        scale = level / peak
        fd, tmp = tempfile.mkstemp(suffix=".wav")
        os.close(fd)
        try:
            with wave.open(tmp, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(RATE)
                w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, v * scale)) * 32767)) for v in self.buf))
            os.makedirs(OUT, exist_ok=True)
            subprocess.run(["oggenc", "-Q", "--serial", "1", "-q", str(quality), "-o", os.path.join(OUT, name + ".ogg"), tmp], check=True)
        finally:
            os.unlink(tmp)


# --- instruments: lists of samples --------------------------------------

def osc(f, dur, partials=((1, 1.0),), attack=0.005, decay=0.3, sustain=0.0, release=0.05, vibrato=0.0):
    count = int(dur * RATE)
    rel = int(release * RATE)
    out = []
    phases = [0.0] * len(partials)
    steps = [f * k * 4096 / RATE for k, _ in partials]
    amps = [a for _, a in partials]
    for i in range(count + rel):
        t = i / RATE
        if t < attack:
            env = t / attack
        else:
            env = sustain + (1 - sustain) * math.exp(-(t - attack) / max(1e-4, decay))
        if i >= count:
            env *= 1 - (i - count) / max(1, rel)
        vib = 1.0 + (vibrato * math.sin(TAU * 5.5 * t) if vibrato else 0.0)
        v = 0.0
        for p in range(len(phases)):
            phases[p] = (phases[p] + steps[p] * vib) % 4096
            v += amps[p] * SINE[int(phases[p])]
        out.append(v * env)
    return out


def pluck(note, dur, decay=0.25):
    return osc(freq(note), dur, ((1, 1.0), (2, 0.45), (3, 0.2), (4, 0.1)), attack=0.003, decay=decay, release=0.04)


def bell(note, dur=0.8, decay=0.35):
    return osc(freq(note), dur, ((1, 1.0), (2.76, 0.35), (5.4, 0.12)), attack=0.002, decay=decay, release=0.1)


def pad(note, dur, level=1.0):
    f = freq(note)
    a = osc(f, dur, ((1, 1.0), (2, 0.3), (3, 0.15)), attack=dur * 0.3, decay=10, sustain=1.0, release=dur * 0.35)
    b = osc(f * 1.004, dur, ((1, 0.7), (2, 0.2)), attack=dur * 0.3, decay=10, sustain=1.0, release=dur * 0.35)
    return [(x + y) * level for x, y in zip(a, b)]


def bass(note, dur):
    return osc(freq(note), dur, ((1, 1.0), (2, 0.35)), attack=0.005, decay=dur * 0.8, sustain=0.25, release=0.05)


def kick():
    out = []
    ph = 0.0
    for i in range(int(0.18 * RATE)):
        t = i / RATE
        f = 45 + 90 * math.exp(-t * 30)
        ph += f * 4096 / RATE
        out.append(SINE[int(ph) % 4096] * math.exp(-t * 18))
    return out


_rnd = random.Random(1)


def noise(dur, decay, hp=True, level=1.0):
    out, prev = [], 0.0
    for i in range(int(dur * RATE)):
        x = _rnd.uniform(-1, 1)
        v = x - prev if hp else (prev * 0.7 + x * 0.3)
        prev = x if hp else v
        out.append(v * math.exp(-i / RATE / decay) * level)
    return out


def sweep(f0, f1, dur, partials=((1, 1.0), (2, 0.3)), decay=None):
    out, ph = [], [0.0] * len(partials)
    count = int(dur * RATE)
    for i in range(count):
        t = i / count
        f = f0 * (f1 / f0) ** t
        env = math.sin(math.pi * min(1, t * 4)) if t < 0.25 else (1 - t) ** 1.5
        if decay:
            env *= math.exp(-i / RATE / decay)
        v = 0.0
        for p, (k, a) in enumerate(partials):
            ph[p] = (ph[p] + f * k * 4096 / RATE) % 4096
            v += a * SINE[int(ph[p])]
        out.append(v * env)
    return out


# --- music ----------------------------------------------------------------

def song(bpm, bars, chords, melody, style):
    beat = 60.0 / bpm
    tr = Track(bars * 4 * beat, loop=True)
    for bar in range(bars):
        root, kind = chords[bar % len(chords)]
        third = 3 if kind == "m" else 4
        tones = [root, root + third, root + 7]
        t0 = bar * 4 * beat
        if style["pad"]:
            for k, tone in enumerate(tones):
                tr.add(t0, pad(tone + 12, 4 * beat * 0.9, level=0.16), 1.0)
        # bass on 1 and 3 (or walking)
        for b in (0, 2):
            tr.add(t0 + b * beat, bass(root - 12, beat * 1.6), style["bass"])
        # arpeggio in eighths
        if style["arp"]:
            seq = [0, 1, 2, 1, 0, 2, 1, 2]
            for k in range(8):
                tone = tones[seq[k]] + 12 + (12 if k in style.get("arp_up", ()) else 0)
                tr.add(t0 + k * beat / 2, pluck(tone, beat / 2, decay=0.18), style["arp"])
        if style["drums"]:
            for b in range(4):
                if b in (0, 2):
                    tr.add(t0 + b * beat, kick(), 0.55 * style["drums"])
                tr.add(t0 + b * beat + beat / 2, noise(0.06, 0.02), 0.22 * style["drums"])
                if b in (1, 3):
                    tr.add(t0 + b * beat, noise(0.12, 0.05, hp=False), 0.35 * style["drums"])
    t = 0.0
    for note, length in melody:
        if note is not None:
            voice = style["lead"]
            if voice == "bell":
                tr.add(t, bell(note, length * beat * 0.9, decay=0.4), 0.5)
            else:
                tr.add(t, osc(freq(note), length * beat * 0.85, ((1, 1.0), (2, 0.25), (3, 0.12)), attack=0.01,
                              decay=0.5, sustain=0.45, release=0.08, vibrato=0.004), 0.42)
        t += length
        t = t if False else t
    return tr


def mel(notes, scale_root):
    """'0:1 2:1 4:2 -:1' -> [(midi, beats)] with degrees of a major scale."""
    steps = [0, 2, 4, 5, 7, 9, 11]
    out = []
    for tok in notes.split():
        d, ln = tok.split(":")
        if d == "-":
            out.append((None, float(ln)))
        else:
            deg = int(d)
            octave, idx = divmod(deg, 7)
            out.append((scale_root + 12 * octave + steps[idx], float(ln)))
    return out


def melody_beats(m, beat):
    return [(note, ln * beat) for note, ln in m]


def make_music():
    C4, A3, D4, E4 = n("C4"), n("A3"), n("D4"), n("E4")
    pieces = {
        # cheerful title theme in C
        "title": (112, 8, [(n("C3"), ""), (n("A2"), "m"), (n("F2"), ""), (n("G2"), "")],
                  "4:1 5:0.5 4:0.5 2:1 0:1 1:1 2:1 4:2 5:1 4:0.5 5:0.5 7:1 5:1 4:2 -:2 "
                  "4:1 5:0.5 4:0.5 2:1 0:1 1:1 2:1 3:1 2:1 1:1 2:0.5 1:0.5 0:2 -:2",
                  C4, {"pad": True, "bass": 0.5, "arp": 0.2, "drums": 0.8, "lead": "lead"}),
        # light, busy play music
        "bgm": (124, 8, [(n("F2"), ""), (n("G2"), ""), (n("E2"), "m"), (n("A2"), "m")],
                "0:0.5 2:0.5 4:0.5 2:0.5 5:1 4:1 2:0.5 4:0.5 2:0.5 0:0.5 1:2 "
                "0:0.5 2:0.5 4:0.5 5:0.5 7:1 5:1 4:0.5 2:0.5 1:0.5 2:0.5 0:2 "
                "0:0.5 2:0.5 4:0.5 2:0.5 5:1 4:1 2:0.5 4:0.5 2:0.5 0:0.5 1:2 "
                "4:0.5 5:0.5 4:0.5 2:0.5 1:1 2:1 0:2 -:2",
                C4, {"pad": False, "bass": 0.55, "arp": 0.25, "drums": 1.0, "lead": "bell", "arp_up": (3, 7)}),
        # relaxed stage list
        "single_stage": (100, 8, [(n("C3"), ""), (n("E2"), "m"), (n("F2"), ""), (n("G2"), "")],
                         "2:1.5 4:0.5 5:2 4:1.5 2:0.5 1:2 0:1.5 1:0.5 2:1 4:1 5:4 "
                         "7:1.5 5:0.5 4:2 5:1.5 4:0.5 2:2 1:1.5 2:0.5 1:1 -:1 0:4",
                         C4, {"pad": True, "bass": 0.45, "arp": 0.22, "drums": 0.45, "lead": "bell"}),
        # dark play: A minor, hushed, pulsing
        "dark_bgm": (92, 8, [(n("A2"), "m"), (n("F2"), ""), (n("D2"), "m"), (n("E2"), "")],
                     "0:2 -:1 2:1 1:2 -:2 0:1 -:1 6:1 5:1 4:4 "
                     "0:2 -:1 2:1 3:2 2:2 1:1 0:1 -6:1 -5:1 -3:4",
                     A3 - 12 + 12, {"pad": True, "bass": 0.6, "arp": 0.16, "drums": 0.35, "lead": "bell"}),
        # dark stage list: slow and calm
        "dark_stage_bgm": (80, 8, [(n("D2"), "m"), (n("A2"), "m"), (n("Bb2"), ""), (n("A2"), "")],
                           "4:3 3:1 2:4 0:3 1:1 2:4 4:3 5:1 4:2 2:2 1:6 -:2",
                           D4 - 12, {"pad": True, "bass": 0.45, "arp": 0.12, "drums": 0.0, "lead": "lead"}),
    }
    for name, (bpm, bars, chords, melody_notes, root, style) in pieces.items():
        minor = name.startswith("dark")
        m = mel_minor(melody_notes, root) if minor else mel(melody_notes, root)
        tr = song(bpm, bars, chords, m, style)
        tr.write(name, 1, level=0.5)
        print(name, "%.1f s" % (tr.n / RATE))


def mel_minor(notes, root):
    steps = [0, 2, 3, 5, 7, 8, 10]
    out = []
    for tok in notes.split():
        d, ln = tok.split(":")
        if d == "-":
            out.append((None, float(ln)))
        else:
            octave, idx = divmod(int(d), 7)
            out.append((root + 12 + 12 * octave + steps[idx], float(ln)))
    return out


# --- effects --------------------------------------------------------------

# Peak level per effect; the rest use 0.8.
FX_LEVEL = {"cursor_move": 0.3, "button": 0.6, "ingame_time_alarm": 0.5, "warning_popup": 0.6}


def fx(name, seconds, parts, quality=3):
    tr = Track(seconds)
    for start, samples, gain in parts:
        tr.add(start, samples, gain)
    tr.write(name, quality, level=FX_LEVEL.get(name, 0.8))


def make_effects():
    fx("button", 0.12, [(0, sweep(900, 600, 0.07, ((1, 1.0), (2, 0.2))), 1.0), (0, noise(0.01, 0.004), 0.3)])
    fx("cursor_move", 0.1, [(0, noise(0.05, 0.012, hp=False), 0.8), (0, osc(180, 0.04, ((1, 1.0),), decay=0.02), 0.6)])
    fx("ingame_time_alarm", 0.95, [(k * 0.3, osc(f, 0.12, ((1, 1.0), (3, 0.3)), attack=0.004, decay=0.5, sustain=0.7, release=0.03), 0.6)
                                   for k, f in enumerate((988, 784, 988))])
    fx("stage_star", 0.7, [(k * 0.07, bell(n(x), 0.4, 0.25), 0.5) for k, x in enumerate(("E6", "G6", "C7"))])
    fx("used_item", 0.8, [(0, sweep(300, 1400, 0.35, ((1, 1.0), (1.5, 0.3))), 0.5), (0.25, bell(n("E6"), 0.5, 0.3), 0.5),
                          (0.33, bell(n("B6"), 0.4, 0.3), 0.4)])
    fx("hint_item_out", 0.7, [(k * 0.1, bell(n(x), 0.35, 0.2), 0.45) for k, x in enumerate(("G6", "D6", "G5"))])
    fx("warning_popup", 0.5, [(0, osc(330, 0.14, ((1, 1.0), (2, 0.5), (3, 0.3)), decay=0.4, sustain=0.6), 0.6),
                              (0.17, osc(247, 0.2, ((1, 1.0), (2, 0.5), (3, 0.3)), decay=0.4, sustain=0.6), 0.6)])
    fx("intro_multi", 1.4, [(0, pluck(n("G4"), 0.15), 0.6), (0.25, pluck(n("G4"), 0.15), 0.6), (0.5, pluck(n("G4"), 0.15), 0.6),
                            (0.75, osc(freq(n("C5")), 0.45, ((1, 1.0), (2, 0.4), (3, 0.2)), decay=0.6, sustain=0.5), 0.6),
                            (0.75, osc(freq(n("E5")), 0.45, ((1, 1.0), (2, 0.3)), decay=0.6, sustain=0.5), 0.4),
                            (0.75, osc(freq(n("G5")), 0.45, ((1, 1.0), (2, 0.3)), decay=0.6, sustain=0.5), 0.4)])
    win = [(k * 0.12, pluck(n(x), 0.2, 0.3), 0.6) for k, x in enumerate(("C5", "E5", "G5", "C6"))]
    win += [(0.55, osc(freq(n(x)), 0.9, ((1, 1.0), (2, 0.3), (3, 0.15)), attack=0.01, decay=0.8, sustain=0.5, release=0.3, vibrato=0.004), 0.45)
            for x in ("C5", "E5", "G5")]
    win += [(0.55 + k * 0.08, bell(n(x), 0.5, 0.3), 0.3) for k, x in enumerate(("G6", "C7", "E7"))]
    fx("win_and_clear", 1.9, win)
    fx("hint_check", 1.1, [(k * 0.09, bell(n(x), 0.6, 0.35), 0.5) for k, x in enumerate(("C6", "E6", "G6", "C7", "E7"))])
    fx("dark_light_item", 0.8, [(0, noise(0.5, 0.18, hp=False), 0.5), (0.05, osc(freq(n("A4")), 0.5, ((1, 1.0), (2, 0.5)), attack=0.05, decay=0.4), 0.4),
                                (0.1, bell(n("E6"), 0.4, 0.3), 0.3)])
    fx("dark_fresh_item", 0.9, [(0, sweep(2000, 200, 0.3, ((1, 1.0), (1.41, 0.4))), 0.5), (0, noise(0.4, 0.1), 0.5),
                                (0.05, bell(n("C7"), 0.6, 0.35), 0.35)])


def main():
    only = set(sys.argv[1:])
    if not only or "effects" in only:
        make_effects()
    if not only or "music" in only:
        make_music()


if __name__ == "__main__":
    main()
