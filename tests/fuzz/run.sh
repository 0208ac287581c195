#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan) in build-fuzz/ and runs each for a fixed
# time from its seed corpus; any crash, sanitizer report, leak or hang fails the run.
#   tests/fuzz/run.sh            20 s a target (CI)
#   tests/fuzz/run.sh 600        ten minutes a target
#   tests/fuzz/run.sh 60 scene   one target
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-20}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings scene template sprite_sheet pattern_image input_file replay score_list ghost_track daily_board)

# Compile jobs: one per core, but no more than one per GiB of free memory.
mem_kib="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)"
gib=$(( mem_kib / 1048576 )); [ "$gib" -lt 1 ] && gib=1
cores="$(nproc)"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(( cores < gib ? cores : gib ))}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >&2
fi
CMAKE_BUILD_PARALLEL_LEVEL="$jobs" cmake --build "$build" >&2

export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=()
for t in "${targets[@]}"; do
    # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
    mkdir -p "$work/$t"
    echo "fuzz: $t for ${seconds}s" >&2
    if ! (cd "$work" && "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
            -artifact_prefix="$work/$t-" "$work/$t" "$here/corpus/$t" >"$work/$t.log" 2>&1); then
        failed+=("$t")
        tail -n 60 "$work/$t.log" >&2
        mkdir -p "$root/build-fuzz/artifacts"
        cp "$work/$t"-* "$root/build-fuzz/artifacts/" 2>/dev/null || true
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: reports from ${failed[*]} (inputs kept in build-fuzz/artifacts/)" >&2
    exit 1
fi
echo "fuzz: ${targets[*]}: no report in ${seconds}s each" >&2
