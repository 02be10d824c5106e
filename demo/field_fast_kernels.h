#pragma once

// Shared by the fast field pass's kernels; not part of its interface.

#include "demo/field_fast.h"

#include <cstdint>

// Ball i's terms along field row py: rows[i][px] for px in 0 ... 599.
inline void StampRows(std::span<const CBall> balls, const CFieldStamps &stamps, int32_t py,
                      const uint8_t *rows[kBallCount])
{
    for (size_t i = 0; i < balls.size(); ++i)
        rows[i] = stamps.Row(i, balls[i].CenterX(), py - balls[i].CenterY());
}

// Starts of the chunks of `width` pixels that cover a row: steps of `width`,
// the last one pulled back to end on the row's end (overlapping its neighbour,
// which only writes the same pixels twice) so that nothing reads or writes
// past a row.
constexpr int32_t NextChunk(int32_t x, int32_t width)
{
    return x + width > kFieldSize - width && x + width < kFieldSize ? kFieldSize - width
                                                                    : x + width;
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
