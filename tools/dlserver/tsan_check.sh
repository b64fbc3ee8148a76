#!/usr/bin/env bash
# Builds the download client's test suite with ThreadSanitizer in build/tsan
# and runs it: the refresh thread against readers, stops and hostile servers.
# Usage: tools/dlserver/tsan_check.sh [gtest options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
jobs="${JOBS:-8}"
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_TSAN=ON \
      -DGAME_SANITIZE=OFF -DGAME_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/tsan" --parallel "$jobs" --target online_download_test
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$root/build/tsan/tests/online/online_download_test" "$@"
echo "ThreadSanitizer: no reports"
