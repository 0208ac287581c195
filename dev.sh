#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to the game or its tests:
#   ./dev.sh play [args]   build, then open the game window
#   ./dev.sh run  [args]   build, then `vaultspire run` headless with these args
#   ./dev.sh server [args] build, then start the score server `vaultspire-server` with these args
#   ./dev.sh test          build, then run every test (with a throw-away PostgreSQL of its own)
#   ./dev.sh sanitize      only the last part of `test`: the tests built under ASan and UBSan
#   ./dev.sh build         only install what is missing and build
#   ./dev.sh web [--serve [--host ADDRESS] [--port N] | --test]
#                          the browser build in build-web/ (then serve it, or test it in Chromium)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$root/build"

usage() {
    echo "usage: ./dev.sh play [args] | run [args] | server [args] | test | sanitize | build | web [--serve [--host ADDRESS] [--port N] | --test]" >&2
    exit 2
}

# Installs whatever of the lists given (packages.txt when none) this machine lacks. A package
# counts as there when it is installed or an installed one provides it (NodeSource's nodejs
# provides npm, which Debian's own npm package would fight).
install_packages() {
    [ $# -gt 0 ] || set -- "$root/packages.txt"
    local list pkg missing=() have
    have=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Provides}\n' 2>/dev/null |
        awk '$1 == "ii" { $1 = ""; gsub(/\([^)]*\)/, ""); gsub(/,/, " "); print }' | tr -s ' \n' '  ') "
    for list in "$@"; do
        while read -r pkg; do
            pkg="${pkg%%#*}"
            pkg="${pkg//[[:space:]]/}"
            [ -z "$pkg" ] && continue
            [[ "$pkg" == headers:* ]] && continue  # see unpack_headers
            [[ "$have" == *" $pkg "* ]] || missing+=("$pkg")
        done <"$list"
    done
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

# The headers of packages.txt's "headers:" lines. When any of their -dev packages is not installed,
# the packages of the very versions of the installed libraries are downloaded and their headers
# and pkg-config files unpacked into build/sdk/ (nothing is installed); prints the folder to give
# CMake, or nothing when the system's own headers serve.
unpack_headers() {
    local devs=() pkg
    while read -r pkg; do
        pkg="${pkg%%#*}"
        pkg="${pkg//[[:space:]]/}"
        [[ "$pkg" == headers:* ]] && devs+=("${pkg#headers:}")
    done <"$root/packages.txt"
    local sdk="$build/sdk" missing=()
    for pkg in "${devs[@]}"; do
        dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null | grep -q '^ii' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local want=() lib version
    for pkg in "${devs[@]}"; do
        # A -dev package's library has the same version: libsdl2-image-dev goes with libsdl2-image-2.0-0.
        lib="$(apt-cache show --no-all-versions "$pkg" 2>/dev/null | sed -n 's/^Depends:.*\(libsdl2[a-z-]*-2\.0-0\) (= \([^)]*\)).*/\1/p' | head -n 1)"
        version="$(dpkg-query -W -f='${Version}' "$lib" 2>/dev/null || true)"
        [ -n "$lib" ] && [ -n "$version" ] || { echo "dev.sh: cannot tell which library $pkg belongs to" >&2; exit 1; }
        want+=("$pkg=$version")
    done
    local stamp="${want[*]}"
    if [ ! -f "$sdk/.unpacked" ] || [ "$(cat "$sdk/.unpacked")" != "$stamp" ]; then
        echo "dev.sh: unpacking the headers of ${want[*]} into $sdk" >&2
        rm -rf "$sdk"
        mkdir -p "$sdk/debs"
        (cd "$sdk/debs" && apt-get download "${want[@]}" >&2) || { echo "dev.sh: cannot download ${want[*]}" >&2; exit 1; }
        local deb
        for deb in "$sdk"/debs/*.deb; do dpkg-deb -x "$deb" "$sdk"; done
        rm -rf "$sdk/debs" "$sdk/usr/share"
        local libdir link
        libdir="$(dirname "$(find "$sdk/usr/lib" -name sdl2.pc | head -n 1)")/.."
        # The shared libraries' link names point at the installed libraries; no static copies.
        find "$libdir" -maxdepth 1 -name '*.a' -delete
        for link in "$libdir"/*.so; do
            ln -sfn "/usr/lib/$(basename "$(cd "$libdir" && pwd)")/$(readlink "$link")" "$link"
        done
        # Linked against the shared libraries, the private requirements (static links only) are dropped.
        sed -i -e "s|^prefix=.*|prefix=$sdk/usr|" -e '/^Requires.private:/d' -e '/^Libs.private:/d' "$libdir"/pkgconfig/*.pc
        # The compiler looks in /usr/include/MULTIARCH by itself, not in its copy here.
        local multiarch
        multiarch="$(basename "$(cd "$libdir" && pwd)")"
        if [ -d "$sdk/usr/include/$multiarch" ]; then
            sed -i "s|^Cflags: |Cflags: -I\${includedir}/$multiarch |" "$libdir/pkgconfig/sdl2.pc"
        fi
        echo "$stamp" >"$sdk/.unpacked"
    fi
    echo "$sdk/usr"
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
# Playing builds only the programs (without the tests' packages); `build_all tests` builds everything.
build_all() {
    local targets=(--target vaultspire vaultspire-server) sdk configure=()
    if [ "${1:-}" = tests ]; then
        install_packages "$root/packages.txt" "$root/tests/packages.txt" >&2
    else
        install_packages >&2
    fi
    sdk="$(unpack_headers)"
    [ -n "$sdk" ] && configure+=(-DCMAKE_PREFIX_PATH="$sdk")
    if [ "${1:-}" = tests ]; then
        cmake -S "$root" -B "$build" -G Ninja -DVS_TESTS=ON "${configure[@]}" >&2
        targets=()
    elif [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DVS_TESTS=OFF "${configure[@]}" >&2
    fi
    CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(compile_jobs)}" cmake --build "$build" "${targets[@]}" >&2
}

# Every test: the suites (with a throw-away PostgreSQL cluster unless VS_TEST_POSTGRES names
# one), each test program again whole, in order and shuffled (nothing one test leaves behind may
# change another's result), the loaders under the fuzzer, the browser build in Chromium, then the
# unit and play tests under the sanitizers.
run_tests() {
    build_all tests
    local jobs="${CTEST_PARALLEL_LEVEL:-$(nproc)}" postgres=()
    [ -n "${VS_TEST_POSTGRES:-}" ] || postgres=("$root/.ci/with-postgres")
    "${postgres[@]}" ctest --test-dir "$build" --output-on-failure -j"$jobs"
    "${postgres[@]}" "$root/tests/whole.sh" "$build" 1 2 3
    # The loaders under libFuzzer with ASan and UBSan, a fixed 15 s each; any report fails.
    "$root/tests/fuzz/run.sh" "${VS_FUZZ_SECONDS:-15}"
    # CI's disk may be small: the fuzz tree's room goes to the trees built after it.
    if [ "${CI:-}" = true ]; then rm -rf "$root/build-fuzz"; fi
    web_test
    sanitize_tests
}

# The unit and play tests again, in a build of their own under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/): any report fails its test. Only the test
# programs and what they start are built, with line tables for debug info (enough for a report's
# stack); on CI (CI=true) the folder goes when the run ends, as it takes a gigabyte or two.
sanitize_tests() {
    install_packages "$root/packages.txt" "$root/tests/packages.txt" >&2
    local sbuild="$root/build-sanitize" sdk configure=() jobs postgres=() suite targets=(--target core_tests)
    local suites=(engine game app play server verify protocol)
    sdk="$(unpack_headers)"
    [ -n "$sdk" ] && configure+=(-DCMAKE_PREFIX_PATH="$sdk")
    for suite in "${suites[@]}"; do targets+=("${suite}_tests"); done
    if [ "${CI:-}" = true ]; then trap "rm -rf $(printf %q "$sbuild")" EXIT; fi
    cmake -S "$root" -B "$sbuild" -G Ninja -DVS_TESTS=ON -DVS_SANITIZE=ON \
        -DVS_TEST_SUITES="$(IFS=';'; echo "${suites[*]}")" "${configure[@]}" >&2
    jobs="$(compile_jobs)"
    CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}" cmake --build "$sbuild" "${targets[@]}" >&2
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    # The offscreen windows find no EGL, so SDL draws them in software: Mesa's driver, loaded for
    # them otherwise, leaks a few bytes and is unloaded before the leak check, which then cannot
    # tell whose they are (nor let a suppression name them).
    export SDL_VIDEO_EGL_DRIVER="${SDL_VIDEO_EGL_DRIVER:-/nonexistent/libEGL.so}"
    [ -n "${VS_TEST_POSTGRES:-}" ] || postgres=("$root/.ci/with-postgres")
    "${postgres[@]}" ctest --test-dir "$sbuild" -LE packaging --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"
}

# The page played in headless Chromium (the screenshots stay in build-web/web-test/).
web_test() {
    build_web
    install_packages "$root/web/test/packages.txt"
    "$root/web/test/run.sh" "$root/build-web"
}

# The page in build-web/; the libraries are built once into a cache folder shared by every clone.
build_web() {
    install_packages >&2
    install_packages "$root/web/packages.txt" >&2
    local cache="${VS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vaultspire-web}"
    export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(compile_jobs)}"
    export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emscripten's own tools need Debian's node modules
    export BINARYEN_CORES="${BINARYEN_CORES:-$CMAKE_BUILD_PARALLEL_LEVEL}"  # its optimiser's threads
    # One prefix for each way of building the libraries, so that trees of other ways keep theirs.
    local prefix="$cache/prefix-wasm-eh"
    "$root/web/build-libs.sh" "$cache" "$prefix"
    if ! grep -qsx "VS_WEB_PREFIX:PATH=$prefix" "$root/build-web/CMakeCache.txt"; then
        emcmake cmake -S "$root/web" -B "$root/build-web" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
            -DVS_WEB_PREFIX="$prefix" >&2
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
        run_tests
        ;;
    sanitize)
        [ $# -eq 0 ] || usage
        sanitize_tests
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
                web_test
                ;;
            *) usage ;;
        esac
        ;;
    *)
        usage
        ;;
esac
