#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to the game or its tests:
#   ./dev.sh play [args]   build, then open the game window
#   ./dev.sh run  [args]   build, then `vaultspire run` headless with these args
#   ./dev.sh server [args] build, then start the score server `vaultspire-server` with these args
#   ./dev.sh test          build, then run every test
#   ./dev.sh build         only install what is missing and build
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build"

usage() {
    echo "usage: ./dev.sh play [args] | run [args] | server [args] | test | build" >&2
    exit 2
}

# Installs whatever of packages.txt this machine lacks.
install_packages() {
    local missing=()
    while read -r pkg; do
        pkg="${pkg%%#*}"
        pkg="${pkg//[[:space:]]/}"
        [ -z "$pkg" ] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done <"$root/packages.txt"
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
    *)
        usage
        ;;
esac
