#!/usr/bin/env bash
# Configures build/release the one way every script that uses it does (./run.sh,
# scripts/soak.sh, scripts/screenshots.py, tools/levelbuilder/make_levels.sh):
# optimised with debug information, no tests, no benchmarks, compiler warnings
# shown but not errors. A tree configured two ways would be rebuilt whole at
# every switch. Then builds the named targets (default: runner_and_tools).
#
#   scripts/release-tree.sh [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tree="$root/build/release"
cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BUILD_TESTS=OFF \
    -DGAME_BUILD_BENCH=OFF -DGAME_WERROR=OFF >/dev/null
if [[ $# -eq 0 ]]; then
    set -- runner_and_tools
fi
cmake --build "$tree" --parallel "${JOBS:-$(nproc)}" --target "$@"
