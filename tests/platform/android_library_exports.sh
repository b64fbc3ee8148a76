#!/usr/bin/env bash
# The shared library exports only its entry points: JNI_OnLoad and the
# Java_... native methods. Fails naming every other defined dynamic symbol.
set -euo pipefail
lib="$1"
defined=$(nm -D --defined-only "$lib" | awk '{print $NF}')
echo "$defined" | grep -qx 'JNI_OnLoad' || { echo "$lib does not export JNI_OnLoad"; exit 1; }
echo "$defined" | grep -q '^Java_' || { echo "$lib exports no Java_ entry point"; exit 1; }
other=$(echo "$defined" | grep -vx 'JNI_OnLoad' | grep -v '^Java_' || true)
if [ -n "$other" ]; then
    echo "$lib exports $(echo "$other" | wc -l) symbols besides its entry points, e.g.:"
    echo "$other" | head -20
    exit 1
fi
echo "$lib exports:"
echo "$defined"
