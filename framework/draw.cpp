#include "framework/draw.h"

#include "framework/screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Positions are buffer indices in ptrdiff_t rather than pointers: the loops step
// once past their last pixel, possibly outside the buffer, which an unused index
// may do and a pointer may not.

namespace {

// Stores color into pixels[begin] .. pixels[end - 1]. The colour is copied as
// bytes because GCC vectorizes such a loop into wide stores but not a loop of
// CColor assignments.
inline void StoreRun(CColor *pixels, ptrdiff_t begin, ptrdiff_t end, CColor color)
{
    for (ptrdiff_t index = begin; index < end; ++index)
        std::memcpy(static_cast<void *>(pixels + index), &color, sizeof color);
}

} // namespace

void DrawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColor color)
{
    CColor *const pixels = gScreen.pixels;
    const ptrdiff_t width = gScreen.width;
    const ptrdiff_t top = y1 * width;
    const ptrdiff_t bottom = y2 * width;
    StoreRun(pixels, top + x1, top + x2 + 1, color);
    StoreRun(pixels, bottom + x1, bottom + x2 + 1, color);
    // The rows already hold the corners; the columns cover only the rows between.
    for (ptrdiff_t y = ptrdiff_t{y1} + 1, row = top + width; y < y2; ++y, row += width) {
        pixels[row + x1] = color;
        pixels[row + x2] = color;
    }
}

void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColor color)
{
    if (x1 >= x2 || y1 >= y2)
        return;
    const ptrdiff_t width = gScreen.width;
    const ptrdiff_t count = ptrdiff_t{x2} - x1;
    CColor *const pixels = gScreen.pixels;
    for (ptrdiff_t y = y1, row = y1 * width + x1; y < y2; ++y, row += width)
        StoreRun(pixels, row, row + count, color);
}

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColor color)
{
    CColor *const pixels = gScreen.pixels;
    const ptrdiff_t width = gScreen.width;

    // Straight runs: every pixel gets the same colour, so the run is stored in
    // ascending order whichever way the line points. A zero-length line lands
    // here too and plots its one point, as a one-pixel DrawRect does.
    if (y1 == y2) {
        const ptrdiff_t row = y1 * width;
        StoreRun(pixels, row + std::min(x1, x2), row + std::max(x1, x2) + 1, color);
        return;
    }
    if (x1 == x2) {
        const ptrdiff_t last = std::max(y1, y2) * width + x1;
        for (ptrdiff_t index = std::min(y1, y2) * width + x1; index <= last; index += width)
            pixels[index] = color;
        return;
    }

    const int32_t dx = x2 - x1;
    const int32_t dy = y2 - y1;
    const int32_t adx = std::abs(dx);
    const int32_t ady = std::abs(dy);
    const ptrdiff_t stepX = dx > 0 ? 1 : -1;
    const ptrdiff_t stepY = dy > 0 ? width : -width;

    // err starts half a pixel back and is raised before each store, which rounds
    // the minor coordinate to nearest with exact halves going toward (x2, y2).
    // The minor step taken after the last pixel is never used.
    ptrdiff_t index = y1 * width + x1;
    if (adx >= ady) {
        int32_t err = -adx;
        for (int32_t i = 0; i <= adx; ++i, index += stepX) {
            err += 2 * ady;
            pixels[index] = color;
            if (err >= 0) {
                index += stepY;
                err -= 2 * adx;
            }
        }
    } else {
        int32_t err = -ady;
        for (int32_t i = 0; i <= ady; ++i, index += stepY) {
            err += 2 * adx;
            pixels[index] = color;
            if (err >= 0) {
                index += stepX;
                err -= 2 * ady;
            }
        }
    }
}
