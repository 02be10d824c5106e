#!/usr/bin/env bash
# scripts/test.sh [CMAKE_ARGS...]: installs what the tests need, builds
# everything with warnings as errors and runs every test on a private virtual
# display, so that no other window can cover or disturb the ones the tests open
# and read back; then the same again with the sanitizers (test-sanitized.sh).
# CMAKE_ARGS go to both builds' configuration.
# GLOWPOND_BUILD names the plain build's directory (default build/test). The
# sanitized build is always in test-sanitized.sh's own default directory,
# build/sanitize, whatever GLOWPOND_BUILD says: a sanitized configuration in
# the plain build's directory would replace the plain one.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

install_packages test
export GLOWPOND_PACKAGES_READY=1
build_and_test "${GLOWPOND_BUILD:-build/test}" -- "$@"

# The same suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
env -u GLOWPOND_BUILD scripts/test-sanitized.sh "$@"
