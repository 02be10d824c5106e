#pragma once

#include "demo/ball.h"
#include "demo/field.h"
#include "demo/field_stamps.h"
#include "demo/palette.h"

#include <cstdint>
#include <span>

// The ways the fast field pass can run. Every one gives the frame
// RenderFieldReference gives, pixel for pixel. One table in field_fast.cpp
// holds each path's name, CPU check and kernel; what follows derives from it.
enum class EFieldPath : uint8_t {
    kPortable,   // plain C++, any CPU
    kSse2,       // x86-64: 32 pixels per far read; the palette look-up stays scalar
    kAvx2,       // x86-64: 64 pixels per far read; the palette in 16-entry windows by byte shuffles
    kAvx512Vbmi, // x86-64: 128 pixels per far read, with GFNI; byte-table permutes for the palette
    kNeon,       // aarch64: 32 pixels per far read; byte-table look-ups for the palette
};

// "portable", "sse2", "avx2", "avx512vbmi" or "neon".
const char *FieldPathName(EFieldPath path);

// Every path, best first, whether or not this build carries it.
std::span<const EFieldPath> FieldPaths();
// The paths this build carries, best first, whether or not this CPU can run them.
std::span<const EFieldPath> BuiltFieldPaths();
// The paths this build carries and this CPU (and its operating system) can
// run, best first; the portable path is always there, last.
std::span<const EFieldPath> AvailableFieldPaths();
EFieldPath BestFieldPath();

// The field of the balls through the palette into a kFieldSize x kFieldSize
// row-major buffer, from stamps built for balls of these strengths (the balls
// may have moved since). Stamps built for other strengths, or a path this CPU
// cannot run (or this build does not carry), end the process with a message
// on standard error: each would be a fault in the caller, and none can give a
// right picture.
void RenderFieldFast(EFieldPath path, std::span<const CBall, kBallCount> balls,
                     const CFieldStamps &stamps, const CPalette &palette, CColor *out);
