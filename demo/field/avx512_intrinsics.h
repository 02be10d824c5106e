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

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>

// SIMDe names the vector types as the compilers do, but not the mask types.
typedef simde__mmask64 __mmask64;
typedef simde__mmask16 __mmask16;

// Three instructions that SIMDe lacks, lane by lane, and a flag it does not alias.
#ifndef _MM_FROUND_NO_EXC
#define _MM_FROUND_NO_EXC SIMDE_MM_FROUND_NO_EXC
#endif

// vrcp14ps promises only a relative error below 2^-14. Emulated as the
// quotient with its significand cut to 14 bits after the point: always
// within that promise and, being the worst it allows on one side, a harder
// test for the arithmetic that relies on it than the instruction itself.
inline __m512 _mm512_maskz_rcp14_ps(__mmask16 keep, __m512 x)
{
    float lanes[16];
    std::memcpy(lanes, &x, sizeof lanes);
    for (int i = 0; i < 16; ++i) {
        float &lane = lanes[i];
        uint32_t bits;
        const float quotient = 1.0f / lane;
        std::memcpy(&bits, &quotient, sizeof bits);
        if (std::isfinite(quotient))
            bits &= ~uint32_t{(1u << (23 - 14)) - 1};
        std::memcpy(&lane, &bits, sizeof lane);
        if ((keep >> i & 1) == 0)
            lane = 0.0f;
    }
    std::memcpy(&x, lanes, sizeof lanes);
    return x;
}

// vpmovdb: the low byte of each 32-bit lane.
inline __m128i _mm512_maskz_cvtepi32_epi8(__mmask16 keep, __m512i x)
{
    uint32_t lanes[16];
    uint8_t bytes[16];
    std::memcpy(lanes, &x, sizeof lanes);
    for (int i = 0; i < 16; ++i)
        bytes[i] = (keep >> i & 1) != 0 ? static_cast<uint8_t>(lanes[i]) : 0;
    __m128i packed;
    std::memcpy(&packed, bytes, sizeof bytes);
    return packed;
}

// vfmadd with a rounding of its own: a * b + c, rounded once as `rounding`
// says, by the C library's correctly rounded fmaf in that rounding mode. The
// file is compiled with -frounding-math, so no arithmetic moves across the
// change of mode.
inline __m512 _mm512_fmadd_round_ps(__m512 a, __m512 b, __m512 c, int rounding)
{
    int mode = FE_TONEAREST;
    switch (rounding & 3) {
    case _MM_FROUND_TO_NEG_INF:
        mode = FE_DOWNWARD;
        break;
    case _MM_FROUND_TO_POS_INF:
        mode = FE_UPWARD;
        break;
    case _MM_FROUND_TO_ZERO:
        mode = FE_TOWARDZERO;
        break;
    }
    float la[16], lb[16], lc[16];
    std::memcpy(la, &a, sizeof la);
    std::memcpy(lb, &b, sizeof lb);
    std::memcpy(lc, &c, sizeof lc);
    const int saved = std::fegetround();
    std::fesetround(mode);
    for (int i = 0; i < 16; ++i)
        la[i] = std::fma(la[i], lb[i], lc[i]);
    std::fesetround(saved);
    std::memcpy(&a, la, sizeof la);
    return a;
}

#define GLOWPOND_TARGET_AVX512VBMI

#else

#include <immintrin.h>

#define GLOWPOND_TARGET_AVX512VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

#endif
