// The SSE2 and AVX2 kernels of the fast field pass. AVX2 is compiled for its
// own instruction set through a target attribute, so one binary carries both;
// the dispatcher calls it only after the CPU has reported its features.

#include "demo/field_kernels.h"

#ifdef GLOWPOND_KERNELS_X86_64

#include "demo/field_row_values.h"

#define GLOWPOND_TARGET_AVX2 __attribute__((target("avx2")))

// SSE2 and AVX2: the row values a vector at a time, then the palette a colour
// at a time. AVX2's gathers would look up eight colours in one instruction,
// but on the CPUs measured here they were slower than plain loads and stores.
template <int32_t kBytes>
[[gnu::always_inline]] inline void RenderWide(CBalls balls, const CFieldStamps &stamps,
                                              const CPalette &palette, CColor *out)
{
    alignas(kBytes) uint8_t values[kRowValueBytes<kBytes>];
    for (int32_t py = 0; py < kFieldSize; ++py) {
        RowValues<kBytes>(StampRows(balls, stamps, py), values);
        CColor *line = out + py * kFieldSize;
        for (int32_t px = 0; px < kFieldSize; ++px)
            line[px] = palette[values[px]];
    }
}

// SSE2 is part of every x86-64 CPU: this kernel needs no target of its own.
void RenderFieldSse2(CBalls balls, const CFieldStamps &stamps, const CPalette &palette, CColor *out)
{
    RenderWide<16>(balls, stamps, palette, out);
}

GLOWPOND_TARGET_AVX2 void RenderFieldAvx2(CBalls balls, const CFieldStamps &stamps,
                                          const CPalette &palette, CColor *out)
{
    RenderWide<32>(balls, stamps, palette, out);
}

#endif // GLOWPOND_KERNELS_X86_64
