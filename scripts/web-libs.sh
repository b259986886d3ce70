#!/usr/bin/env bash
# Compiles the C libraries the game links (FreeType, HarfBuzz, FriBiDi, SQLite) for the browser from
# Debian's own source packages, once: each goes into a cache folder outside the clone named after its
# Debian version and the Emscripten version, so a rerun (or a fresh clone) reuses it.
#
#   scripts/web-libs.sh OUT.cmake
#
# writes OUT.cmake with one CS_WEB_<LIB>_DIR variable per library (a prefix with include/ and lib/).
# The cache lives in $CS_WEB_LIBS_CACHE, else $XDG_CACHE_HOME/cabinet-sort/web-libs, else
# ~/.cache/cabinet-sort/web-libs. Needs deb-src entries (scripts/setup.sh --web adds them).
set -euo pipefail

out=${1:?usage: web-libs.sh OUT.cmake}
cache=${CS_WEB_LIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cabinet-sort/web-libs}
export NODE_PATH=/usr/share/nodejs
em_version=$(emcc -dumpversion 2>/dev/null || echo unknown)
jobs=$(nproc)
mkdir -p "$cache"

# The version `apt-get source` would fetch, from the local package lists (no download).
source_version() {
  local dsc
  dsc=$(apt-get source --print-uris -qq "$1" 2>/dev/null | grep -o "'[^']*\.dsc'" | head -1 | tr -d "'")
  [ -n "$dsc" ] || { echo "web-libs: no Debian source for $1 (is a deb-src list set up? run scripts/setup.sh --web)" >&2; exit 1; }
  dsc=${dsc##*/}
  dsc=${dsc%.dsc}
  dsc=${dsc//%2b/+}
  dsc=${dsc//%7e/~}
  echo "${dsc#*_}"
}

# fetch PKG WORKDIR: unpacks the source package into WORKDIR and prints the source folder.
fetch() {
  local pkg=$1 work=$2
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source -qq "$pkg" >apt-source.log 2>&1) || {
    cat "$work/apt-source.log" >&2
    echo "web-libs: apt-get source $pkg failed" >&2
    exit 1
  }
  find "$work" -mindepth 1 -maxdepth 1 -type d | head -1
}

build_freetype() {
  local src=$1 prefix=$2
  emcmake cmake -S "$src" -B "$src/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON >/dev/null
  cmake --build "$src/build-web" -j "$jobs" >/dev/null
  cmake --install "$src/build-web" >/dev/null
}

build_harfbuzz() {
  local src=$1 prefix=$2
  mkdir -p "$prefix/include/harfbuzz" "$prefix/lib"
  # The one-file build; FreeType glue (hb-ft) on, no threads in the browser.
  em++ -O2 -std=c++11 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -DHB_NO_MT \
    -DHAVE_FT_GET_VAR_BLEND_COORDINATES=1 -DHAVE_FT_SET_VAR_BLEND_COORDINATES=1 -DHAVE_FT_DONE_MM_VAR=1 \
    -DHAVE_FT_GET_TRANSFORM=1 \
    -I"$CS_WEB_FREETYPE_DIR/include/freetype2" -c "$src/src/harfbuzz.cc" -o "$src/harfbuzz.o"
  emar rcs "$prefix/lib/libharfbuzz.a" "$src/harfbuzz.o"
  cp "$src"/src/hb.h "$src"/src/hb-*.h "$prefix/include/harfbuzz/"
}

build_fribidi() {
  local src=$1 prefix=$2 version
  version=$(sed -n "s/^ *version *: *'\([0-9.]*\)'.*/\1/p" "$src/meson.build" | head -1)
  mkdir -p "$prefix/include/fribidi" "$prefix/lib"
  sed -e "s|@configure_input@|generated for the browser build|" -e "s|@PACKAGE@|fribidi|" \
    -e "s|@PACKAGE_NAME@|GNU FriBidi|" -e "s|@PACKAGE_BUGREPORT@||" -e "s|@FRIBIDI_VERSION@|$version|" \
    -e "s|@FRIBIDI_MAJOR_VERSION@|${version%%.*}|" -e "s|@FRIBIDI_MINOR_VERSION@|$(echo "$version" | cut -d. -f2)|" \
    -e "s|@FRIBIDI_MICRO_VERSION@|$(echo "$version" | cut -d. -f3)|" -e "s|@FRIBIDI_INTERFACE_VERSION@|4|" \
    -e "s|@SIZEOF_INT@|4|" -e "s|@FRIBIDI_MSVC_BUILD_PLACEHOLDER@|#undef FRIBIDI_BUILT_WITH_MSVC|" \
    "$src/lib/fribidi-config.h.in" >"$src/lib/fribidi-config.h"
  local objs=()
  for c in "$src"/lib/fribidi*.c; do
    emcc -O2 -DFRIBIDI_LIB_STATIC -DHAVE_STRINGIZE=1 -DHAVE_STDLIB_H=1 -DHAVE_STRING_H=1 -DHAVE_MEMSET=1 \
      -DHAVE_MEMMOVE=1 -DHAVE_STRDUP=1 -DSTDC_HEADERS=1 -I"$src/lib" -c "$c" -o "${c%.c}.o"
    objs+=("${c%.c}.o")
  done
  emar rcs "$prefix/lib/libfribidi.a" "${objs[@]}"
  cp "$src"/lib/fribidi*.h "$prefix/include/fribidi/"
}

build_sqlite() {
  local src=$1 prefix=$2
  # The amalgamation is generated on the host (tclsh), then compiled for the browser.
  mkdir -p "$src/host" "$prefix/include" "$prefix/lib"
  (cd "$src/host" && ../configure --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$src/host/sqlite3.c" -o "$src/host/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$src/host/sqlite3.o"
  cp "$src/host/sqlite3.h" "$src/host/sqlite3ext.h" "$prefix/include/"
}

# FreeType first: HarfBuzz's FreeType glue compiles against it.
: >"$out.tmp"
for lib in freetype harfbuzz fribidi sqlite3; do
  version=$(source_version "$lib")
  prefix="$cache/$lib-$version-em$em_version"
  if [ ! -f "$prefix/.built" ]; then
    echo "web-libs: building $lib $version for the browser (once; kept in $cache)"
    work="$cache/src-$lib"
    src=$(fetch "$lib" "$work")
    rm -rf "$prefix"
    case $lib in
      freetype) build_freetype "$src" "$prefix" ;;
      harfbuzz) build_harfbuzz "$src" "$prefix" ;;
      fribidi) build_fribidi "$src" "$prefix" ;;
      sqlite3) build_sqlite "$src" "$prefix" ;;
    esac
    touch "$prefix/.built"
    rm -rf "$work"
  fi
  name=$(echo "${lib%3}" | tr '[:lower:]' '[:upper:]')
  export "CS_WEB_${name}_DIR=$prefix"
  echo "set(CS_WEB_${name}_DIR \"$prefix\")" >>"$out.tmp"
done
mv "$out.tmp" "$out"
