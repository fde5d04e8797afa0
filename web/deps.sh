#!/usr/bin/env bash
# Builds the libraries the game stands on (SDL2, SDL2_image, SDL2_mixer,
# SDL2_ttf with FreeType, Box2D, zlib) for the browser with emscripten, from
# Debian's source packages of the very versions the desktop build links.
#
#   web/deps.sh DEPS_DIR
#
# The sources come from `apt-get source` through a private apt configuration
# under DEPS_DIR/apt (its own source list with the deb-src lines of this
# machine's Debian suites, its own state and cache folders): the machine's
# apt setup is never touched. The built libraries are installed into
# DEPS_DIR/prefix with a stamp per library naming its source version and
# build recipe, so a later run rebuilds only what changed.
set -euo pipefail

DEPS="$(mkdir -p "$1" && cd "$1" && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"
JOBS="${CUPID_JOBS:-$(nproc 2>/dev/null || echo 2)}"
PREFIX="$DEPS/prefix"
SRC="$DEPS/src"
mkdir -p "$PREFIX" "$SRC" "$DEPS/build"

say() { echo "web: $*" >&2; }

# The source package and version of an installed binary package, "src=version".
source_of() {
  local v s
  v="$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null)" || {
    echo "web: $1 is not installed; run scripts/setup" >&2
    exit 1
  }
  s="$(dpkg-query -W -f='${source:Package}' "$1")"
  echo "$s=$v"
}

# One library's recipe: source package, cmake options. The stamp holds both,
# so changing either rebuilds that library (and those built after it).
declare -a ORDER=(zlib sdl2 freetype sdl2-ttf sdl2-image sdl2-mixer box2d)
declare -A BINARY=(
  [zlib]=zlib1g-dev [sdl2]=libsdl2-dev [freetype]=libfreetype-dev [sdl2-ttf]=libsdl2-ttf-dev
  [sdl2-image]=libsdl2-image-dev [sdl2-mixer]=libsdl2-mixer-dev [box2d]=libbox2d-dev)
COMMON=(-DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release)
declare -A OPTIONS=(
  [zlib]="(its C files, as its Makefile lists them for the static library)"
  [sdl2]="-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF"
  [freetype]="-DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"
  [sdl2-ttf]="-DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF"
  [sdl2-image]="-DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF"
  [sdl2-mixer]="-DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON"
  [box2d]="-DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF"
)

# The private apt: the deb-src twin of every Debian suite this machine uses.
APT="$DEPS/apt"
apt_private() {
  apt-get -o Dir::Etc::sourcelist="$APT/sources.list" -o Dir::Etc::sourceparts=/nonexistent \
    -o Dir::State="$APT/state" -o Dir::Cache="$APT/cache" -o Debug::NoLocking=1 \
    -o APT::Sandbox::User="$(id -un)" "$@"
}
apt_ready=0
prepare_apt() {
  [ "$apt_ready" = 1 ] && return
  mkdir -p "$APT/state/lists/partial" "$APT/cache/archives/partial"
  python3 "$HERE/deb-src.py" >"$APT/sources.list.new"
  if ! [ -s "$APT/sources.list.new" ]; then
    echo "web: found no Debian suites in this machine's apt sources to fetch the library sources from" >&2
    exit 1
  fi
  if ! cmp -s "$APT/sources.list.new" "$APT/sources.list" || ! ls "$APT/state/lists/"*Sources* >/dev/null 2>&1; then
    mv "$APT/sources.list.new" "$APT/sources.list"
    say "fetching the source lists ($(wc -l <"$APT/sources.list") deb-src suites, private apt in $APT)"
    apt_private update -qq
  fi
  apt_ready=1
}

fetch() {  # fetch NAME SRC=VERSION -> echoes the unpacked folder
  local name="$1" spec="$2" pkg="${2%%=*}" ver="${2#*=}"
  local upstream="${ver#*:}"
  upstream="${upstream%-*}"
  local dir="$SRC/$pkg-$upstream"
  if [ ! -f "$dir/.unpacked-$ver" ]; then
    prepare_apt
    rm -rf "$dir" "$SRC/dl-$name"
    mkdir -p "$SRC/dl-$name"
    say "fetching the source of $spec"
    (cd "$SRC/dl-$name" && apt_private source --download-only -qq "$spec" >/dev/null)
    # Unpack with Debian's patches applied, as the desktop library was built.
    # apt checked the files against the signed source index; dpkg-source's own
    # signature check has no keyring here, so its output is kept for failures only.
    (cd "$SRC" && dpkg-source -x "$SRC/dl-$name/"*.dsc "$dir" >"$SRC/dl-$name.log" 2>&1) ||
      { cat "$SRC/dl-$name.log" >&2; exit 1; }
    rm -f "$SRC/dl-$name.log"
    rm -rf "$SRC/dl-$name"
    touch "$dir/.unpacked-$ver"
  fi
  echo "$dir"
}

EMVER="$(emcc --version | head -1)"
changed=0
for name in "${ORDER[@]}"; do
  spec="$(source_of "${BINARY[$name]}")"
  recipe="$spec ${COMMON[*]} ${OPTIONS[$name]} $EMVER"
  stamp="$PREFIX/.built-$name"
  if [ "$changed" = 0 ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; then
    continue
  fi
  changed=1
  dir="$(fetch "$name" "$spec")"
  build="$DEPS/build/$name"
  rm -rf "$build"
  say "building $name ($spec) for the browser"
  start=$SECONDS
  if [ "$name" = zlib ]; then
    # zlib's CMake project insists on a shared library too; the static
    # library is its C files, compiled and archived as its Makefile does.
    mkdir -p "$build" "$PREFIX/lib" "$PREFIX/include"
    for c in adler32 crc32 deflate infback inffast inflate inftrees trees zutil compress uncompr gzclose gzlib gzread gzwrite; do
      emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -I"$dir" -c "$dir/$c.c" -o "$build/$c.o" 2>>"$build.log" || { tail -40 "$build.log" >&2; exit 1; }
    done
    rm -f "$PREFIX/lib/libz.a"
    emar rcs "$PREFIX/lib/libz.a" "$build"/*.o
    cp "$dir/zlib.h" "$dir/zconf.h" "$PREFIX/include/"
    echo "$recipe" >"$stamp"
    say "built $name in $((SECONDS - start)) s"
    continue
  fi
  # shellcheck disable=SC2086
  emcmake cmake -S "$dir" -B "$build" -G Ninja "${COMMON[@]}" ${OPTIONS[$name]} \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    >"$build.log" 2>&1 || { tail -40 "$build.log" >&2; exit 1; }
  cmake --build "$build" -j "$JOBS" >>"$build.log" 2>&1 || { tail -40 "$build.log" >&2; exit 1; }
  cmake --install "$build" >>"$build.log" 2>&1 || { tail -40 "$build.log" >&2; exit 1; }
  echo "$recipe" >"$stamp"
  say "built $name in $((SECONDS - start)) s"
done

# nlohmann/json is header-only: the desktop package's headers and CMake files
# serve the browser build as they are, copied into the prefix.
if [ ! -f "$PREFIX/include/nlohmann/json.hpp" ] || ! cmp -s /usr/include/nlohmann/json.hpp "$PREFIX/include/nlohmann/json.hpp"; then
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
  rm -rf "$PREFIX/include/nlohmann" "$PREFIX/share/cmake/nlohmann_json"
  cp -r /usr/include/nlohmann "$PREFIX/include/"
  cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
fi
