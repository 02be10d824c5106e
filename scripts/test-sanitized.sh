#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole
# test suite in that build on a private virtual display. Any report, in a test
# or in a program a test starts (they inherit this environment), fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib.sh
install_packages test

# A status of its own, so that a report never passes for the status 1 of an SDL
# failure that a test expects.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=23:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=23
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0

# SDL_Quit unloads Mesa's driver while the driver's caches are still allocated.
# LeakSanitizer would then report those blocks with no owner it can name (no
# suppression can match a library that is gone). Loading the driver for the
# whole run keeps it resident, so its blocks stay reachable from its own data.
# This needs the check that libasan is loaded first switched off above.
preload=()
driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
[ -n "$driver" ] && preload=(env LD_PRELOAD="$driver")

build_and_test "${GLOWPOND_SANITIZE_BUILD:-build/sanitize}" "${preload[@]}" -- \
    -DGLOWPOND_SANITIZE=ON -DGLOWPOND_BENCH=OFF "$@"
