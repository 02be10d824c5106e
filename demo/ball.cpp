#include "demo/ball.h"

#include "demo/field.h"

#include <cstdio>
#include <cstdlib>

namespace {

// -30 ... 30 twentieths of a pixel per frame, truncated toward zero.
int32_t RandomVelocity()
{
    return (std::rand() % 61 - 30) * kFixedOne / 20;
}

} // namespace

CBall::CBall()
{
    x = (std::rand() % kFieldSize) * kFixedOne;
    y = (std::rand() % kFieldSize) * kFixedOne;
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
    x += vx;
    y += vy;
    if (x < 0) {
        x = 0;
        vx = -vx;
    } else if (x > kMaxCoord) {
        x = kMaxCoord;
        vx = -vx;
    }
    if (y < 0) {
        y = 0;
        vy = -vy;
    } else if (y > kMaxCoord) {
        y = kMaxCoord;
        vy = -vy;
    }
}
