#include "demo/ball.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Whether a T can be copy-initialised from empty braces, as the elements that
// a braced list leaves out are.
template <typename T>
constexpr auto FromEmptyBraces(int) -> decltype(std::declval<void (&)(T)>()({}), true)
{
    return true;
}
template <typename T> constexpr bool FromEmptyBraces(...)
{
    return false;
}

// The random constructor is explicit: a braced list of balls that leaves some
// out does not compile, rather than fill them from rand() unasked. The demo's
// own allocation, new CBall[n], still draws them.
static_assert(!FromEmptyBraces<CBall>(0), "CBall() is explicit");
static_assert(std::is_default_constructible_v<CBall>, "CBall() draws a ball from rand()");

TEST(BallMove, StepsAndBouncesOffEachEdge)
{
    struct Case {
        const char *name;
        CBall before;
        CBall after;
    };
    const Case cases[] = {
        {"free flight", {1000, 2000, 30, -40, 1}, {1030, 1960, 30, -40, 1}},
        {"right edge: 42 short", {kMaxCoordX - 42, 500, 102, 0, 1}, {kMaxCoordX, 500, -102, 0, 1}},
        {"left edge", {50, 500, -102, 0, 1}, {0, 500, 102, 0, 1}},
        {"bottom edge", {500, kMaxCoordY - 1, 0, 384, 1}, {500, kMaxCoordY, 0, -384, 1}},
        {"top edge", {500, 10, 0, -384, 1}, {500, 0, 0, 384, 1}},
        {"landing exactly on the edge does not turn",
         {kMaxCoordX - 102, 0, 102, 0, 1},
         {kMaxCoordX, 0, 102, 0, 1}},
        {"corner: both axes turn", {10, kMaxCoordY - 5, -20, 20, 1}, {0, kMaxCoordY, 20, -20, 1}},
        {"far corner: both axes turn",
         {kMaxCoordX - 5, kMaxCoordY - 5, 20, 20, 1},
         {kMaxCoordX, kMaxCoordY, -20, -20, 1}},
        {"at rest on an edge", {0, kMaxCoordY, 0, 0, 1}, {0, kMaxCoordY, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CBall ball = c.before;
        ball.Move();
        EXPECT_EQ(ball.x, c.after.x);
        EXPECT_EQ(ball.y, c.after.y);
        EXPECT_EQ(ball.vx, c.after.vx);
        EXPECT_EQ(ball.vy, c.after.vy);
        EXPECT_EQ(ball.strength, c.after.strength);
    }
}

TEST(BallMove, LeavesAnEdgeOnTheNextFrame)
{
    CBall ball(kMaxCoordX - 42, 0, 102, 0, 1);
    ball.Move();
    ball.Move();
    EXPECT_EQ(ball.x, kMaxCoordX - 102);
    EXPECT_EQ(ball.vx, -102);
}

TEST(BallCenter, RoundsToTheNearestPixelHalvesUp)
{
    const struct {
        int32_t coord;
        int32_t pixel;
    } cases[] = {{0, 0}, {127, 0}, {128, 1}, {383, 1}, {384, 2}};
    for (const auto &c : cases) {
        const CBall ball(c.coord, c.coord, 0, 0, 1);
        EXPECT_EQ(ball.CenterX(), c.pixel) << "x = " << c.coord;
        EXPECT_EQ(ball.CenterY(), c.pixel) << "y = " << c.coord;
    }
    // The last column and row, never one past them.
    const CBall corner(kMaxCoordX, kMaxCoordY, 0, 0, 1);
    EXPECT_EQ(corner.CenterX(), kFieldWidth - 1) << "x = " << kMaxCoordX;
    EXPECT_EQ(corner.CenterY(), kFieldHeight - 1) << "y = " << kMaxCoordY;
}

// As the demo makes its balls: an array allocated in one go after srand, each
// ball taking five values in turn.
TEST(BallConstruction, EachBallTakesFiveRandValuesInFieldOrder)
{
    const unsigned seed = 20261216;
    const size_t values = 5 * size_t{kBallCount};
    std::srand(seed);
    std::vector<int> draws(values + 1);
    for (int &draw : draws)
        draw = std::rand();

    std::srand(seed);
    CBall *balls = new CBall[kBallCount];
    EXPECT_EQ(std::rand(), draws[values])
        << "the " << kBallCount << " balls consumed exactly " << values << " values";
    for (int i = 0; i < kBallCount; ++i) {
        SCOPED_TRACE("ball " + std::to_string(i));
        const int *r = &draws[5 * static_cast<size_t>(i)];
        EXPECT_EQ(balls[i].x, r[0] % kFieldWidth * 256);
        EXPECT_EQ(balls[i].y, r[1] % kFieldHeight * 256);
        EXPECT_EQ(balls[i].vx, (r[2] % 61 - 30) * 256 / 20);
        EXPECT_EQ(balls[i].vy, (r[3] % 61 - 30) * 256 / 20);
        EXPECT_EQ(balls[i].strength, (r[4] % kStrengthSteps + kFirstStrengthStep) * kStrengthStep);
    }
    delete[] balls;
}

TEST(BallConstruction, ValuesStayInTheirRanges)
{
    std::set<int32_t> velocities;
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        std::srand(seed);
        for (int i = 0; i < kBallCount; ++i) {
            const CBall ball;
            ASSERT_EQ(ball.x % kFixedOne, 0) << "seed " << seed;
            ASSERT_EQ(ball.y % kFixedOne, 0) << "seed " << seed;
            ASSERT_GE(ball.x, 0);
            ASSERT_LE(ball.x, kMaxCoordX);
            ASSERT_GE(ball.y, 0);
            ASSERT_LE(ball.y, kMaxCoordY);
            ASSERT_GE(ball.strength, kWeakestBall);
            ASSERT_LE(ball.strength, kStrongestBall);
            velocities.insert(ball.vx);
            velocities.insert(ball.vy);
        }
    }
    EXPECT_EQ(velocities.size(), 61u) << "one speed for each of the 61 draws";
    EXPECT_EQ(*velocities.begin(), -384);
    EXPECT_EQ(*velocities.rbegin(), 384);
    // Division truncates toward zero, so the speeds are symmetric: -1 * 256 / 20
    // is -12 (flooring would give -13 against +12).
    EXPECT_TRUE(velocities.contains(-12));
    for (const int32_t v : velocities)
        EXPECT_TRUE(velocities.contains(-v)) << v << " has no opposite";
}

// A strength that is not allowed would reach the palette with a negative index
// or overflow the field's sum: it is refused where the ball is made.
TEST(BallDeathTest, RefusesAStrengthThatIsNotAllowed)
{
    // The nearest refused value on either side of the range, then two further negatives.
    for (const int32_t strength : {0, -1, kStrengthLimit + 1, INT32_MIN}) {
        SCOPED_TRACE("strength " + std::to_string(strength));
        // The expected text is a regular expression, hence the escaped dots. The statement dies in
        // a child process, so the loop carries on.
        EXPECT_DEATH(CBall(0, 0, 0, 0, strength), "CBall: strength " + std::to_string(strength) +
                                                      " is outside 1 \\.\\.\\. " +
                                                      std::to_string(kStrengthLimit));
    }
    // Both limits themselves are accepted, which pins the range exactly.
    for (const int32_t strength : {1, kStrengthLimit})
        EXPECT_EQ(CBall(0, 0, 0, 0, strength).strength, strength);
}

} // namespace
