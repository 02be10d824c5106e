#include "demo/field/field.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest r with r * r <= n, for n >= 0.
int32_t FloorSqrt(int32_t n)
{
    auto r = static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
    // The double's root is within one of the true one: step onto it exactly.
    while (static_cast<int64_t>(r) * r > n)
        --r;
    while (static_cast<int64_t>(r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

} // namespace

CFieldStamps::CFieldStamps(CBalls balls)
{
    size_t radiiRows = 1; // the row no level reaches
    size_t nearBytes = kNearPad;
    for (size_t i = 0; i < kBallCount; ++i) {
        const int32_t strength = balls[i].strength;
        if (!StrengthAllowed(strength)) // possible: a ball's fields are its own to change
            RefuseStrength("CFieldStamps", strength);
        CBallStamps &stamps = ballStamps[i];
        stamps.strength = strength;
        // strength / d2 >= 1 needs d2 <= strength; >= kFarLevel + 1 needs
        // d2 <= strength / (kFarLevel + 1).
        stamps.farReach = std::min(FloorSqrt(strength), kReach);
        stamps.radiiOffset = radiiRows;
        radiiRows += static_cast<size_t>(stamps.farReach) + 1;
        stamps.nearReach = std::min(FloorSqrt(strength / (kFarLevel + 1)), kReach);
        stamps.nearStride = static_cast<size_t>(stamps.nearReach) + 1 + kNearPad;
        stamps.nearOffset = nearBytes;
        nearBytes += stamps.nearStride * static_cast<size_t>(stamps.nearReach + 1);
    }
    radii.assign(radiiRows * static_cast<size_t>(kRadiiRow), -1);
    near.resize(nearBytes); // zeros: the padding, and every near part until set

    for (const CBallStamps &stamps : ballStamps) {
        const int32_t strength = stamps.strength;
        // Level k's run along row dy: dx^2 <= strength / k - dy^2, the terms
        // being truncated quotients. Its radius only shrinks as dy grows, so
        // each level's radius steps down from the one of the row before.
        for (int32_t k = 1; k <= kFarLevel; ++k) {
            const int32_t limit = strength / k;
            int32_t radius = std::min(FloorSqrt(limit), kReach);
            for (int32_t dy = 0; dy <= stamps.farReach; ++dy) {
                int16_t *row = radii.data() + (stamps.radiiOffset + static_cast<size_t>(dy)) *
                                                  static_cast<size_t>(kRadiiRow);
                const int32_t room = limit - dy * dy;
                if (room < 0)
                    break; // this level reaches no row further out
                while (radius * radius > room)
                    --radius;
                row[k - 1] = static_cast<int16_t>(radius);
            }
        }
        for (int32_t dy = 0; dy <= stamps.nearReach; ++dy) {
            uint8_t *row =
                near.data() + stamps.nearOffset + static_cast<size_t>(dy) * stamps.nearStride;
            for (int32_t dx = 0; dx <= stamps.nearReach; ++dx) {
                const int32_t d2 = dx * dx + dy * dy;
                const int32_t term =
                    d2 == 0 ? kMaxFieldValue : std::min(strength / d2, kMaxFieldValue);
                row[dx] = static_cast<uint8_t>(std::max(term - kFarLevel, 0));
            }
        }
    }
}

bool CFieldStamps::BuiltFor(CBalls balls) const
{
    for (size_t i = 0; i < kBallCount; ++i)
        if (balls[i].strength != ballStamps[i].strength)
            return false;
    return true;
}
