#!/usr/bin/env bash
# Installs what is missing, builds the game and starts the desktop runner.
# Arguments are passed to the runner, e.g. ./run.sh --headless --script play.txt
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
ensure_packages
configure_and_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec build/release/desktop/tunnelry "$@"
