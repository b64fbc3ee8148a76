#!/usr/bin/env bash
# The shared library the Android host loads needs no desktop-only library:
# fails naming each one readelf -d lists, or an audio library it should load
# at run time.
set -euo pipefail
lib="$1"
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "readelf found no NEEDED entries in $lib"; exit 1; }
bad=$(echo "$needed" | grep -E '^lib(fontconfig|SDL2|SDL2_mixer|curl|X11|wayland|dbus|pulse|asound|systemd)[-.]' || true)
if [ -n "$bad" ]; then
    echo "$lib needs desktop-only libraries:"
    echo "$bad"
    exit 1
fi
# AAudio is opened at run time (dlopen), so that phones without it still load the library.
audio=$(echo "$needed" | grep -E '^lib(aaudio|OpenSLES)[.]' || true)
if [ -n "$audio" ]; then
    echo "$lib links its audio output instead of loading it at run time:"
    echo "$audio"
    exit 1
fi
echo "$lib needs:"
echo "$needed"
