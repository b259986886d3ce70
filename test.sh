#!/usr/bin/env bash
# Installs what is missing, builds the debug (sanitizer) configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh --tests
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug -j "$(nproc)" "$@"
