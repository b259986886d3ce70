#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the game.
# Extra arguments go to the game (for example: ./run.sh --headless --script demo.txt).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec ./build/release/game/cabinet-sort "$@"
