#pragma once

// The AVX-512 intrinsics that the AVX-512 VBMI kernel is written in, and the
// target it is compiled for.
//
// Normally they are the compiler's own and the kernel is compiled for AVX-512
// through a target attribute. A build with GLOWPOND_EMULATE_AVX512 takes them
// from SIMDe instead, under the same names: portable code that runs on any
// x86-64 CPU and computes what the instructions would, so that the kernel's
// exactness tests run where the CPU lacks AVX-512. That build compiles the
// kernel for the baseline x86-64 target; its times are no measure of speed.

#ifdef GLOWPOND_EMULATE_AVX512

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

// SIMDe names the vector types as the compilers do, but not the mask type.
typedef simde__mmask64 __mmask64;

#define GLOWPOND_TARGET_AVX512VBMI

#else

#include <immintrin.h>

#define GLOWPOND_TARGET_AVX512VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

#endif
