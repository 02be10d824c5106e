#!/usr/bin/env bash
# scripts/test-constants.sh [CMAKE_ARGS...]: builds the constants preset
# (build/constants: the whole tree with eight balls in an 800 x 600 field
# instead of the demo's six in its square, tests and benchmarks included,
# warnings as errors) and runs its unit and field tests (ctest's labels unit
# and field: every path this CPU runs, exact against the reference). The
# engine, its kernels and its tests take the ball count and the field's size
# from the build (CMakeLists.txt): this is what fails when one of them stops
# following them. CMAKE_ARGS go to the build's configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

build=build/constants
started=$SECONDS

install_packages test || fail "installing the packages"
configure_preset constants "$@" || fail "configuring $build"
cmake --build --preset constants || fail "building $build"
# The constants test preset runs the tests labelled unit and field alone.
test_preset constants || fail "the unit and field tests (see the ctest output above)"
echo "test-constants.sh: a field of $(cat "$build/field-size.txt") pixels built, and passed the" \
    "unit and field tests in $((SECONDS - started)) s"
