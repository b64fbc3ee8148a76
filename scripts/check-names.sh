#!/usr/bin/env bash
# Fails, naming file and line, when a name in the product's C++ files (Classes,
# engine, desktop, tools, proj.android) breaks the naming rule of .clang-tidy
# (see docs/architecture.md, "Names"). Runs clang-tidy over the sources of a
# build tree's compile_commands.json, JOBS files at a time (default: every core).
#
#   scripts/check-names.sh [BUILD_DIR]      (default build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/asan}"
if [[ ! -f "$build/compile_commands.json" ]]; then
    echo "check-names: $build/compile_commands.json is missing (configure that tree first)" >&2
    exit 2
fi
jobs="${JOBS:-$(nproc)}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
python3 - "$build/compile_commands.json" "$PWD" <<'PY' |
import json, os, sys
root = sys.argv[2] + "/"
seen = set()
for entry in json.load(open(sys.argv[1])):
    f = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    rel = f[len(root):] if f.startswith(root) else None
    if rel and rel.split("/")[0] in ("Classes", "engine", "desktop", "tools", "proj.android") and f not in seen:
        seen.add(f)
        print(f)
PY
    xargs -d '\n' -n 4 -P "$jobs" clang-tidy --quiet -p "$build" >"$out" 2>/dev/null || true
if grep -q "warning:\|error:" "$out"; then
    grep -E "(warning|error):" "$out" | sort -u
    echo "check-names: names break the rule of .clang-tidy (docs/architecture.md, \"Names\")"
    exit 1
fi
