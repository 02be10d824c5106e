#pragma once

#include <cstdint>

// Ball positions and velocities are fixed point with 8 fraction bits.
constexpr int32_t kFixedShift = 8;
constexpr int32_t kFixedOne = 1 << kFixedShift; // units per pixel

// One metaball.
class CBall {
public:
    int32_t x; // 1/256 pixel, kept within 0 ... kMaxCoord (demo/field.h)
    int32_t y;
    int32_t vx; // 1/256 pixel per frame
    int32_t vy;
    int32_t strength; // field numerator, in squared pixels

    // Draws x, y, vx, vy and strength from rand(), five calls in that order.
    CBall();
    constexpr CBall(int32_t x_, int32_t y_, int32_t vx_, int32_t vy_, int32_t strength_)
        : x(x_), y(y_), vx(vx_), vy(vy_), strength(strength_)
    {
    }

    // One frame of motion; a ball that would cross an edge stops on it and turns.
    void Move();

    // The pixel the ball sits on: its position rounded to nearest, halves up.
    int32_t CenterX() const { return (x + kFixedOne / 2) / kFixedOne; }
    int32_t CenterY() const { return (y + kFixedOne / 2) / kFixedOne; }
};
