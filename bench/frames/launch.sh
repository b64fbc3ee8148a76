#!/usr/bin/env bash
# Instructions of the whole runner process from its start to the main menu
# (callgrind, every thread, the dynamic loader included), on a new player's
# launch: the intro, the help page, START tapped, the main menu's first frames,
# then the runner quits. Prints the total and the share of the dynamic loader,
# and the peak resident memory of the same run outside valgrind.
#
#   bench/frames/launch.sh [BUILD_DIR] [RENDERER]     (default build/optimised, null)
#   LANGUAGE=kr bench/frames/launch.sh ...             a Korean player's launch (en, kr, jp; default en)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/optimised}"
renderer="${2:-null}"
runner="$build/desktop/tunnelry"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The intro stands 3 s (a designed wait), the help page waits for START.
printf 'wait 3.2\ntap 290 50\nframes 3\nquit\n' >"$work/launch.txt"
args=(--headless --fixed-dt --renderer "$renderer" --language "${LANGUAGE:-en}" --country us --script "$work/launch.txt")

mkdir -p "$work/d1" "$work/d2"
valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$runner" "${args[@]}" --data-dir "$work/d1" \
    >"$work/out" 2>"$work/vg.log"
total="$(callgrind_annotate "$work/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }')"
loader="$(callgrind_annotate --inclusive=no "$work/cg" 2>/dev/null |
    awk '/ld-linux-x86-64.so/ { gsub(",", "", $1); s += $1 } END { print s + 0 }')"
printf 'launch to the main menu (--renderer %s): %d instructions, %d of them in the dynamic loader\n' \
    "$renderer" "$total" "$loader"
/usr/bin/time -f '%M' -o "$work/rss" "$runner" "${args[@]}" --data-dir "$work/d2" >/dev/null 2>&1
printf 'peak resident memory of the same run: %d KB\n' "$(cat "$work/rss")"
