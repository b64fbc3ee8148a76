#!/usr/bin/env bash
# Builds an Android package (APK) of the content folder, as the app ships it:
# the files under "assets/", pictures and sounds stored, the rest deflated,
# aligned to 4 bytes. Debian's aapt and zipalign; no Android SDK needed. The
# manifest is the smallest one aapt takes (no code, no resources): the package
# is for reading the content, not for installing.
#
#   scripts/make-package.sh OUT.apk [ASSETS_DIR [PREPARED_DIR]]    (ASSETS_DIR defaults to assets/)
#
# PREPARED_DIR: the pictures' variants the build prepared (build/.../prepared),
# packed beside their PNGs (NAME.qoi, NAME.pkm next to NAME.png) as the app
# ships them.
set -euo pipefail
out="$1"
assets="${2:-$(dirname "$0")/../assets}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/AndroidManifest.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<manifest xmlns:android="http://schemas.android.com/apk/res/android" package="com.vantrel.tunnelry"/>
XML
if [[ -n "${3:-}" ]]; then
    mkdir "$work/assets"
    cp -R "$assets/." "$work/assets/"
    cp -R "$3/." "$work/assets/"
    rm -f "$work/assets/.stamp"
    assets="$work/assets"
fi
aapt package -f -M "$work/AndroidManifest.xml" -A "$assets" -F "$work/unaligned.apk" >/dev/null
zipalign -f 4 "$work/unaligned.apk" "$work/aligned.apk"
mv "$work/aligned.apk" "$out"
