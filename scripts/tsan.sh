#!/usr/bin/env bash
# Builds the suites that run threads (the HTTP client, the download client, the
# bridge called from host threads, the race service and the desktop host's line
# to it, the race link's close paths, the save writer, the picture loader, the mixer and its
# outputs, the AAudio output on its stand-in, the stand-ins' loopback listener) with ThreadSanitizer in
# build/tsan and runs them; fails on any test failure or race report.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
suites=(
    tests/platform/platform_http_tests
    tests/online/online_download_test
    tests/bridge/bridge_thread_tests
    tests/race/race_server_tests
    tests/bridge/desktop_host_tests
    tests/engine/engine_save_writer_tests
    tests/engine/engine_picture_tests
    tests/race/race_link_tests
    tests/platform/platform_audio_tests
    tests/platform/platform_aaudio_tests
    tests/tools/tools_listener_tests
)
targets=()
for s in "${suites[@]}"; do targets+=("$(basename "$s")"); done

cmake -S "$root" -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_TSAN=ON -DGAME_BUILD_BENCH=OFF \
    -DGAME_WERROR="${GAME_WERROR:-OFF}" >/dev/null
cmake --build build/tsan --target "${targets[@]}" --parallel "${JOBS:-$(nproc)}"

export GAME_ASSETS_DIR="$root/assets" GAME_SOURCE_DIR="$root"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
failed=0
for s in "${suites[@]}"; do
    log="build/tsan/$(basename "$s").log"
    if "build/tsan/$s" >"$log" 2>&1; then
        echo "tsan $(basename "$s"): $(grep -E '^\[  PASSED  \]' "$log" | head -1)"
    else
        echo "tsan $(basename "$s"): FAILED, see $log" >&2
        grep -m5 -E 'WARNING: ThreadSanitizer|FAILED|SUMMARY' "$log" >&2 || true
        failed=1
    fi
done
exit "$failed"
