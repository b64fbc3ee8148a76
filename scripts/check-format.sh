#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file differs from .clang-format.
# ./scripts/check-format.sh --fix rewrites them instead. Runs clang-format on
# JOBS files at a time (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
# The tracked and new files of a git checkout; every C++ file outside the build
# trees when the tree is not a checkout (an unpacked source archive).
list_sources() {
    if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -co --exclude-standard '*.cpp' '*.h'
    else
        find . \( -path ./build -o -path ./.cache -o -path ./.git \) -prune -o \
            -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort
    fi
}
mapfile -t files < <(list_sources | while read -r f; do [[ -f "$f" ]] && echo "$f"; done)
if ((${#files[@]} == 0)); then
    echo "check-format: found no C++ files to check" >&2
    exit 1
fi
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
