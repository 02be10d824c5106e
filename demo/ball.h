#pragma once

#include <cstdint>

// The field the balls move in, which the window shows pixel for pixel, and how
// many balls move in it: the build's, from the one place that sets them
// (GLOWPOND_FIELD_WIDTH, GLOWPOND_FIELD_HEIGHT and GLOWPOND_BALL_COUNT in
// CMakeLists.txt, where the demo's 600 x 600 and six are the defaults).
#if !defined(GLOWPOND_FIELD_WIDTH) || !defined(GLOWPOND_FIELD_HEIGHT)
#error "the build defines GLOWPOND_FIELD_WIDTH and GLOWPOND_FIELD_HEIGHT (CMakeLists.txt)"
#elif !defined(GLOWPOND_BALL_COUNT)
#error "the build defines GLOWPOND_BALL_COUNT (CMakeLists.txt)"
#endif
constexpr int32_t kFieldWidth = GLOWPOND_FIELD_WIDTH;   // pixels per row
constexpr int32_t kFieldHeight = GLOWPOND_FIELD_HEIGHT; // rows
constexpr int32_t kBallCount = GLOWPOND_BALL_COUNT;
static_assert(kFieldWidth >= 1 && kFieldHeight >= 1,
              "GLOWPOND_FIELD_WIDTH and _HEIGHT: at least one pixel");
static_assert(kBallCount >= 1, "GLOWPOND_BALL_COUNT: at least one ball");

// Ball positions and velocities are fixed point with 8 fraction bits.
constexpr int32_t kFixedShift = 8;
constexpr int32_t kFixedOne = 1 << kFixedShift; // units per pixel
// The last pixel column and row in ball units (153344 for 600 pixels): balls
// stay within 0 ... kMaxCoordX and 0 ... kMaxCoordY. A ball's squared distance
// to any pixel, in pixels, is an int32_t too (demo/field/field.h).
static_assert(kFieldWidth <= INT32_MAX / kFixedOne && kFieldHeight <= INT32_MAX / kFixedOne,
              "GLOWPOND_FIELD_WIDTH and _HEIGHT: a coordinate in ball units is an int32_t");
constexpr int32_t kMaxCoordX = (kFieldWidth - 1) * kFixedOne;
constexpr int32_t kMaxCoordY = (kFieldHeight - 1) * kFixedOne;

// Strengths, in squared pixels. The demo draws each as
// (rand() % kStrengthSteps + kFirstStrengthStep) * kStrengthStep, from
// kWeakestBall to kStrongestBall.
constexpr int32_t kStrengthStep = 30;
constexpr int32_t kStrengthSteps = 12000;
constexpr int32_t kFirstStrengthStep = 4000;
constexpr int32_t kWeakestBall = kFirstStrengthStep * kStrengthStep;
constexpr int32_t kStrongestBall = (kFirstStrengthStep + kStrengthSteps - 1) * kStrengthStep;
// What any ball may have, the demo's or a test's: 1 ... kStrengthLimit. Zero
// or less would give terms that are not positive, down to negative palette
// indices; kBallCount terms of the largest must still fit a 32-bit sum
// (demo/field/field.h).
constexpr int32_t kStrengthLimit = 1 << 24;
static_assert(kWeakestBall >= 1 && kStrongestBall <= kStrengthLimit);

constexpr bool StrengthAllowed(int32_t strength)
{
    return strength >= 1 && strength <= kStrengthLimit;
}

// Prints that `strength` is not allowed, naming `who`, and ends the process.
[[noreturn]] void RefuseStrength(const char *who, int32_t strength);

// One metaball.
class CBall {
public:
    int32_t x; // 1/256 pixel, kept within 0 ... kMaxCoordX (and y within 0 ... kMaxCoordY)
    int32_t y;
    int32_t vx; // 1/256 pixel per frame
    int32_t vy;
    int32_t strength; // field numerator, in squared pixels

    // Draws x, y, vx, vy and strength from rand(), five calls in that order.
    // Explicit, so that only code that asks for balls drawn from rand() gets
    // them: `new CBall[n]` and `CBall ball;` do; a braced list that leaves
    // elements out, such as `std::array<CBall, n> balls{}`, does not compile.
    explicit CBall();
    // A strength that is not allowed ends the process with a message (and is
    // an error when the ball is a constant).
    constexpr CBall(int32_t x_, int32_t y_, int32_t vx_, int32_t vy_, int32_t strength_)
        : x(x_), y(y_), vx(vx_), vy(vy_), strength(strength_)
    {
        if (!StrengthAllowed(strength))
            RefuseStrength("CBall", strength);
    }

    // One frame of motion; a ball that would cross an edge stops on it and turns.
    void Move();

    // The pixel the ball sits on: its position rounded to nearest, halves up.
    int32_t CenterX() const { return (x + kFixedOne / 2) / kFixedOne; }
    int32_t CenterY() const { return (y + kFixedOne / 2) / kFixedOne; }
};
