#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test suite through ctest.
#
#   ./test.sh            everything: the suites, the threaded suites under
#                        ThreadSanitizer (build/tsan) and a short fuzz pass
#                        over the committed inputs (build/fuzz, clang)
#   ./test.sh --tsan     only the threaded suites under ThreadSanitizer
#   ./test.sh ARGS       the suites only, ARGS passed to ctest (e.g. -R Maze)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
ensure_packages
if [[ "${1:-}" == "--tsan" ]]; then
    exec scripts/tsan.sh
fi
# Every C++ file follows .clang-format.
scripts/check-format.sh
# Every include stays inside the layers of Classes/layers.txt.
scripts/check-layers.py
# The optimised build that run.sh uses must compile too (the optimiser sees
# warnings a debug build does not).
configure_and_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON
# Leaks inside system libraries are let go (scripts/lsan.supp); any other leak
# fails its suite.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
(cd build/asan && ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@")
if [[ $# -eq 0 ]]; then
    scripts/tsan.sh
    scripts/fuzz.sh --ci
fi
