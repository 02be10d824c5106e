#pragma once

#include "demo/ball.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Every ball's clamped term, min(255, strength / d2) and 255 on its centre
// pixel, at every integer offset from its centre that a 600 x 600 field can
// hold, built once from the balls' strengths. The term depends on nothing
// else, so as long as the strengths stay those of the build, a frame needs no
// division: its field value is the saturating sum of what the stamps hold for
// each ball at that pixel. That sum equals the plain clamp of the plain sum
// because no term is negative.
//
// Each term is held in two parts that add up to it. The far part, the term
// clamped to kFarLevel, is a nibble at every offset: a frame reads half a byte
// per ball and pixel, and six far parts add up to at most 90, so their sums
// need no clamp. The near part, the rest, is a byte, and only exists within
// isqrt(strength / 16) of the centre on each axis, where terms exceed
// kFarLevel; that is a small window round each ball.
class CFieldStamps {
public:
    static constexpr int32_t kReach = kFieldSize - 1; // largest |dx| or |dy|
    static constexpr int32_t kFarLevel = 15;          // largest far part
    // Offsets dx = -599 ... 599 as nibbles take 600 bytes; the rest of a row is
    // zeros, so that whole vectors can be read from anywhere in the first 600.
    static constexpr size_t kFarRowBytes = 640;
    // Zero bytes on each side of a near row's span, for the same reason.
    static constexpr int32_t kNearPad = 128;

    // One ball's parts along one field row, dy pixels below (or above) its
    // centre, for columns px = 0 ... 599.
    struct CRow {
        // The far part at px is nibble q = px + farPhase of this row: the low
        // nibble of far[q / 2] when q is even, the high one when q is odd.
        const uint8_t *far;
        int32_t farPhase; // 0 or 1
        // The near part at px is nearRow[px - nearFirst + kNearPad] for px in
        // nearFirst ... nearLast, and 0 elsewhere. These columns may reach
        // past the field's edges; kNearPad zero bytes lie on each side of
        // them. When the row misses the ball's near window, nearFirst >
        // nearLast and nearRow is null.
        const uint8_t *nearRow;
        int32_t nearFirst;
        int32_t nearLast;

        bool HasNear() const { return nearFirst <= nearLast; }
    };

    explicit CFieldStamps(std::span<const CBall> balls);

    size_t Count() const { return strengths.size(); }
    int32_t Strength(size_t ball) const { return strengths[ball]; }
    size_t Bytes() const { return far.size() + near.size(); }

    // Ball `ball`'s parts along the row dy pixels from its centre, which is on
    // column centerX; both in 0 ... 599 (in magnitude for dy).
    CRow Row(size_t ball, int32_t centerX, int32_t dy) const;

private:
    struct CNearWindow {
        size_t offset;   // of row |dy| = 0 in `near`
        int32_t reach;   // largest |dx| or |dy| in the window
        size_t rowBytes; // 2 * reach + 1 + 2 * kNearPad
    };

    std::vector<int32_t> strengths;
    std::vector<int32_t> farReach; // beyond this |dy| a far row is all zero
    std::vector<CNearWindow> windows;
    // kFieldSize rows per ball, in ball order, then one row of zeros.
    std::vector<uint8_t> far;
    std::vector<uint8_t> near;
};
