#!/usr/bin/env bash
# Builds the library-only tree (libtunnelry.so, the portable libraries and
# their suites) for an ARM processor with Debian's cross compiler and runs the
# suites under qemu-user.
#
#   scripts/cross.sh arm64|armhf [ctest arguments]
#
# Installs what is missing when run as root (the target architecture, the
# cross compiler, qemu-user and the :<arch> packages of
# scripts/cross-packages.txt), builds in build/cross-<arch>, runs ctest, checks
# that libtunnelry.so is an ARM object and prints its stripped size.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

arch="${1:-}"
case "$arch" in
arm64) triple=aarch64-linux-gnu; elf_kind="ARM aarch64" ;;
armhf) triple=arm-linux-gnueabihf; elf_kind="ARM, EABI5" ;;
*)
    echo "usage: scripts/cross.sh arm64|armhf [ctest arguments]" >&2
    exit 2
    ;;
esac
shift

host_packages=("g++-$triple" qemu-user file cmake ninja-build pkg-config libgles-dev openjdk-17-jdk-headless
    fonts-liberation2 fonts-noto-cjk python3)
target_packages=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    target_packages+=("$pkg:$arch")
done <"$root/scripts/cross-packages.txt"

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for pkg in "${host_packages[@]}" "${target_packages[@]}"; do
    installed "$pkg" || missing+=("$pkg")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    if [[ "$(id -u)" -ne 0 ]]; then
        echo "Some Debian packages are missing. Install them with:"
        dpkg --print-foreign-architectures | grep -qx "$arch" || echo "  sudo dpkg --add-architecture $arch"
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
    echo "Installing missing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build="build/cross-$arch"
# The suites run under emulation: an optimised build runs them several times
# faster than a debug one.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$triple.cmake" \
    -DGAME_LIBRARY_ONLY=ON -DCMAKE_BUILD_TYPE=Release -DGAME_WERROR="${GAME_WERROR:-OFF}" >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"

lib="$build/proj.android/jni/libtunnelry.so"
if ! file -L "$lib" | grep -q "$elf_kind"; then
    echo "$lib is not an $elf_kind object: $(file -L "$lib")" >&2
    exit 1
fi
"$triple-strip" -o "$build/libtunnelry.stripped.so" "$lib"
echo "cross $arch: $(file -b "$lib" | cut -d, -f1-2); stripped size $(stat -c %s "$build/libtunnelry.stripped.so") bytes"

(cd "$build" && ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 300 "$@")
