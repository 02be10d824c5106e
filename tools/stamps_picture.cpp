// stamps_picture OUT.ppm: draws what the fast field pass stores for one ball,
// from the real CFieldStamps, as three 600 x 600 panels side by side:
//   left    the far part at every pixel, the term clamped to 15 (black 0, white 15);
//   middle  the near part, the rest of the term (black 0, white 240), inside
//           its window (outlined in blue); nothing is stored outside it;
//   right   their sum, the ball's term, through the demo's palette.
// The ball sits at the field's centre with a strength the demo can give a ball.

#include "demo/ball.h"
#include "demo/field/field.h"
#include "demo/palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t kStrength = (kWeakestBall + kStrongestBall) / 2; // the middle of the demo's range
constexpr int32_t kPanels = 3;

struct CRgb {
    uint8_t r, g, b;
};

// Black for 0 up to white for `largest`; the square root shows the faint
// outskirts of a part as well as its core.
CRgb Gray(int32_t value, int32_t largest)
{
    const auto level = static_cast<uint8_t>(255.0 * std::sqrt(double(value) / largest));
    return {level, level, level};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: stamps_picture OUT.ppm\n");
        return 2;
    }
    // The stamps hold one set per ball; the picture shows the first.
    const CBall centre(kMaxCoord / 2, kMaxCoord / 2, 0, 0, kStrength);
    std::array<CBall, kBallCount> balls;
    balls.fill(centre);
    const CFieldStamps stamps(balls);
    const CPalette palette = BuildPalette();

    constexpr int32_t kWidth = kPanels * kFieldSize;
    std::vector<CRgb> picture(static_cast<size_t>(kWidth) * kFieldSize);
    const auto at = [&](int32_t panel, int32_t px, int32_t py) -> CRgb & {
        return picture[static_cast<size_t>(py) * kWidth + panel * kFieldSize + px];
    };
    const int32_t largestNear = kMaxFieldValue - CFieldStamps::kFarLevel;
    // The near window: the columns of the centre row's span, as many rows.
    const CFieldStamps::CRow centreRow = stamps.Row(0, centre.CenterX(), 0);
    const int32_t left = centreRow.centerX - centreRow.nearReach;
    const int32_t right = centreRow.centerX + centreRow.nearReach;
    const int32_t top = centre.CenterY() - (right - left) / 2;
    const int32_t bottom = centre.CenterY() + (right - left) / 2;
    for (int32_t py = 0; py < kFieldSize; ++py) {
        const CFieldStamps::CRow row = stamps.Row(0, centre.CenterX(), py - centre.CenterY());
        for (int32_t px = 0; px < kFieldSize; ++px) {
            const int32_t far = row.Far(px);
            const int32_t near = row.Near(px);
            at(0, px, py) = Gray(far, CFieldStamps::kFarLevel);
            at(1, px, py) = Gray(near, largestNear);
            const bool inside = px >= left && px <= right && py >= top && py <= bottom;
            if (inside && (px == left || px == right || py == top || py == bottom))
                at(1, px, py) = {64, 128, 255};
            const CColor colour = palette[std::min(far + near, kMaxFieldValue)];
            at(2, px, py) = {colour.r, colour.g, colour.b};
        }
    }

    std::FILE *out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kFieldSize);
    const size_t written = std::fwrite(picture.data(), sizeof(CRgb), picture.size(), out);
    if (std::fclose(out) != 0 || written != picture.size()) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
