#include "demo/ball.h"

#include <cstdio>
#include <cstdlib>

namespace {

// -30 ... 30 twentieths of a pixel per frame, truncated toward zero.
int32_t RandomVelocity()
{
    return (std::rand() % 61 - 30) * kFixedOne / 20;
}

// One frame of motion along one axis, whose last pixel is at maxCoord: past an
// edge, the ball stops on it and turns.
void MoveAlongAxis(int32_t &position, int32_t &velocity, int32_t maxCoord)
{
    position += velocity;
    if (position < 0) {
        position = 0;
        velocity = -velocity;
    } else if (position > maxCoord) {
        position = maxCoord;
        velocity = -velocity;
    }
}

} // namespace

CBall::CBall()
{
    x = (std::rand() % kFieldWidth) * kFixedOne;
    y = (std::rand() % kFieldHeight) * kFixedOne;
    vx = RandomVelocity();
    vy = RandomVelocity();
    strength = (std::rand() % kStrengthSteps + kFirstStrengthStep) * kStrengthStep;
}

void RefuseStrength(const char *who, int32_t strength)
{
    std::fprintf(stderr, "%s: strength %d is outside 1 ... %d\n", who, strength, kStrengthLimit);
    std::abort();
}

void CBall::Move()
{
    MoveAlongAxis(x, vx, kMaxCoordX);
    MoveAlongAxis(y, vy, kMaxCoordY);
}
