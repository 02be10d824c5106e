/*
 * Evaluates the field straight from the balls, pixel by pixel and without stamps, then looks each
 * clamped sum up in the palette.
 */
#include "demo/field/field.h"

int32_t FieldValue(std::span<const CBall> balls, int32_t px, int32_t py)
{
    int32_t sum = 0;
    for (const CBall &ball : balls) {
        const int32_t dx = px - ball.CenterX();
        const int32_t dy = py - ball.CenterY();
        const int32_t d2 = dx * dx + dy * dy;
        // Each quotient truncates before it is summed: strength 110 at dx 3, dy 4 adds 110 / 25 =
        // 4.
        if (d2 != 0)
            sum += ball.strength / d2;
        else
            sum = kMaxFieldValue; // later balls still add their terms
    }
    return sum > kMaxFieldValue ? kMaxFieldValue : sum;
}

void RenderFieldReference(std::span<const CBall> balls, const CPalette &palette, CColor *out)
{
    for (int32_t py = 0; py < kFieldHeight; ++py)
        for (int32_t px = 0; px < kFieldWidth; ++px)
            out[px + py * kFieldWidth] = palette[FieldValue(balls, px, py)];
}
