#!/usr/bin/env python3
"""Writes one variant of a Java test source: the lines between "//#if VARIANT"
and "//#endif" are kept for that variant and left out for the others.

    variant.py TEMPLATE OUTPUT VARIANT"""
import os
import sys

template, output, variant = sys.argv[1:4]
keep = True
lines = []
with open(template, encoding="utf-8") as f:
    for line in f:
        mark = line.strip()
        if mark.startswith("//#if "):
            keep = mark.split()[1] == variant
        elif mark == "//#endif":
            keep = True
        elif keep:
            lines.append(line)
os.makedirs(os.path.dirname(output), exist_ok=True)
with open(output, "w", encoding="utf-8") as f:
    f.writelines(lines)
