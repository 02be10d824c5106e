// A long run of ball motion: whatever the seed, no ball ever leaves the field
// and bouncing never changes how fast a ball goes.

#include "demo/ball.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr unsigned kSeeds = 256;
constexpr int kFramesPerSeed =
    100000; // 256 seeds x 100,000 frames: 153.6 million moves of six balls

TEST(BallSoak, StaysInTheFieldAndKeepsItsSpeedForMillionsOfMoves)
{
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        std::srand(seed);
        std::vector<CBall> balls(kBallCount);
        const std::vector<CBall> start = balls;
        for (int frame = 1; frame <= kFramesPerSeed; ++frame) {
            for (size_t i = 0; i < balls.size(); ++i) {
                CBall &ball = balls[i];
                ball.Move();
                // A plain test rather than an assertion macro per value: tens of
                // millions of them would dominate the run.
                if (ball.x < 0 || ball.x > kMaxCoordX || ball.y < 0 || ball.y > kMaxCoordY ||
                    std::abs(ball.vx) != std::abs(start[i].vx) ||
                    std::abs(ball.vy) != std::abs(start[i].vy) ||
                    ball.strength != start[i].strength) {
                    FAIL() << "seed " << seed << ", ball " << i << ", frame " << frame
                           << ": position (" << ball.x << ", " << ball.y << "), velocity ("
                           << ball.vx << ", " << ball.vy << "), strength " << ball.strength
                           << "; started with velocity (" << start[i].vx << ", " << start[i].vy
                           << "), strength " << start[i].strength
                           << ", positions must stay in 0 ... " << kMaxCoordX << " and 0 ... "
                           << kMaxCoordY;
                }
            }
        }
    }
}

} // namespace
