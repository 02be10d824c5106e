#!/usr/bin/env bash
# scripts/test-avx512-emulated.sh [CMAKE_ARGS...]: builds the avx512-emulated
# preset (build/avx512-emulated: the whole tree with the AVX-512 VBMI kernel
# taken through SIMDe's portable emulation, so that it runs on any x86-64 CPU,
# warnings as errors); checks that the kernel holds no AVX-512 instruction;
# and runs the whole suite there on a virtual display. In this build a field
# path test that the CPU cannot run fails instead of being skipped. Its times
# are no measure of speed: it has no benchmarks. CMAKE_ARGS go to the build's
# configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
show_help_if_asked "$@"

build=build/avx512-emulated
started=$SECONDS

[ "$(uname -m)" = x86_64 ] || fail "emulates an x86-64 kernel: runs on x86-64 only, not $(uname -m)"
install_packages test simde || fail "installing the packages"

configure_preset avx512-emulated "$@" || fail "configuring $build"
cmake --build --preset avx512-emulated || fail "building $build"

# What runs must be SIMDe's portable code, not the instructions themselves:
# the kernel's object holds the kernel and no 512-bit register.
object=$build/CMakeFiles/glowpond_core.dir/demo/field/kernel_avx512.cpp.o
nm -C "$object" | grep -q ' T RenderFieldAvx512Vbmi(' ||
    fail "$object does not define RenderFieldAvx512Vbmi"
if zmm=$(objdump -d "$object" | grep -m 3 zmm); then
    fail "the emulated kernel uses AVX-512 instructions:"$'\n'"$zmm"
fi

test_preset avx512-emulated || fail "tests (see the ctest output above)"
echo "test-avx512-emulated.sh: emulated AVX-512 build and tests passed in $((SECONDS - started)) s"
