#include "demo/palette.h"

#include <cmath>
#include <numbers>

namespace {

// Truncates: rounding to nearest would move most entries by one.
int Channel(double angle)
{
    return static_cast<int>((std::sin(angle) + 1.0) * 127.0);
}

} // namespace

CPalette BuildPalette()
{
    constexpr double kPi = std::numbers::pi;
    CPalette palette;
    palette.fill(CColor());
    for (int i = 0; i < kPaletteSize; ++i) {
        // The angle is rounded to float once, as the palette is defined. With
        // these constants no entry happens to move if it stays in double.
        const float angle = static_cast<float>((std::pow(i, 0.64) + 78.0) * kPi / 20.0);
        const double a = angle;
        palette[i] =
            CColor(Channel(a), Channel(a + 2.0 * kPi / 3.0), Channel(a + 4.0 * kPi / 3.0), 255);
    }
    return palette;
}
