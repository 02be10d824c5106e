#pragma once

// Shared by the fast field pass's kernels; not part of its interface.

#include "demo/field_fast.h"

#include <cstdint>

// Ball i's stamp parts along field row py.
inline void StampRows(std::span<const CBall> balls, const CFieldStamps &stamps, int32_t py,
                      CFieldStamps::CRow rows[kBallCount])
{
    for (size_t i = 0; i < balls.size(); ++i)
        rows[i] = stamps.Row(i, balls[i].CenterX(), py - balls[i].CenterY());
}

// Starts of the chunks of `width` pixels that cover a run of `length` (a row,
// by default): steps of `width`, the last one pulled back to end on the run's
// end (overlapping its neighbour, which only writes the same pixels twice) so
// that nothing reads or writes past the run.
constexpr int32_t NextChunk(int32_t x, int32_t width, int32_t length = kFieldSize)
{
    return x + width > length - width && x + width < length ? length - width : x + width;
}

void RenderFieldPortable(std::span<const CBall> balls, const CFieldStamps &stamps,
                         const CPalette &palette, CColor *out);

#if defined(__x86_64__) || defined(__i386__)
#define GLOWPOND_X86 1
void RenderFieldSse2(std::span<const CBall> balls, const CFieldStamps &stamps,
                     const CPalette &palette, CColor *out);
void RenderFieldAvx2(std::span<const CBall> balls, const CFieldStamps &stamps,
                     const CPalette &palette, CColor *out);
void RenderFieldAvx512Vbmi(std::span<const CBall> balls, const CFieldStamps &stamps,
                           const CPalette &palette, CColor *out);
#endif
