#!/usr/bin/env bash
# scripts/test.sh [CMAKE_ARGS...]: installs what the tests need, then builds
# the test preset (everything, warnings as errors) and runs every test on a
# private virtual display, so that no other window can cover or disturb the
# ones the tests open and read back; then the same with the sanitize preset
# (AddressSanitizer and UndefinedBehaviorSanitizer: any report, in a test or in
# a program a test starts, fails its test). CMAKE_ARGS go to both builds'
# configuration. The builds are build/test and build/sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

install_packages test
build_and_test test "$@"
build_and_test sanitize "$@"
