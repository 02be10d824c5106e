#!/usr/bin/env bash
# scripts/test-sanitized.sh [CMAKE_ARGS...]: builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite in that build on a
# private virtual display. Any report, in a test or in a program a test starts
# (they inherit this environment), fails its test. CMAKE_ARGS go to the
# build's configuration.
# GLOWPOND_BUILD names the build directory (default build/sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

install_packages test

# A status of its own, so that a report never passes for the status 1 of an SDL
# failure that a test expects.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=23:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=23
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0

# SDL_Quit unloads Mesa's libraries (its software driver for GLX, its EGL for
# the offscreen driver) while their caches are still allocated. LeakSanitizer
# would then report those blocks with no owner it can name (no suppression can
# match a library that is gone). Loading them for the whole run keeps them
# resident, so their blocks stay reachable from their own data. This needs the
# check that libasan is loaded first switched off above. The libraries are those
# of the machine's own architecture: another one's may be installed beside them.
libs=/usr/lib/$(g++ -print-multiarch)
preload=()
for library in "$libs/dri/swrast_dri.so" "$libs/libEGL_mesa.so.0"; do
    if [ -e "$library" ]; then
        preload+=("$library")
    fi
done
[ ${#preload[@]} -eq 0 ] || preload=(env LD_PRELOAD="$(IFS=:; echo "${preload[*]}")")

build_and_test "${GLOWPOND_BUILD:-build/sanitize}" "${preload[@]}" -- \
    -DGLOWPOND_SANITIZE=ON -DGLOWPOND_BENCH=OFF "$@"
