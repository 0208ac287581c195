#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to the game or its tests:
#   ./dev.sh play [args]   build, then open the game window
#   ./dev.sh run  [args]   build, then `vaultspire run` headless with these args
#   ./dev.sh server [args] build, then start the score server `vaultspire-server` with these args
#   ./dev.sh test          build, then run every test
#   ./dev.sh build         only install what is missing and build
#   ./dev.sh web [--serve [--host ADDRESS] [--port N] | --test]
#                          the browser build in build-web/ (then serve it, or test it in Chromium)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build"

usage() {
    echo "usage: ./dev.sh play [args] | run [args] | server [args] | test | build | web [--serve [--host ADDRESS] [--port N] | --test]" >&2
    exit 2
}

# Installs whatever of packages.txt (or the list given) this machine lacks.
install_packages() {
    local list="${1:-$root/packages.txt}"
    local missing=()
    while read -r pkg; do
        pkg="${pkg%%#*}"
        pkg="${pkg//[[:space:]]/}"
        [ -z "$pkg" ] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done <"$list"
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "dev.sh: installing ${missing[*]}" >&2
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "dev.sh: run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Compile jobs: one per core, but no more than one per GiB of free memory (a C++ job needs about that).
compile_jobs() {
    local cores mem_kib gib
    cores="$(nproc)"
    mem_kib="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || true)"
    gib=$(( ${mem_kib:-0} / 1048576 ))
    [ "$gib" -lt 1 ] && gib=1
    echo $(( cores < gib ? cores : gib ))
}

# Build output goes to standard error: `./dev.sh run ... | jq` sees only the run's JSON.
build_all() {
    install_packages >&2
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja >&2
    fi
    CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(compile_jobs)}" cmake --build "$build" >&2
}

# The page in build-web/; the libraries are built once into a cache folder shared by every clone.
build_web() {
    install_packages >&2
    install_packages "$root/web/packages.txt" >&2
    local cache="${VS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vaultspire-web}"
    export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(compile_jobs)}"
    export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emscripten's own tools need Debian's node modules
    export BINARYEN_CORES="${BINARYEN_CORES:-$CMAKE_BUILD_PARALLEL_LEVEL}"  # its optimiser's threads
    "$root/web/build-libs.sh" "$cache"
    if [ ! -f "$root/build-web/CMakeCache.txt" ]; then
        emcmake cmake -S "$root/web" -B "$root/build-web" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
            -DVS_WEB_PREFIX="$cache/prefix" >&2
    fi
    cmake --build "$root/build-web" >&2
    local f total=0 packed=0 size gz
    for f in index.html index.js index.wasm index.data; do
        size=$(stat -c %s "$root/build-web/$f")
        gz=$(gzip -9 -c "$root/build-web/$f" | wc -c)
        total=$((total + size))
        packed=$((packed + gz))
        printf 'web: %-10s %9d bytes, %9d gzipped\n' "$f" "$size" "$gz"
    done
    printf 'web: the page  %9d bytes, %9d gzipped (%s)\n' "$total" "$packed" "$root/build-web/index.html"
}

[ $# -ge 1 ] || usage
command="$1"
shift

case "$command" in
    play)
        build_all
        exec "$build/vaultspire" play "$@"
        ;;
    run)
        build_all
        exec "$build/vaultspire" run "$@"
        ;;
    server)
        build_all >&2  # the server's own first line stays the first on standard output
        exec "$build/vaultspire-server" "$@"
        ;;
    test)
        [ $# -eq 0 ] || usage
        build_all
        exec ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
        ;;
    build)
        build_all
        ;;
    web)
        case "${1:-}" in
            "") [ $# -eq 0 ] || usage; build_web ;;
            --serve) shift; build_web; exec node "$root/web/serve.mjs" "$root/build-web" "$@" ;;
            --test)
                [ $# -eq 1 ] || usage
                build_web
                install_packages "$root/web/test/packages.txt"
                exec "$root/web/test/run.sh" "$root/build-web"
                ;;
            *) usage ;;
        esac
        ;;
    *)
        usage
        ;;
esac
