#!/usr/bin/env bash
# Instructions per frame of the play situations of level 1000, measured with
# callgrind on the optimised build: each situation runs for N and for 2N
# frames (only the frame loop counted) and the difference / N is the steady
# cost of one frame. Also prints the most draw calls of a frame of the result
# and pause overlays over that maze, the file syncs made on the engine thread
# during a stage clear (strace), the dynamic symbols libtunnelry.so exports,
# and the level builder's time for all 1000 files (bench/frames/levels.sh).
#
#   bench/frames/frames.sh [BUILD_DIR]     (default build/optimised, the tree ./test.sh builds)
#   FRAMES=N                               frames per measurement (default 60)
#   HINT_AT=SECONDS                        where in the hint's 10 s "hint" starts
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/optimised}"
harness="$build/bench/frames/frame_harness"
n="${FRAMES:-60}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

instructions() {  # situation frames -> instructions counted in measuredFrames
    local out="$work/cg.$1.$2"
    valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*measuredFrames*' \
        "$harness" "$1" "$2" >/dev/null 2>"$work/vg.log"
    callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done { gsub(",", "", $1); print $1; done = 1 }'
}

printf '%-12s %14s\n' situation instr/frame
for s in still running hint hintfade timeattack; do
    a="$(instructions "$s" "$n")"
    b="$(instructions "$s" "$((2 * n))")"
    printf '%-12s %14d\n' "$s" "$(((b - a) / n))"
done

for s in clear lost taclear pause; do
    printf '%-8s overlay, most draw calls of a frame (first 3 s): %s\n' "$s" \
        "$("$harness" "$s" 180 | sed -n 's/.*max_draw_calls=\([0-9]*\).*/\1/p')"
done

# File syncs while a stage is cleared (and its overlay comes up), in all and by the engine (main)
# thread, whose thread id is the process id the harness prints.
strace -f -qq -e trace=fsync,fdatasync,syncfs,sync -o "$work/strace" "$harness" clear 180 >"$work/clear.out"
engine_tid="$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' "$work/clear.out")"
printf 'fsync calls during a stage clear: %s in all, %s on the engine thread\n' \
    "$(grep -c 'sync(' "$work/strace" || true)" \
    "$(awk -v p="$engine_tid" '$1 == p && /sync\(/' "$work/strace" | wc -l)"

lib="$build/proj.android/jni/libtunnelry.so"
[[ -f "$lib" ]] || lib="$(find "$build" -name libtunnelry.so | head -1)"
if [[ -n "$lib" && -f "$lib" ]]; then
    printf 'dynamic symbols exported by libtunnelry.so: %s\n' "$(nm -D --defined-only "$lib" | wc -l)"
fi

builder="$build/tools/levelbuilder/levelbuilder"
if [[ -x "$builder" ]]; then
    # One core, as the goal is stated; LEVELS_CALLGRIND=1 also counts instructions.
    mkdir -p "$work/levels"
    CALLGRIND="${LEVELS_CALLGRIND:-0}" taskset -c 0 "$root/bench/frames/levels.sh" "$builder" "$work/levels"
fi
