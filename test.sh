#!/usr/bin/env bash
# Installs what is missing, builds the debug (sanitizer) configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh --tests
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
# The browser build, which the browser tests (web.browser) load; built here so it does not compete
# with the other tests for the cores.
./web.sh --build
ctest --preset debug -j "$(nproc)" "$@"
