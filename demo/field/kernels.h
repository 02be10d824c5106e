#pragma once

// The kernels of the fast pass and what they share, behind field.h. Each
// kernel computes a whole frame for one instruction set: from the stamps, or
// (AVX-512 VBMI) by evaluating each term directly.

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

// The steps of the row's far sums into steps[0 ... kFieldWidth - 1]: for each ball and
// level, +1 at the first column of its run and -1 just past its last, where
// those lie inside the row; a run that starts on or left of column 0 steps up
// on column 0. Adding the steps up along the row gives each column's far sum.
// In bytes the steps wrap, and the sums they add up to are still exact: each
// lies in 0 ... kBallCount * kFarLevel, which field.h checks a byte holds.
template <typename T> inline void AddFarSteps(const CStampRows &rows, T *steps)
{
    int32_t fromTheLeft = 0; // runs that start on or left of column 0
    for (const CFieldStamps::CRow &row : rows)
        for (const int16_t *radius = row.radii; *radius >= 0; ++radius) { // the last is -1
            const int32_t first = row.centerX - *radius;
            const int32_t end = row.centerX + *radius + 1;
            if (first > 0)
                ++steps[first];
            else
                ++fromTheLeft;
            if (end < kFieldWidth)
                --steps[end];
        }
    steps[0] = static_cast<T>(steps[0] + fromTheLeft);
}

// Starts of the chunks of `width` pixels that cover a run of `length` (a row,
// by default): steps of `width`, the last one pulled back to end on the run's
// end (overlapping its neighbour, which only writes the same pixels twice) so
// that nothing reads or writes past the run. Each kernel checks that its
// chunks are no wider than its rows.
constexpr int32_t NextChunk(int32_t x, int32_t width, int32_t length = kFieldWidth)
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
