#!/usr/bin/env bash
# Screenshots of every screen, taken headless in fixed-step mode from the
# built runner, for comparing pictures before and after a change of how they
# are loaded or drawn (compare.py). The same build inputs give the same files.
#
#   bench/pictures/shots.sh OUT_DIR [BUILD_DIR]     (default build/release)
#   ONLY="stages popups"                            only these runs
#   RENDERER=gl-lossless                            --renderer for every run
#   LANGUAGE=kr|jp|en                               --language for every run (default en)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
build="${2:-$root/build/release}"
runner="$build/desktop/tunnelry"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A player part way through: stages 1-60 cleared with grades 1, 2, 3 in turn,
# dark stages 1-60 cleared, every third of them perfect.
seed_progress() {
    local dir="$1"
    mkdir -p "$dir"
    printf '# key-value store v1\ni\tclearLevel\t60\ni\tclearLeveldarkmode\t60\nend\t\t2\n' >"$dir/UserDefault.kv"
    python3 -c '
import struct, sys
d = sys.argv[1]
open(d + "/leveldata.dat", "wb").write(bytes((i % 3 + 1) if i < 60 else 0 for i in range(1000)))
open(d + "/darkmodedata.dat", "wb").write(b"".join(struct.pack("<i", 100 + i if i < 60 else 0) for i in range(600)))
open(d + "/darkmodeperfect.dat", "wb").write(bytes(1 if i < 60 and i % 3 == 0 else 0 for i in range(600)))
' "$dir"
}

# run NAME SCRIPT_FILE ARGS...: "@" in the script is the shot folder plus NAME_.
run() {
    local name="$1" script="$2"
    shift 2
    [[ -z "${ONLY:-}" || " $ONLY " == *" $name "* ]] || return 0
    mkdir -p "$work/$name"
    [[ "$name" != *glide ]] || seed_progress "$work/$name"
    sed "s|@|$out/${name}_|g" "$script" >"$work/$name.txt"
    "$runner" --headless --fixed-dt --clock 1767268800 ${RENDERER:+--renderer "$RENDERER"} \
        --language "${LANGUAGE:-en}" --country us \
        --data-dir "$work/$name" \
        --script "$work/$name.txt" "$@" >"$work/$name.log" 2>&1 ||
        { echo "shots: $name failed"; tail -5 "$work/$name.log"; return 1; }
}

here="$(dirname "$0")"
run launch "$here/launch.txt"
run popups "$here/popups.txt"
run stages "$here/stages.txt" --stages
run darkstages "$here/stages.txt" --stages dark
run glide "$here/glide.txt" --stages
run darkglide "$here/glide.txt" --stages dark
run stage1 "$here/stage1.txt" --play stage 1
run stage150 "$here/play.txt" --play stage 150
run stage680 "$here/play.txt" --play stage 680
run timeattack "$here/timeattack.txt" --play timeattack
run dark1 "$root/tests/runner/dark_stage1.txt" --play dark 1
run dark600 "$here/play.txt" --play dark 600
ls "$out" | wc -l
