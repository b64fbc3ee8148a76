#!/usr/bin/env bash
# Plays every stage (1-1000) and then every dark stage (1-600) in a row in ONE
# headless runner process by the route robot (--soak), which checks after each
# play that the result overlay appeared with a win and that the save files of
# the data directory recorded it, and reports the resident memory (peak, after
# the first 100 plays, at the end; after the first hundred it may grow by at
# most 8 MiB, and the heap in use is shown beside it)
# and the frame-time percentiles.
#
#   scripts/soak.sh [null|gl|both] [STAGES DARK]
#
#   null   the null renderer: every frame is built but not drawn (about 15 s)
#   gl     the OpenGL ES renderer on a headless 96 x 160 surface (Mesa's
#          llvmpipe; the real renderer and its GL objects, little pixel fill;
#          about half an hour on a loaded machine)
#   both   null, then gl (the default)
#   STAGES DARK   ranges as for --soak (default 1-1000 1-600; 0 for none)
#
# Each run gets a fresh data directory; its whole log is build/soak/MODE.log.
# Fails when a play fails, memory grows after the first hundred plays, or the
# runner stops early.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
ensure_packages play

mode="${1:-both}"
case "$mode" in
    null | gl | both) shift || true ;;
    *) mode=both ;;
esac
stages="${1:-1-1000}"
dark="${2:-1-600}"

scripts/release-tree.sh tunnelry
mkdir -p build/soak

status=0
soak() {
    local name="$1"; shift
    local data log
    data="$(mktemp -d)"
    log="build/soak/$name.log"
    echo "soak ($name): stages $stages, dark stages $dark; log in $log"
    local rc=0
    SDL_AUDIODRIVER=dummy build/release/desktop/tunnelry --headless --fixed-dt --data-dir "$data" \
        --soak "$stages" "$dark" "$@" >"$log" 2>&1 || rc=$?
    # The closing lines and every failure.
    grep -E '^soak: ([0-9]+ plays|resident|stages:|dark stages:|frame|FAILED|passed|failed)' "$log" | grep -v ' resident [0-9.]* MiB (peak' || true
    grep -E '^soak: [0-9]+ plays, [0-9]+ failures, resident' "$log" | tail -n 16 || true
    if [[ $rc -ne 0 ]]; then
        echo "soak ($name): FAILED (exit status $rc)"
        status=1
    fi
    rm -rf "$data"
}

[[ "$mode" == null || "$mode" == both ]] && soak null --renderer null
[[ "$mode" == gl || "$mode" == both ]] && soak gl --size 96x160
exit $status
