#pragma once

#include "demo/ball.h"
#include "demo/palette.h"

#include <cstdint>
#include <span>

constexpr int32_t kFieldSize = 600; // pixels per side: the window, and the field the balls move in
// The fast kernels hold columns in even and odd halves, and the AVX-512 one
// makes rows two at a time.
static_assert(kFieldSize % 2 == 0);
constexpr int32_t kBallCount = 6;
// FieldValue adds up to six terms of at most their strength before it clamps.
static_assert(int64_t{kBallCount} * kStrengthLimit <= INT32_MAX);
// The last pixel column or row in ball units (153344): balls stay within 0 ... kMaxCoord.
constexpr int32_t kMaxCoord = (kFieldSize - 1) * kFixedOne;
constexpr int32_t kMaxFieldValue = 255; // selects the last palette entry
static_assert(kMaxFieldValue == kPaletteSize - 1);
// The vector kernels clamp by adding bytes with saturation.
static_assert(kMaxFieldValue == UINT8_MAX);

// The clamped field of the balls at pixel (px, py): the sum of each ball's
// strength / d2, every term truncated on its own, 255 on a ball's centre pixel.
int32_t FieldValue(std::span<const CBall> balls, int32_t px, int32_t py);

// The plain evaluation of a whole frame: FieldValue at every pixel, through the
// palette, into a kFieldSize x kFieldSize row-major buffer.
void RenderFieldReference(std::span<const CBall> balls, const CPalette &palette, CColor *out);
