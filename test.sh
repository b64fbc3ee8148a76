#!/usr/bin/env bash
# Installs what playing and developing need, checks the sources and builds and
# runs the tests. Warnings are errors in every build it makes.
#
#   ./test.sh            the format check, the layer check, the naming check
#                        (clang-tidy, scripts/check-names.sh), the optimised tree
#                        (build/optimised: the runner, the tools and the
#                        benchmarks, built but not run), the ASan+UBSan tree
#                        (build/asan) and every suite in it through ctest, the
#                        threaded suites under ThreadSanitizer (build/tsan) and
#                        a short fuzz pass over the committed inputs (build/fuzz)
#                        and the library-only tree for arm64 and for 32-bit
#                        ARM (armhf) with its suites under qemu-user
#                        (build/cross-arm64, build/cross-armhf: scripts/cross.sh)
#   ./test.sh ARGS       the same checks and the two trees, then only the suites
#                        ctest selects with ARGS (e.g. -R Maze); no ThreadSanitizer,
#                        no fuzzing
#   ./test.sh --tsan     only the threaded suites under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
ensure_packages play develop
export GAME_WERROR=ON
if [[ "${1:-}" == "--tsan" ]]; then
    exec scripts/tsan.sh
fi
# Every C++ file follows .clang-format.
scripts/check-format.sh
# Every include stays inside the layers of Classes/layers.txt.
scripts/check-layers.py
# Every name of the product follows the naming rule of .clang-tidy (clang-tidy
# reads the compile commands of build/asan, so that tree is configured first).
cmake -S . -B build/asan -G Ninja -DGAME_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON >/dev/null
scripts/check-names.sh build/asan
# The optimised build of what run.sh builds and of the benchmarks must compile
# too (the optimiser sees warnings a debug build does not). The suites are left
# out: the ARM trees below build the portable ones optimised, build/asan all.
configure_and_build build/optimised -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BUILD_TESTS=OFF
configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON
# Leaks inside system libraries are let go (scripts/lsan.supp); any other leak
# fails its suite.
export LSAN_OPTIONS="suppressions='$PWD/scripts/lsan.supp'${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
(cd build/asan && ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@")
if [[ $# -eq 0 ]]; then
    scripts/tsan.sh
    scripts/fuzz.sh --ci
    scripts/cross.sh arm64
    scripts/cross.sh armhf
fi
