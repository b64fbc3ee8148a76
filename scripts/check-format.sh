#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file differs from .clang-format.
# ./scripts/check-format.sh --fix rewrites them instead. Runs clang-format on
# JOBS files at a time (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -co --exclude-standard '*.cpp' '*.h' | while read -r f; do [[ -f "$f" ]] && echo "$f"; done)
jobs="${JOBS:-$(nproc)}"
if [[ "${1:-}" == "--fix" ]]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" clang-format -i
    exit 0
fi
# Each file is checked on its own so that the list names exactly the ones that differ.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
    xargs -0 -n 1 -P "$jobs" sh -c 'clang-format --dry-run --Werror "$0" >/dev/null 2>&1 || echo "$0"' | sort)
if ((${#bad[@]})); then
    echo "These files differ from .clang-format (run scripts/check-format.sh --fix):"
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
