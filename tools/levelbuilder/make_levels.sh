#!/bin/sh
# Regenerates the shipped level files assets/leveldata/level001.dat to
# level1000.dat with the level builder and fixed seeds, one size class at a time.
# Level 1 is the tutorial maze: built around the tutorial's seven runs (down,
# down, down, right, down, right, up), each going on along the route and ending
# within a second, the last on the finish.
#
# Usage: tools/levelbuilder/make_levels.sh [path/to/levelbuilder]
# Without a builder, the one of build/release is brought up to date first (the
# tree configured as ./run.sh configures it: scripts/release-tree.sh).
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -ge 1 ]; then
    BUILDER=$1
else
    BUILDER=$ROOT/build/release/tools/levelbuilder/levelbuilder
    "$ROOT/scripts/release-tree.sh" levelbuilder
fi

OUT=$ROOT/assets/leveldata
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

"$BUILDER" --level 1 --first 1 --count 1 --seed 1 --whole --tutorial --out "$TMP"

# first level, number of levels, seed base
while read -r first count seed; do
    "$BUILDER" --level "$first" --first "$first" --count "$count" --seed "$seed" --whole --out "$TMP"
done <<LEVELS
2 9 20000
11 20 30000
31 20 50000
51 20 70000
71 30 100000
101 100 200000
201 300 500000
501 500 1000000
LEVELS

n=$(ls "$TMP" | wc -l)
if [ "$n" -ne 1000 ]; then
    echo "make_levels: expected 1000 files, got $n" >&2
    exit 1
fi
mkdir -p "$OUT"
rm -f "$OUT"/level*.dat
mv "$TMP"/level*.dat "$OUT"/
echo "wrote $n level files to $OUT"
