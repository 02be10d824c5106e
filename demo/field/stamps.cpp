#include "demo/field/field.h"

#include <algorithm>

namespace {

// The largest r with r * r <= n, for n >= 0.
int32_t FloorSqrt(int32_t n)
{
    int32_t r = 0;
    while (static_cast<int64_t>(r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

} // namespace

CFieldStamps::CFieldStamps(CBalls balls) : far((kBallCount * kFieldSize + 1) * kFarRowBytes)
{
    size_t nearBytes = 0;
    for (size_t i = 0; i < kBallCount; ++i) {
        const int32_t strength = balls[i].strength;
        if (!StrengthAllowed(strength)) // possible: a ball's fields are its own to change
            RefuseStrength("CFieldStamps", strength);
        strengths[i] = strength;
        // strength / d2 >= 1 needs d2 <= strength; >= kFarLevel + 1 needs
        // d2 <= strength / (kFarLevel + 1).
        farReach[i] = std::min(FloorSqrt(strength), kReach);
        const int32_t reach = std::min(FloorSqrt(strength / (kFarLevel + 1)), kReach);
        windows[i] = {nearBytes, reach, static_cast<size_t>(2 * reach + 1 + 2 * kNearPad)};
        nearBytes += windows[i].rowBytes * static_cast<size_t>(reach + 1);
    }
    near.resize(nearBytes);

    for (size_t i = 0; i < kBallCount; ++i) {
        const int32_t strength = strengths[i];
        const CNearWindow &window = windows[i];
        for (int32_t dy = 0; dy <= farReach[i]; ++dy) {
            uint8_t *farRow =
                far.data() + (i * kFieldSize + static_cast<size_t>(dy)) * kFarRowBytes;
            uint8_t *nearCentre = dy <= window.reach
                                      ? near.data() + window.offset +
                                            static_cast<size_t>(dy) * window.rowBytes +
                                            static_cast<size_t>(kNearPad + window.reach)
                                      : nullptr;
            for (int32_t dx = 0; dx <= kReach; ++dx) {
                const int32_t d2 = dx * dx + dy * dy;
                if (d2 > strength)
                    break; // this term and every one further out is 0
                const int32_t term =
                    d2 == 0 ? kMaxFieldValue : std::min(strength / d2, kMaxFieldValue);
                const int32_t farPart = std::min(term, kFarLevel);
                for (const int32_t q : {kReach + dx, kReach - dx})
                    farRow[q / 2] |= static_cast<uint8_t>(farPart << (4 * (q % 2)));
                if (term > kFarLevel) {
                    nearCentre[dx] = static_cast<uint8_t>(term - kFarLevel);
                    nearCentre[-dx] = static_cast<uint8_t>(term - kFarLevel);
                }
            }
        }
    }
}

bool CFieldStamps::BuiltFor(CBalls balls) const
{
    for (size_t i = 0; i < kBallCount; ++i)
        if (balls[i].strength != strengths[i])
            return false;
    return true;
}
