// stamps_picture OUT.ppm: draws what the fast field pass stores for one ball,
// from the real CFieldStamps, as three field-sized panels side by side:
//   left    the far part at every pixel, the term clamped to 15 (black 0, white
//           15). What is stored of it is where it steps down: along each row
//           below the centre and right of it, the ends of the 15 levels' runs
//           (orange), a radius each; the other three quarters are their
//           mirror images;
//   middle  the near part, the rest of the term (black 0, white 240), inside
//           its window: the quarter below and right of the centre is stored
//           (outlined in blue), the rest of the window mirrors it (outlined in
//           grey); nothing is stored outside it;
//   right   their sum, the ball's term, through the demo's palette.
// The ball sits at the field's centre with a strength the demo can give a ball.

#include "demo/ball.h"
#include "demo/field/field.h"
#include "demo/palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    const CBall centre(kMaxCoordX / 2, kMaxCoordY / 2, 0, 0, kStrength);
    const std::vector<CBall> balls(kBallCount, centre);
    const CFieldStamps stamps(CBalls(balls.data(), kBallCount));
    const CPalette palette = BuildPalette();

    constexpr int32_t kWidth = kPanels * kFieldWidth;
    std::vector<CRgb> picture(static_cast<size_t>(kWidth) * kFieldHeight);
    const auto at = [&](int32_t panel, int32_t px, int32_t py) -> CRgb & {
        return picture[static_cast<size_t>(py) * kWidth + static_cast<size_t>(panel) * kFieldWidth +
                       px];
    };
    const int32_t largestNear = kMaxFieldValue - CFieldStamps::kFarLevel;
    const CRgb stored = {64, 128, 255};
    const CRgb mirrored = {96, 96, 96};
    const CRgb radius = {255, 160, 32};
    const int32_t cx = centre.CenterX();
    const int32_t cy = centre.CenterY();
    // The near window's reach from the centre, the same on both axes.
    const int32_t reach = stamps.Row(0, cx, 0).nearReach;
    for (int32_t py = 0; py < kFieldHeight; ++py) {
        const CFieldStamps::CRow row = stamps.Row(0, cx, py - cy);
        for (int32_t px = 0; px < kFieldWidth; ++px) {
            const int32_t far = row.Far(px);
            const int32_t near = row.Near(px);
            const bool storedQuarter = px >= cx && py >= cy;
            at(0, px, py) = Gray(far, CFieldStamps::kFarLevel);
            // Two pixels wide, to show at half size: a run's last column inside
            // the field and the one before it.
            const auto endsRun = [&](int32_t x) {
                return x >= cx && x + 1 < kFieldWidth && row.Far(x + 1) < row.Far(x);
            };
            if (py >= cy && (endsRun(px) || (px + 1 < kFieldWidth && endsRun(px + 1))))
                at(0, px, py) = radius;
            at(1, px, py) = Gray(near, largestNear);
            const int32_t dx = px - cx;
            const int32_t dy = py - cy;
            // Outlines two pixels wide, on and just inside the window's edges:
            // at2(a, b) is whether a is b or one short of it.
            const auto at2 = [](int32_t a, int32_t b) { return a == b || a == b - 1; };
            const bool onEdge = (at2(std::abs(dx), reach) && std::abs(dy) <= reach) ||
                                (at2(std::abs(dy), reach) && std::abs(dx) <= reach);
            const bool onStoredEdge = storedQuarter && dx <= reach && dy <= reach &&
                                      (at2(dx, reach) || at2(dy, reach) || dx <= 1 || dy <= 1);
            if (onStoredEdge)
                at(1, px, py) = stored;
            else if (onEdge)
                at(1, px, py) = mirrored;
            const CColor colour = palette[std::min(far + near, kMaxFieldValue)];
            at(2, px, py) = {colour.r, colour.g, colour.b};
        }
    }

    std::FILE *out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kFieldHeight);
    const size_t written = std::fwrite(picture.data(), sizeof(CRgb), picture.size(), out);
    if (std::fclose(out) != 0 || written != picture.size()) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
