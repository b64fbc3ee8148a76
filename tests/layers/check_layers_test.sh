#!/usr/bin/env bash
# The layer check refuses every include and call of the fixture that crosses a layer,
# naming file and line, and passes the allowed ones (expected.txt lists exactly
# the refused lines).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$("$root/scripts/check-layers.py" --table "$root/Classes/layers.txt" "$here/fixture")"
rc=$?
if [[ $rc -ne 1 ]]; then
    echo "expected the check to fail with 1, it returned $rc"
    exit 1
fi
if ! diff -u "$here/expected.txt" <(printf '%s\n' "$out"); then
    echo "the check's report differs from expected.txt"
    exit 1
fi
