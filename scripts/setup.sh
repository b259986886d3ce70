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
  packages+=(xvfb xauth chromium clang libclang-rt-dev clang-format)
  command -v npm >/dev/null || packages+=(npm)
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# The browser build compiles C libraries from Debian's source packages: it needs deb-src entries. Where
# there are none, they are derived from the machine's own binary entries (one-line .list files and deb822
# .sources files alike): the same mirrors, suites (security and updates included) and keys, for the
# suites of this Debian release only, since other repositories seldom publish sources.
#   CS_APT_ROOT  another apt configuration folder to read (default /etc/apt), for trying this out
apt_root=${CS_APT_ROOT:-/etc/apt}
derive_src_entries() {
  local codename files=()
  codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || codename=$(apt-config dump 2>/dev/null | sed -n 's/^APT::Default-Release "\(.*\)";/\1/p')
  [ -f "$apt_root/sources.list" ] && files+=("$apt_root/sources.list")
  for f in "$apt_root"/sources.list.d/*.list "$apt_root"/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v release="$codename" '
    function ours(suite) { return release != "" && (suite == release || index(suite, release "-") == 1) }
    function flush(   i, n, list, keep, out) {
      if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled !~ /^[ \t]*no/) {
        n = split(suites, list, /[ \t]+/)
        for (i = 1; i <= n; i++) if (list[i] != "" && ours(list[i])) keep = keep (keep == "" ? "" : " ") list[i]
        if (keep != "") {
          out = "Types: deb-src\nURIs:" uris "\nSuites: " keep "\n"
          if (components != "") out = out "Components:" components "\n"
          out = out rest
          printf "%s\n", out
        }
      }
      types = uris = suites = components = enabled = rest = field = ""
    }
    FNR == 1 { if (types != "") flush(); deb822 = FILENAME ~ /\.sources$/ }
    !deb822 {  # deb [options] URI SUITE COMPONENT...
      sub(/#.*/, "")
      if ($1 != "deb") next
      opts = ""; i = 2
      if ($2 ~ /^\[/) {
        while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } i++ }
      }
      if (i + 1 > NF || !ours($(i + 1))) next
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
      for (j = i + 2; j <= NF; j++) printf " %s", $j
      printf "\n"
      if (match(opts, /signed-by=[^] ]+/)) printf "Signed-By: %s\n", substr(opts, RSTART + 10, RLENGTH - 10)
      if (opts ~ /trusted=yes/) printf "Trusted: yes\n"
      printf "\n"
      next
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { if (types != "") flush(); next }
    /^[ \t]/ { if (field == "rest") rest = rest $0 "\n"; next }  # a continuation line (an inline key)
    {
      name = tolower($0); sub(/:.*/, "", name); value = $0; sub(/^[^:]*:/, "", value); field = ""
      if (name == "types") types = value
      else if (name == "uris") uris = value
      else if (name == "suites") suites = value
      else if (name == "components") components = value
      else if (name == "enabled") enabled = value
      else if (name == "signed-by" || name == "trusted" || name == "architectures") { rest = rest $0 "\n"; field = "rest" }
    }
    END { if (types != "") flush() }
  ' "${files[@]}"
}
if [ "${1:-}" = "--print-src-entries" ]; then  # what would be written, for a look (CS_APT_ROOT to try)
  src_list=$apt_root/sources.list.d/cabinet-sort-src.sources
  derive_src_entries
  exit 0
fi

need_update=false
src_list=$apt_root/sources.list.d/cabinet-sort-src.sources
if $web && ! grep -rqs "^Types:.*deb-src\|^deb-src" "$apt_root/sources.list" "$apt_root/sources.list.d/"; then
  entries=$(derive_src_entries)
  if [ -z "$entries" ]; then
    echo "setup: no Debian binary entries for this release in $apt_root to derive source entries from;" \
      "add deb-src entries for your mirror by hand" >&2
    exit 1
  fi
  echo "Adding Debian source entries (from the binary ones) in $src_list"
  printf '%s\n' "$entries" | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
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
