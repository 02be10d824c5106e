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
        {"a centre pixel alone", {BallOnPixel(300, 300, kWeakestBall)}, 300, 300, 255},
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
        {"the strongest ball still adds 1 at 692 pixels",
         {BallOnPixel(0, 0, kStrongestBall)},
         692,
         0,
         1},
        {"the strongest ball adds nothing 693 pixels away",
         {BallOnPixel(0, 0, kStrongestBall)},
         693,
         0,
         0},
        {"all six strongest in the top-left corner leave the far corner at 0",
         std::vector<CBall>(6, BallOnPixel(0, 0, kStrongestBall)), 599, 599, 0},
        {"the same six, one pixel right of them",
         std::vector<CBall>(6, BallOnPixel(0, 0, kStrongestBall)), 1, 0, 255},
        {"far pixel whose six terms round down to 0",
         std::vector<CBall>(6, BallOnPixel(599, 0, kWeakestBall)), 0, 599, 0},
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
    } cases[] = {{127, 0}, {128, 1}, {kMaxCoord, 599}, {kMaxCoord - 129, 598}};
    for (const auto &c : cases) {
        const CBall ball(c.coord, c.coord, 0, 0, kWeakestBall);
        EXPECT_EQ(FieldValue({&ball, 1}, c.pixel, c.pixel), 255)
            << "a ball at " << c.coord << " is centred on pixel " << c.pixel;
    }
}

TEST(RenderFieldReference, ColoursEveryPixelByItsFieldValue)
{
    // A palette whose entry i is the word i, so each pixel shows its value.
    CPalette palette;
    for (int i = 0; i < kPaletteSize; ++i)
        palette[i] = CColor(static_cast<uint32_t>(i));
    const std::array<CBall, 3> balls = {BallOnPixel(17, 420, kStrongestBall),
                                        BallOnPixel(580, 3, kWeakestBall),
                                        CBall(300 * 256 + 127, 200 * 256 + 128, 0, 0, 200000)};
    std::vector<CColor> frame(size_t{kFieldWidth} * kFieldHeight, CColor(0xDEADBEEFu));
    RenderFieldReference(balls, palette, frame.data());
    for (int32_t py = 0; py < kFieldSize; ++py)
        for (int32_t px = 0; px < kFieldSize; ++px)
            ASSERT_EQ(frame[px + py * kFieldSize].Packed(),
                      static_cast<uint32_t>(FieldValue(balls, px, py)))
                << "pixel (" << px << ", " << py << ")";
    EXPECT_EQ(frame[17 + 420 * kFieldSize].Packed(), 255u);
    EXPECT_EQ(frame[300 + 201 * kFieldSize].Packed(), 255u);
}

} // namespace
