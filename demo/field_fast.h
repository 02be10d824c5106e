#pragma once

#include "demo/ball.h"
#include "demo/field_stamps.h"
#include "demo/palette.h"

#include <span>

// The ways the fast field pass can run, from the plainest to the widest. Every
// one gives the frame RenderFieldReference gives, pixel for pixel.
enum class EFieldPath {
    kPortable,   // plain C++, any CPU
    kSse2,       // 32 pixels per far read; the palette look-up stays scalar
    kAvx2,       // 64 pixels per far read; the palette look-up gathers whole colours
    kAvx512Vbmi, // 128 pixels per far read, with GFNI; byte-table permutes for the palette
};

// "portable", "sse2", "avx2" or "avx512vbmi".
const char *FieldPathName(EFieldPath path);

// The paths this CPU (and its operating system) can run, best first; the
// portable path is always there, last.
std::span<const EFieldPath> AvailableFieldPaths();
EFieldPath BestFieldPath();

// The field of the balls through the palette into a kFieldSize x kFieldSize
// row-major buffer, from the stamps built for these balls' strengths. The
// balls may have moved since the build; their strengths may not have changed.
// `path` must be one of AvailableFieldPaths().
void RenderFieldFast(EFieldPath path, std::span<const CBall> balls, const CFieldStamps &stamps,
                     const CPalette &palette, CColor *out);
// The same through BestFieldPath().
void RenderFieldFast(std::span<const CBall> balls, const CFieldStamps &stamps,
                     const CPalette &palette, CColor *out);
