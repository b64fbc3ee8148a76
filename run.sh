#!/usr/bin/env bash
# Installs what playing needs, builds the desktop runner and the tools (no
# tests, no benchmarks; warnings do not stop the build) in build/release, and
# starts the runner. Arguments are passed to the runner, e.g.
#   ./run.sh --headless --script play.txt
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
ensure_packages play
scripts/release-tree.sh runner_and_tools
exec build/release/desktop/tunnelry "$@"
