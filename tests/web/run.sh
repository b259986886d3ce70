#!/usr/bin/env bash
# The browser tests: builds the page (quick when it is up to date) and runs them in Debian's Chromium.
#   tests/web/run.sh [TEST_FILE.mjs]      (default browser.test.mjs)
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/setup.sh --tests
./web.sh --build
cd tests/web
exec node --test --test-reporter=tap "${1:-browser.test.mjs}"
