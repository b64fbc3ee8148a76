#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: make sure the Debian packages listed in
# scripts/debian-packages.txt are present (run.sh: the [play] list, test.sh:
# both), installing them when running as root.
set -euo pipefail

root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# missing_packages LIST...: the packages of the named lists ([play], [develop])
# of scripts/debian-packages.txt that are not installed.
missing_packages() {
    local line section="" wanted
    while read -r line; do
        [[ -z "$line" || "$line" == \#* ]] && continue
        if [[ "$line" =~ ^\[(.*)\]$ ]]; then
            section="${BASH_REMATCH[1]}"
            continue
        fi
        for wanted in "$@"; do
            [[ "$section" == "$wanted" ]] || continue
            if ! dpkg-query -W -f='${Status}' "$line" 2>/dev/null | grep -q "install ok installed"; then
                echo "$line"
            fi
        done
    done < "$root_dir/scripts/debian-packages.txt"
}

# ensure_packages LIST...: installs the missing packages of the named lists.
ensure_packages() {
    local missing
    missing="$(missing_packages "$@" | tr '\n' ' ')"
    missing="${missing% }"
    [[ -z "$missing" ]] && return 0
    if [[ "$(id -u)" -eq 0 ]]; then
        echo "Installing missing Debian packages: $missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        # shellcheck disable=SC2086
        apt-get install -y -q --no-install-recommends $missing
    else
        echo "Some Debian packages are missing. Install them with:"
        echo "  sudo apt-get install -y $missing"
        exit 1
    fi
}

# configure_and_build BUILD_DIR [cmake options...]
# GAME_WERROR=ON in the environment (./test.sh sets it) makes warnings errors.
configure_and_build() {
    local build_dir="$1"; shift
    cmake -S "$root_dir" -B "$build_dir" -G Ninja -DGAME_WERROR="${GAME_WERROR:-OFF}" "$@"
    cmake --build "$build_dir" --parallel "${JOBS:-$(nproc)}"
}
