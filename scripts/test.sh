#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test on a private
# virtual display, so that no other window can cover or disturb the ones the
# tests open and read back.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=${GLOWPOND_TEST_BUILD:-build/test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOWPOND_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
# One test at a time: tests find their windows by title and read their pixels
# from the X server, which a second window could overlap.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build" --output-on-failure --timeout 300

# The same suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
scripts/test-sanitized.sh "$@"
