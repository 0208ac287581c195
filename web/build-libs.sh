#!/usr/bin/env bash
# Builds the game's libraries for the browser, once, from Debian's own sources, into a prefix in
# the cache folder given as $1 (kept outside the source tree, so every clone on this machine
# shares it). A library is built again only when the way it is built here changes.
#   web/build-libs.sh CACHE PREFIX
set -euo pipefail

cache="$1"
prefix="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$cache/src"
# The browser's own exceptions and longjmp, as the game is built with: code built with
# emscripten's older JavaScript ones cannot be linked beside it.
flags="-Os -sSUPPORT_LONGJMP=wasm"
work="$cache/build"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
mkdir -p "$prefix/.stamps" "$work"

# A library is built again only when the way it is built here changed: each keeps a stamp of it.
built() { [ -f "$prefix/.stamps/$1" ] && [ "$(cat "$prefix/.stamps/$1")" = "$2" ]; }
stamp() { echo "$2" >"$prefix/.stamps/$1"; }

# Debian's sources, fetched the first time a library needs building.
fetch_sources() {
    [ -f "$src/.fetched" ] && return 0
    rm -rf "$src"
    mkdir -p "$src"
    echo "web: fetching library sources from Debian" >&2
    "$here/fetch-sources.sh" "$src" libsdl2 box2d zlib libpng1.6 libsdl2-image freetype libsdl2-ttf libsdl2-mixer
    touch "$src/.fetched"
}

# The unpacked source folder of one Debian source package.
source_dir() {
    local d
    d="$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1)"
    [ -n "$d" ] || { echo "web: no source folder for $1" >&2; exit 1; }
    echo "$d"
}

# Configures, builds and installs one CMake project statically into the prefix; quiet unless it fails.
cmake_lib() {
    local name="$1" package="$2"
    shift 2
    local how="$package $flags $*"
    built "$name" "$how" && return 0
    fetch_sources
    local dir log="$work/$name.log" start=$SECONDS
    dir="$(source_dir "$package")"
    echo "web: building $name" >&2
    rm -rf "${work:?}/$name"
    if ! {
        emcmake cmake -S "$dir" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
            -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" "$@" &&
            cmake --build "$work/$name" -j"$jobs" && cmake --install "$work/$name"
    } >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "web: building $name failed (whole log: $log)" >&2
        exit 1
    fi
    stamp "$name" "$how"
    echo "web: $name built in $((SECONDS - start)) s" >&2
}

zlib_how="zlib configure --static $flags"
if ! built zlib "$zlib_how"; then
    fetch_sources
    zlib_dir="$(source_dir zlib)"
    echo "web: building zlib" >&2
    # Its CMake script does not work from Debian's tarball; its own configure does.
    (cd "$zlib_dir" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" && emmake make -j"$jobs" install) \
        >"$work/zlib.log" 2>&1 || { tail -n 40 "$work/zlib.log" >&2; exit 1; }
    stamp zlib "$zlib_how"
fi

cmake_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
cmake_lib box2d box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
cmake_lib libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF -DZLIB_ROOT="$prefix"
cmake_lib sdl2_image libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SHARED=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF
# Fonts read through our zlib: freetype's own copy of it would clash at link time.
cmake_lib freetype freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix"
cmake_lib sdl2_ttf libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
cmake_lib sdl2_mixer libsdl2-mixer -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON

# Header-only libraries come from the installed Debian packages; they hold no machine code.
# (Copied once: fresh copies would make every source that includes them compile again.)
headers_how="$(dpkg-query -W -f='${Package}=${Version} ' nlohmann-json3-dev libcli11-dev)"
if ! built headers "$headers_how"; then
    mkdir -p "$prefix/include"
    rm -rf "$prefix/include/nlohmann" "$prefix/include/CLI"
    cp -rp /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
    stamp headers "$headers_how"
fi

rm -rf "$src" "$work"  # the prefix is all a build needs
