#!/usr/bin/env bash
# The shared library exports only its entry points: JNI_OnLoad and the
# Java_... native methods, exactly those of the list (second argument; lines
# starting with '#' are comments). Fails naming every other defined dynamic
# symbol and every listed one that is missing.
set -euo pipefail
lib="$1"
list="$2"
defined=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort)
expected=$(grep -v '^#' "$list" | sed '/^$/d' | sort)
# Here-strings, not pipes: grep -q leaving early must not fail the pipeline.
grep -qx 'JNI_OnLoad' <<<"$defined" || { echo "$lib does not export JNI_OnLoad"; exit 1; }
other=$(grep -vx 'JNI_OnLoad' <<<"$defined" | grep -v '^Java_' || true)
if [ -n "$other" ]; then
    echo "$lib exports $(echo "$other" | wc -l) symbols besides its entry points, e.g.:"
    head -20 <<<"$other"
    exit 1
fi
extra=$(comm -23 <(echo "$defined") <(echo "$expected"))
missing=$(comm -13 <(echo "$defined") <(echo "$expected"))
if [ -n "$extra" ] || [ -n "$missing" ]; then
    [ -n "$extra" ] && echo "exported but not in $list:" && echo "$extra"
    [ -n "$missing" ] && echo "in $list but not exported:" && echo "$missing"
    exit 1
fi
echo "$lib exports:"
echo "$defined"
