#include "demo/field/field.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// A ball resting on pixel (px, py).
CBall BallOnPixel(int32_t px, int32_t py, int32_t strength)
{
    return CBall(px * kFixedOne, py * kFixedOne, 0, 0, strength);
}

// The largest r with r * r <= n.
constexpr int32_t FloorSqrt(int32_t n)
{
    int32_t r = 0;
    while (int64_t{r + 1} * (r + 1) <= n)
        ++r;
    return r;
}

// The farthest a ball of strength s adds anything along a row: s / d2 >= 1
// where d2 <= s.
constexpr int32_t kStrongestReach = FloorSqrt(kStrongestBall);
// The least offset d on both axes, d^2 + d^2, past a strength.
constexpr int32_t DiagonalPast(int32_t strength)
{
    return FloorSqrt(strength / 2) + 1;
}
constexpr int32_t kPastStrongest = DiagonalPast(kStrongestBall);
constexpr int32_t kPastWeakest = DiagonalPast(kWeakestBall);
static_assert(2 * kPastWeakest * kPastWeakest > kWeakestBall &&
              2 * (kPastWeakest - 1) * (kPastWeakest - 1) <= kWeakestBall);

TEST(FieldValue, Cases)
{
    struct Case {
        const char *name;
        std::vector<CBall> balls;
        int32_t px, py;
        int32_t expected;
    };
    const Case cases[] = {
        {"no balls", {}, 10, 10, 0},
        {"one ball, d2 = 1000", {BallOnPixel(100, 100, 150000)}, 100 + 30, 100 + 10, 150},
        {"a centre pixel alone",
         {BallOnPixel(kFieldWidth / 2, kFieldHeight / 2, kWeakestBall)},
         kFieldWidth / 2,
         kFieldHeight / 2,
         255},
        // Each term is truncated before it is added: 1.5 + 1.5 gives 2, not 3.
        {"terms truncated separately", {BallOnPixel(0, 0, 150), BallOnPixel(20, 0, 150)}, 10, 0, 2},
        {"a centre pixel overrides what earlier balls added",
         {BallOnPixel(10, 0, 100), BallOnPixel(0, 0, kWeakestBall)},
         0,
         0,
         255},
        {"later balls add onto a centre pixel and the sum clamps",
         {BallOnPixel(0, 0, kWeakestBall), BallOnPixel(1, 0, kStrongestBall)},
         0,
         0,
         255},
        {"a sum above 255 clamps", {BallOnPixel(0, 0, 200), BallOnPixel(2, 0, 200)}, 1, 0, 255},
        {"a ball adds nothing where d2 exceeds its strength", {BallOnPixel(0, 0, 100)}, 10, 1, 0},
        // Pure arithmetic, so offsets beyond the window show where the reach ends.
        {"the strongest ball still adds 1 at floor(sqrt(its strength)) pixels",
         {BallOnPixel(0, 0, kStrongestBall)},
         kStrongestReach,
         0,
         1},
        {"the strongest ball adds nothing one pixel further",
         {BallOnPixel(0, 0, kStrongestBall)},
         kStrongestReach + 1,
         0,
         0},
        {"every ball, the strongest, in the top-left corner: 0 where d2 passes its strength",
         std::vector<CBall>(kBallCount, BallOnPixel(0, 0, kStrongestBall)), kPastStrongest,
         kPastStrongest, 0},
        {"the same balls, one pixel right of them",
         std::vector<CBall>(kBallCount, BallOnPixel(0, 0, kStrongestBall)), 1, 0, 255},
        // Each term is just below 1: added up before truncating, any two of them
        // would give 1 or more.
        {"every ball, the weakest, just too far to add 1: the terms round down to 0",
         std::vector<CBall>(kBallCount, BallOnPixel(kPastWeakest, 0, kWeakestBall)), 0,
         kPastWeakest, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FieldValue(c.balls, c.px, c.py), c.expected)
            << c.name << ": pixel (" << c.px << ", " << c.py << ")";
    }
}

TEST(FieldValue, BallsSitOnTheirRoundedPixel)
{
    const struct {
        int32_t coord;
        int32_t pixel;
        bool alongX;
    } cases[] = {{127, 0, true},
                 {128, 1, false},
                 {kMaxCoordX, kFieldWidth - 1, true},
                 {kMaxCoordX - 129, kFieldWidth - 2, true},
                 {kMaxCoordY, kFieldHeight - 1, false},
                 {kMaxCoordY - 129, kFieldHeight - 2, false}};
    for (const auto &c : cases) {
        const CBall ball(c.alongX ? c.coord : 0, c.alongX ? 0 : c.coord, 0, 0, kWeakestBall);
        const int32_t px = c.alongX ? c.pixel : 0;
        const int32_t py = c.alongX ? 0 : c.pixel;
        EXPECT_EQ(FieldValue({&ball, 1}, px, py), 255)
            << "a ball at " << c.coord << " along " << (c.alongX ? "x" : "y")
            << " is centred on pixel " << c.pixel;
    }
}

TEST(RenderFieldReference, ColoursEveryPixelByItsFieldValue)
{
    // A palette whose entry i is the word i, so each pixel shows its value.
    CPalette palette;
    for (int i = 0; i < kPaletteSize; ++i)
        palette[i] = CColor(static_cast<uint32_t>(i));
    // Near the left edge low down, near the right edge at the top, and one
    // whose centre rounds down in x and up in y.
    constexpr int32_t kLeft = kFieldWidth / 35;
    constexpr int32_t kLow = kFieldHeight * 7 / 10;
    constexpr int32_t kMidX = kFieldWidth / 2;
    constexpr int32_t kMidY = kFieldHeight / 3;
    const std::array<CBall, 3> balls = {
        BallOnPixel(kLeft, kLow, kStrongestBall), BallOnPixel(kFieldWidth - 20, 3, kWeakestBall),
        CBall(kMidX * kFixedOne + 127, kMidY * kFixedOne + 128, 0, 0, 200000)};
    std::vector<CColor> frame(size_t{kFieldWidth} * kFieldHeight, CColor(0xDEADBEEFu));
    RenderFieldReference(balls, palette, frame.data());
    for (int32_t py = 0; py < kFieldHeight; ++py)
        for (int32_t px = 0; px < kFieldWidth; ++px)
            ASSERT_EQ(frame[px + py * kFieldWidth].Packed(),
                      static_cast<uint32_t>(FieldValue(balls, px, py)))
                << "pixel (" << px << ", " << py << ")";
    EXPECT_EQ(frame[kLeft + kLow * kFieldWidth].Packed(), 255u);
    EXPECT_EQ(frame[kMidX + (kMidY + 1) * kFieldWidth].Packed(), 255u);
}

} // namespace
