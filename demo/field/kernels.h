#pragma once

// The kernels of the fast pass and what they share, behind field.h. Each
// kernel computes a whole frame from the stamps, for one instruction set.

#include "demo/field/field.h"

#include <algorithm>
#include <array>
#include <cstdint>

// Which architecture's kernels this build carries, as the compiler targets it.
#if defined(__x86_64__)
#define GLOWPOND_KERNELS_X86_64 1
#elif defined(__aarch64__)
#define GLOWPOND_KERNELS_AARCH64 1
#elif defined(__wasm_simd128__)
#define GLOWPOND_KERNELS_WASM_SIMD128 1
#endif

using CStampRows = std::array<CFieldStamps::CRow, kBallCount>;

// Every ball's stamp parts along field row py.
inline CStampRows StampRows(CBalls balls, const CFieldStamps &stamps, int32_t py)
{
    CStampRows rows;
    for (size_t i = 0; i < kBallCount; ++i)
        rows[i] = stamps.Row(i, balls[i].CenterX(), py - balls[i].CenterY());
    return rows;
}

// Starts of the chunks of `width` pixels that cover a run of `length` (a row,
// by default): steps of `width`, the last one pulled back to end on the run's
// end (overlapping its neighbour, which only writes the same pixels twice) so
// that nothing reads or writes past the run.
constexpr int32_t NextChunk(int32_t x, int32_t width, int32_t length = kFieldSize)
{
    return x + width > length - width && x + width < length ? length - width : x + width;
}

// The palette as one 256-byte table per channel, in memory order b, g, r, a,
// for kernels that look colours up a byte at a time. Each is followed by
// zeros, so that a kernel may read a window of entries that starts anywhere
// up to the last one.
struct CPalettePlanes {
    static constexpr int kPad = 64;
    alignas(64) uint8_t channel[4][kPaletteSize + kPad];
};

inline CPalettePlanes SplitPalette(const CPalette &palette)
{
    CPalettePlanes planes{};
    for (int i = 0; i < kPaletteSize; ++i) {
        planes.channel[0][i] = palette[i].b;
        planes.channel[1][i] = palette[i].g;
        planes.channel[2][i] = palette[i].r;
        planes.channel[3][i] = palette[i].a;
    }
    return planes;
}

// Whether every entry has the same alpha (the demo's palette is opaque), so
// that a kernel can fill that channel instead of looking it up.
inline bool HasOneAlpha(const CPalette &palette)
{
    return std::all_of(palette.begin(), palette.end(),
                       [&](const CColor &colour) { return colour.a == palette[0].a; });
}

// Every kernel has this type (paths.cpp's table of paths holds them).
using CFieldKernel = void(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                          CColor *out);

void RenderFieldPortable(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                         CColor *out);

#ifdef GLOWPOND_KERNELS_X86_64
void RenderFieldSse2(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                     CColor *out);
void RenderFieldAvx2(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                     CColor *out);
void RenderFieldAvx512Vbmi(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                           CColor *out);
#endif

#ifdef GLOWPOND_KERNELS_AARCH64
void RenderFieldNeon(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                     CColor *out);
#endif

#ifdef GLOWPOND_KERNELS_WASM_SIMD128
void RenderFieldWasmSimd128(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                            CColor *out);
#endif
