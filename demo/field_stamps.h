#pragma once

#include "demo/ball.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

// Every ball's clamped term, min(255, strength / d2) and 255 on its centre
// pixel, at every integer offset from its centre that a 600 x 600 field can
// hold, built once from the balls' strengths. The term depends on nothing
// else, so as long as the strengths stay those of the build, a frame needs no
// division: its field value is the saturating byte sum of one row read from
// each image. That sum equals the plain clamp of the plain sum because no term
// is negative.
class CFieldStamps {
public:
    static constexpr int32_t kReach = kFieldSize - 1;             // largest |dx| or |dy|
    static constexpr size_t kRowBytes = 2 * kReach + 1;           // dx = -599 ... 599
    static constexpr size_t kImageBytes = kRowBytes * kFieldSize; // |dy| = 0 ... 599

    explicit CFieldStamps(std::span<const CBall> balls);

    size_t Count() const { return strengths.size(); }
    int32_t Strength(size_t ball) const { return strengths[ball]; }
    size_t Bytes() const { return images.size(); }

    // The terms of ball `ball`, centred on column centerX, along the row dy
    // pixels below (or above) its centre: entry px, for px in 0 ... 599, is the
    // term at that column.
    const uint8_t *Row(size_t ball, int32_t centerX, int32_t dy) const
    {
        return images.data() + ball * kImageBytes + static_cast<size_t>(std::abs(dy)) * kRowBytes +
               static_cast<size_t>(kReach - centerX);
    }

private:
    std::vector<int32_t> strengths;
    std::vector<uint8_t> images; // one kImageBytes image per ball, in ball order
};
