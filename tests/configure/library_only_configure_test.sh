#!/usr/bin/env bash
# The library-only configure on a machine without the desktop packages: with a
# pkg-config that sees only the .pc files of what libtunnelry.so is made of
# (and what those require) it succeeds; without FreeType it stops and names it.
#   library_only_configure_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The modules the library needs, with everything they require, copied into
# folders of their own; nothing else is visible to the configures below.
copy_modules() {
    local dest="$1"; shift
    mkdir -p "$dest"
    local todo=("$@") m req
    while [[ ${#todo[@]} -gt 0 ]]; do
        m="${todo[0]}"
        todo=("${todo[@]:1}")
        [[ -e "$dest/$m.pc" ]] && continue
        cp "$(pkg-config --variable=pcfiledir "$m")/$m.pc" "$dest/$m.pc"
        for req in $(pkg-config --print-requires --print-requires-private "$m" | awk '{print $1}'); do
            todo+=("$req")
        done
    done
}
needed=(libpng freetype2 jsoncpp libzip vorbisfile)
copy_modules "$tmp/all" "${needed[@]}"
copy_modules "$tmp/no-freetype" libpng jsoncpp libzip vorbisfile

configure() {
    PKG_CONFIG_LIBDIR="$1" PKG_CONFIG_PATH="" cmake -S "$src" -B "$2" -G Ninja -DGAME_LIBRARY_ONLY=ON \
        -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF >"$2.log" 2>&1
}

if ! configure "$tmp/all" "$tmp/build-all"; then
    echo "library-only configure failed with only these modules: $(ls "$tmp/all")"
    cat "$tmp/build-all.log"
    exit 1
fi

if configure "$tmp/no-freetype" "$tmp/build-no-freetype"; then
    echo "the configure succeeded without FreeType"
    exit 1
fi
log=$(tr '\n' ' ' <"$tmp/build-no-freetype.log" | tr -s ' ')
for part in 'FreeType not found' 'no module "freetype2"' 'docs/android.md'; do
    if [[ "$log" != *"$part"* ]]; then
        echo "the configure without FreeType does not say: $part"
        cat "$tmp/build-no-freetype.log"
        exit 1
    fi
done
echo "library-only configure: succeeds with $(ls "$tmp/all" | tr '\n' ' ')and names FreeType when it is missing"
