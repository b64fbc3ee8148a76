#!/usr/bin/env bash
# Builds every level file as tools/levelbuilder/make_levels.sh does (its table
# of size classes and seeds, read from that script) into an output folder, and
# prints the wall time; with CALLGRIND=1 also the instructions, summed over
# the builder runs.
#
#   bench/frames/levels.sh BUILDER OUT
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
BUILDER="$1"
TMP="$2"
script="$root/tools/levelbuilder/make_levels.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
runs=()
while read -r line; do runs+=("$line"); done < <(
    grep -E '^"\$BUILDER" .*--tutorial' "$script" | sed 's/^"\$BUILDER" //; s/"\$TMP"/OUT/'
    sed -n '/<<LEVELS/,/^LEVELS/p' "$script" | grep -E '^[0-9]+ [0-9]+ -?[0-9]+$' |
        while read -r first count seed; do
            echo "--level $first --first $first --count $count --seed $seed --whole --out OUT"
        done)
build_all() {
    for r in "${runs[@]}"; do
        # shellcheck disable=SC2086
        "$BUILDER" ${r//OUT/$TMP} >/dev/null
    done
}
TIMEFORMAT='%R %U %S'
read -r wall user sys < <({ time build_all; } 2>&1)
printf 'level builder, %d files: %s s wall (%s s user, %s s system)\n' "$(ls "$TMP" | wc -l)" "$wall" "$user" "$sys"
if [[ "${CALLGRIND:-0}" == 1 ]]; then
    rm -rf "$TMP"/level*.dat
    total=0
    i=0
    for r in "${runs[@]}"; do
        i=$((i + 1))
        # shellcheck disable=SC2086
        valgrind --tool=callgrind --callgrind-out-file="$work/cg.$i" "$BUILDER" ${r//OUT/$TMP} >/dev/null 2>&1
        n=$(callgrind_annotate "$work/cg.$i" 2>/dev/null | awk '/PROGRAM TOTALS/ && !d { gsub(",", "", $1); print $1; d = 1 }')
        total=$((total + n))
    done
    printf 'level builder, instructions: %d\n' "$total"
fi
