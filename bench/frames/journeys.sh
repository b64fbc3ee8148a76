#!/usr/bin/env bash
# The largest frame of each journey of the game, in instructions counted by
# callgrind on the optimised build (bench/frames/journey_harness.cpp counts
# and dumps every frame on its own). "first" is the first frame of a new
# screen and "build" the creation of that screen, printed apart: the goal is
# about the frames after a screen's first one.
#
#   bench/frames/journeys.sh [BUILD_DIR] [JOURNEY...]   (default build/release, every journey)
#   LANGUAGE=kr bench/frames/journeys.sh ...             the journeys in Korean (en, kr, jp; default en)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
shift || true
harness="$build/bench/frames/journey_harness"
journeys=("$@")
if [[ ${#journeys[@]} -eq 0 ]]; then
    journeys=(clear lost taclear raceend pause hint stages darkstages popups
              build-stage build-timeattack build-dark build-race)
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf '%-17s %12s %12s %12s %10s %7s\n' journey build first largest median frames
for j in "${journeys[@]}"; do
    mkdir -p "$work/$j"
    valgrind --tool=callgrind --collect-atstart=no --dump-instr=no --compress-strings=no \
        --callgrind-out-file="$work/$j/cg" "$harness" "$j" "${LANGUAGE:-en}" >"$work/$j/out" 2>"$work/$j/vg.log" ||
        { echo "$j: the harness failed (see below)"; tail -5 "$work/$j/vg.log"; continue; }
    # Each dump: "desc: Trigger: Client Request: LABEL" and "summary: N" (or "totals:").
    awk '
        /^desc: Trigger: Client Request:/ { label = $NF }
        /^(summary|totals):/ && label != "" {
            n[label]++; if ($2 > max[label]) max[label] = $2
            if (label == "frame") print $2 > "'"$work/$j/frames"'"
            label = ""
        }
        END { printf "%s %s %s %s\n", max["build"] + 0, max["first"] + 0, max["frame"] + 0, n["frame"] + 0 }
    ' "$work/$j"/cg.* >"$work/$j/sum"
    read -r b f m n <"$work/$j/sum"
    median="$(sort -n "$work/$j/frames" | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : 0 }')"
    printf '%-17s %12d %12d %12d %10d %7d\n' "$j" "$b" "$f" "$m" "$median" "$n"
done
