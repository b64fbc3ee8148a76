#!/usr/bin/python3
"""Compares two folders of screenshots (bench/pictures/shots.sh) pixel by pixel.

    bench/pictures/compare.py BEFORE_DIR AFTER_DIR

Prints one line per picture that differs (pixels that differ, the largest
difference of a channel, PSNR) and a summary; exit status 1 when a picture
is missing from either side.
"""
import math
import os
import sys

from PIL import Image, ImageChops


def main():
    before, after = sys.argv[1], sys.argv[2]
    names = sorted(set(os.listdir(before)) | set(os.listdir(after)))
    same = differ = missing = 0
    for name in names:
        if not name.endswith(".png"):
            continue
        a, b = os.path.join(before, name), os.path.join(after, name)
        if not (os.path.exists(a) and os.path.exists(b)):
            print(f"{name}: only in {'before' if os.path.exists(a) else 'after'}")
            missing += 1
            continue
        ia, ib = Image.open(a).convert("RGB"), Image.open(b).convert("RGB")
        if ia.size != ib.size:
            print(f"{name}: size {ia.size} against {ib.size}")
            differ += 1
            continue
        diff = ImageChops.difference(ia, ib)
        if diff.getbbox() is None:
            same += 1
            continue
        pixels = sum(1 for p in diff.getdata() if p != (0, 0, 0))
        largest = max(max(band) for band in (diff.getextrema()))
        squares = sum(v * v for p in diff.getdata() for v in p)
        mse = squares / (ia.size[0] * ia.size[1] * 3)
        psnr = 10 * math.log10(255 * 255 / mse) if mse else float("inf")
        print(f"{name}: {pixels} pixels differ, largest channel difference {largest}, PSNR {psnr:.1f} dB")
        differ += 1
    print(f"{same} identical, {differ} differ, {missing} missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
