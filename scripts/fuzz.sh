#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, ASan, UBSan) in
# build/fuzz and runs each one; fails when any target finds a crash, a leak,
# undefined behaviour or a time-out.
#
#   scripts/fuzz.sh [SECONDS]   each target for SECONDS (default 60), in parallel
#                               on the cores; new inputs go to build/fuzz/corpus
#   scripts/fuzz.sh --ci        the short pass ./test.sh runs: every committed
#                               input, then about 3 s of fuzzing per target
#
# Findings are written to build/fuzz/findings/<target>/, each run's output to
# build/fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

seconds=60
ci=0
if [[ "${1:-}" == "--ci" ]]; then
    ci=1
    seconds=3
elif [[ -n "${1:-}" ]]; then
    seconds="$1"
fi

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is not installed (scripts/debian-packages.txt lists it)" >&2
    exit 1
fi

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGAME_FUZZ=ON -DGAME_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets --parallel "${JOBS:-$(nproc)}"

targets=()
for src in "$root"/tests/fuzz/*_fuzz.cpp; do
    name="$(basename "$src" .cpp)"
    targets+=("${name%_fuzz}")
done

mkdir -p "$build/logs"
run_one() {
    local t="$1"
    local exe="$build/tests/fuzz/${t}_fuzz"
    local seeds="$root/tests/fuzz/corpus/$t"
    local work="$build/corpus/$t"
    local findings="$build/findings/$t/"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$findings")
    [[ -f "$root/tests/fuzz/dict/$t.dict" ]] && args+=(-dict="$root/tests/fuzz/dict/$t.dict")
    rm -rf "$findings"  # what an earlier run found is not this run's finding
    mkdir -p "$work" "$findings"
    if ((ci)); then
        # The committed inputs and what this short run finds; nothing is kept.
        work="$(mktemp -d)"
    fi
    local rc=0
    (cd "$build" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
        "$exe" "${args[@]}" "$work" "$seeds" >"$build/logs/$t.log" 2>&1) || rc=$?
    ((ci)) && rm -rf "$work"
    local execs cov
    execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || true)"
    cov="$(grep -o 'cov: [0-9]*' "$build/logs/$t.log" | tail -1 | grep -o '[0-9]*' || true)"
    if ((rc != 0)); then
        echo "fuzz $t: FAILED (exit $rc) after ${execs:-?} runs; see $build/logs/$t.log and $findings" >&2
        grep -m3 -E 'ERROR|runtime error|SUMMARY' "$build/logs/$t.log" >&2 || true
        return 1
    fi
    echo "fuzz $t: ${execs:-?} runs, coverage ${cov:-?} edges, no finding"
}

failed=0
pids=()
for t in "${targets[@]}"; do
    run_one "$t" &
    pids+=($!)
    # No more runs at once than cores.
    while (($(jobs -rp | wc -l) >= ${JOBS:-$(nproc)})); do wait -n || failed=1; done
done
for p in "${pids[@]}"; do wait "$p" 2>/dev/null || failed=1; done
if ((failed)); then
    echo "fuzz: a target failed" >&2
    exit 1
fi
