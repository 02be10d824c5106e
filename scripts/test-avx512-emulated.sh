#!/usr/bin/env bash
# scripts/test-avx512-emulated.sh [CMAKE_ARGS...]: builds the avx512-emulated
# preset (build/avx512-emulated: the whole tree with the AVX-512 VBMI kernel
# taken through SIMDe's portable emulation, so that it runs on any x86-64 CPU,
# warnings as errors); checks that the kernel holds no AVX-512 instruction
# (none EVEX-encoded, whatever its registers' width, and none that names a
# 512-bit or mask register);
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
# the kernel's object holds the kernel and no AVX-512 instruction. Every
# AVX-512 instruction but the mask registers' own is EVEX-encoded, on a
# 128-, 256- or 512-bit register alike: its first byte after any segment or
# address-size prefix is 0x62, which in 64-bit mode is nothing else. The mask
# registers' instructions (kmovw ...) are VEX-encoded, and show by their
# registers, %k0 ... %k7, as every masked instruction does; %zmm, %ymm16 ...
# and %xmm16 ... exist only with AVX-512 too. Each instruction's bytes on one
# line (--insn-width), so that a long one is read whole.
object=$build/CMakeFiles/glowpond_core.dir/demo/field/kernel_avx512.cpp.o
nm -C "$object" | grep -q ' T RenderFieldAvx512Vbmi(' ||
    fail "$object does not define RenderFieldAvx512Vbmi"
disassembly=$(objdump -d --insn-width=16 "$object") || fail "disassembling $object"
instructions=$(grep -c $'^ *[0-9a-f]*:\t' <<<"$disassembly") || true
[ "$instructions" -gt 1000 ] || fail "objdump shows $instructions instructions in $object: too few to be the kernel"
avx512=$(awk -F '\t' '
    NF >= 3 {
        n = split($2, byte, " ")
        i = 1
        while (i < n && byte[i] ~ /^(26|2e|36|3e|64|65|67)$/)
            ++i
        if (byte[i] == "62" || $3 ~ /%(zmm|k[0-7]([^0-9]|$)|[xy]mm(1[6-9]|2[0-9]|3[01]))/)
            print
    }' <<<"$disassembly")
[ -z "$avx512" ] || fail "the emulated kernel uses AVX-512 instructions (EVEX-encoded, or on" \
    "AVX-512's registers), $(wc -l <<<"$avx512") of them, such as:"$'\n'"$(head -n 5 <<<"$avx512")"

test_preset avx512-emulated || fail "tests (see the ctest output above)"
echo "test-avx512-emulated.sh: emulated AVX-512 build and tests passed in $((SECONDS - started)) s"
