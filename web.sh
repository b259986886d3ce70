#!/usr/bin/env bash
# The game in a browser. Installs what is missing, builds the page into build/web/ (index.html,
# its service worker, manifest, icons and cabinet-sort.<hash>.js, .wasm and .data, each with .br and .gz
# beside it: serve that folder as it is, see README) and serves it on this machine's network
# address, so a phone on the same network can open it.
#
#   ./web.sh                 build and serve (port 8080, or $PORT)
#   ./web.sh --build         only build
#
# The C libraries are compiled for the browser once and kept outside the clone (scripts/web-libs.sh).
set -euo pipefail
cd "$(dirname "$0")"
build_only=false
[ "${1:-}" = "--build" ] && build_only=true

bash scripts/setup.sh --web
# Debian's Emscripten finds its JavaScript tools there.
export NODE_PATH=/usr/share/nodejs
mkdir -p build/web-cmake
bash scripts/web-libs.sh build/web-cmake/web-libs.cmake
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
emcmake cmake --preset web -DCS_WEB_LIBS_FILE="$PWD/build/web-cmake/web-libs.cmake" "${launcher[@]}" >/dev/null
cmake --build --preset web -j "$(nproc)"
echo "web: built in build/web (bytes: raw, and as sent compressed with brotli and gzip):"
total=(0 0 0)
for f in build/web/*; do
  case "$f" in *.br|*.gz) continue ;; esac
  sizes=($(stat -c %s "$f" "$f.br" "$f.gz"))
  for i in 0 1 2; do total[i]=$((total[i] + sizes[i])); done
  printf '  %-36s %9d  br %9d  gz %9d\n' "$(basename "$f")" "${sizes[@]}"
done
printf '  %-36s %9d  br %9d  gz %9d\n' "total" "${total[@]}"
$build_only && exit 0

port=${PORT:-8080}
address=$(hostname -I 2>/dev/null | awk '{print $1}')
echo "web: open http://${address:-127.0.0.1}:$port/ on a phone on the same network (Ctrl-C stops)"
exec node web/serve.mjs build/web --host 0.0.0.0 --port "$port"
