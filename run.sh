#!/usr/bin/env bash
# Installs what playing needs, builds the desktop runner and the tools (no
# tests, no benchmarks; warnings do not stop the build) in build/release, and
# starts the runner. Arguments are passed to the runner, e.g.
#   ./run.sh --headless --script play.txt
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
ensure_packages play
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BUILD_TESTS=OFF \
    -DGAME_BUILD_BENCH=OFF -DGAME_WERROR=OFF
cmake --build build/release --parallel "${JOBS:-$(nproc)}" --target runner_and_tools
exec build/release/desktop/tunnelry "$@"
