#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test on a private
# virtual display, so that no other window can cover or disturb the ones the
# tests open and read back; then the same again with the sanitizers.
#   scripts/test.sh [CMAKE_ARGS...]
#   GLOWPOND_TEST_BUILD=... picks the build directory (default: build/test).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib.sh
install_packages test
export GLOWPOND_PACKAGES_READY=1
build_and_test "${GLOWPOND_TEST_BUILD:-build/test}" -- "$@"

# The same suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
scripts/test-sanitized.sh "$@"
