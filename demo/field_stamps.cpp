#include "demo/field_stamps.h"

#include "demo/field.h"

#include <algorithm>

namespace {

// One ball's image: row |dy|, column dx + kReach.
void BuildImage(int32_t strength, uint8_t *image)
{
    constexpr int32_t kReach = CFieldStamps::kReach;
    for (int32_t dy = 0; dy <= kReach; ++dy) {
        uint8_t *centre = image + static_cast<size_t>(dy) * CFieldStamps::kRowBytes + kReach;
        for (int32_t dx = 0; dx <= kReach; ++dx) {
            const int32_t d2 = dx * dx + dy * dy;
            // Past d2 = strength every term truncates to 0; the rest of the row
            // needs no division.
            if (d2 > strength) {
                std::fill(centre + dx, centre + kReach + 1, uint8_t{0});
                std::fill(centre - kReach, centre - dx + 1, uint8_t{0});
                break;
            }
            const int32_t term = d2 == 0 ? kMaxFieldValue : std::min(strength / d2, kMaxFieldValue);
            centre[dx] = static_cast<uint8_t>(term);
            centre[-dx] = static_cast<uint8_t>(term);
        }
    }
}

} // namespace

CFieldStamps::CFieldStamps(std::span<const CBall> balls)
    : strengths(balls.size()), images(balls.size() * kImageBytes)
{
    for (size_t i = 0; i < balls.size(); ++i) {
        strengths[i] = balls[i].strength;
        BuildImage(balls[i].strength, images.data() + i * kImageBytes);
    }
}
