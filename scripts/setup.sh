#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only when some are missing.
# Runs `apt-get update` at most once, and only when there is something to install.
#   --web    also what the browser build needs (Emscripten, fontTools, Debian source packages)
#   --tests  also what the tests need (Xvfb, and for the browser tests Chromium and playwright-core)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libglfw3-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libopenal-dev libfreetype-dev libharfbuzz-dev libfribidi-dev
  nlohmann-json3-dev libsqlite3-dev libglm-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-core fonts-droid-fallback
)
web=false
tests=false
for arg in "$@"; do
  case $arg in
    --web) web=true ;;
    --tests) tests=true web=true ;;
  esac
done
if $web; then
  # dpkg-dev: apt-get source; tcl: SQLite's amalgamation is generated with tclsh; brotli: size report.
  packages+=(emscripten python3-fonttools dpkg-dev tcl brotli)
  command -v node >/dev/null || packages+=(nodejs)
fi
if $tests; then
  # clang and its runtime (libFuzzer, sanitizers): the fuzz targets in fuzz/ (tools/fuzz/fuzz.sh).
  # clang-format: the format check (tools/check_format.sh).
  packages+=(xvfb xauth chromium clang libclang-rt-14-dev clang-format)
  command -v npm >/dev/null || packages+=(npm)
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# The browser build compiles C libraries from Debian's source packages: it needs a deb-src list.
need_update=false
src_list=/etc/apt/sources.list.d/cabinet-sort-src.sources
if $web && ! grep -rqs "^Types:.*deb-src\|^deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding the Debian source list $src_list"
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm bookworm-updates" \
    "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  need_update=true
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || $need_update; then
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests drive Debian's Chromium with playwright-core from npm (it downloads no browser).
if $tests && [ ! -d "$(dirname "$0")/../tests/web/node_modules/playwright-core" ]; then
  echo "Installing playwright-core for the browser tests"
  (cd "$(dirname "$0")/../tests/web" && npm ci --no-audit --no-fund --silent)
fi
