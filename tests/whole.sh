#!/usr/bin/env bash
# Runs every test program of a build whole, as one process: once in its own order, then shuffled
# with each seed. ctest gives each test a process of its own, so a test that passes only alone
# (something left over by an earlier test in the same process) shows only here.
#   tests/whole.sh BUILD_DIR [SEED...]        (seeds default to 1 2 3)
# The logs go to BUILD_DIR/whole/; a failing run prints its failed tests and the seed that found
# them (`BUILD_DIR/NAME_tests --gtest_shuffle --gtest_random_seed=SEED` runs it again).
set -uo pipefail

[ $# -ge 1 ] || { echo "usage: tests/whole.sh BUILD_DIR [SEED...]" >&2; exit 2; }
build="$1"
shift
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
# As ctest runs them: no display and no sound device needed.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

logs="$build/whole"
mkdir -p "$logs"
programs=("$build"/*_tests)
[ -x "${programs[0]}" ] || { echo "whole.sh: no test programs in $build" >&2; exit 2; }

failed=0
for program in "${programs[@]}"; do
    name="$(basename "$program")"
    for order in in-order "${seeds[@]}"; do
        args=()
        [ "$order" = in-order ] || args=(--gtest_shuffle "--gtest_random_seed=$order")
        log="$logs/$name.$order.log"
        if "$program" "${args[@]}" >"$log" 2>&1; then
            echo "whole.sh: $name ($order): passed"
        else
            failed=1
            echo "whole.sh: $name ($order): FAILED, log in $log" >&2
            grep '^\[  FAILED  \] [A-Za-z]' "$log" | sort -u >&2 || tail -n 20 "$log" >&2
        fi
    done
done
exit "$failed"
