#include "framework/draw.h"

#include "framework/screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Each call clips once, against 0 <= x < width and 0 <= y < height, and then
// runs its loops over the visible pixels only, without a check per pixel.
// Arithmetic on coordinates is done in 64 bits, where no difference or sum of
// two 32-bit values can overflow.
//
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

// Stores color into count pixels from first on, stride apart.
inline void StoreColumn(CColor *pixels, ptrdiff_t first, ptrdiff_t count, ptrdiff_t stride,
                        CColor color)
{
    for (ptrdiff_t index = first; count > 0; --count, index += stride)
        pixels[index] = color;
}

// Stores count pixels of a sloped line, from index on, one majorStride apart
// and a minorStride further wherever err, raised by raise before each store,
// reaches 0 (and is then lowered by lower).
template <typename Err>
void StoreSlopedRun(CColor *pixels, ptrdiff_t index, ptrdiff_t count, ptrdiff_t majorStride,
                    ptrdiff_t minorStride, Err err, Err raise, Err lower, CColor color)
{
    // Two pixels a turn: GCC 12 makes a faster loop of that than of one pixel a
    // turn on draw_bench's lines of 600 pixels. The last pixel needs no step.
    const auto plotAndStep = [&] {
        err += raise;
        pixels[index] = color;
        index += majorStride;
        if (err >= 0) {
            index += minorStride;
            err -= lower;
        }
    };
    for (; count >= 2; count -= 2) {
        plotAndStep();
        plotAndStep();
    }
    if (count > 0)
        pixels[index] = color;
}

bool Inside(int64_t value, int64_t size)
{
    return value >= 0 && value < size;
}

// One sloped line seen along its axes: the major one, along which it takes one
// pixel per step, and the minor one. Pixel i (0 <= i <= length) lies at major
// coordinate major1 + majorStep * i and minor coordinate
// minor1 + minorStep * Rise(i).
struct CSlopedLine {
    int64_t major1, minor1;
    int64_t majorStep, minorStep; // -1 or 1
    uint64_t length;              // |major2 - major1| >= rise > 0
    uint64_t rise;                // |minor2 - minor1|

    // How many minor steps lie before pixel i: i * rise / length rounded to
    // nearest, halves up, which is floor((2 * rise * i + length) / (2 * length)).
    // With q and r the quotient and remainder of rise * i by length (a product
    // below 2^64, as both factors are below 2^32) that is q, plus 1 when
    // 2 * r >= length.
    uint64_t Rise(uint64_t i) const
    {
        const uint64_t product = rise * i;
        return product / length + (2 * (product % length) >= length ? 1 : 0);
    }

    // The first pixel with Rise(i) >= k, for 1 <= k <= rise: the least i with
    // 2 * rise * i >= (2 * k - 1) * length, that is
    // ceil((2 * k * length - length) / (2 * rise)). With q and r the quotient and
    // remainder of k * length by rise, that is q + ceil((2 * r - length) / (2 * rise)).
    uint64_t FirstWithRise(uint64_t k) const
    {
        const uint64_t product = k * length;
        const uint64_t q = product / rise;
        const int64_t excess =
            2 * static_cast<int64_t>(product % rise) - static_cast<int64_t>(length);
        const int64_t twiceRise = 2 * static_cast<int64_t>(rise);
        // ceil(excess / twiceRise) for a denominator above 0.
        const int64_t adjust =
            excess > 0 ? (excess + twiceRise - 1) / twiceRise : -((-excess) / twiceRise);
        return static_cast<uint64_t>(static_cast<int64_t>(q) + adjust);
    }
};

// The steps i, within 0 .. last, whose coordinate start + step * i lies in
// 0 .. size - 1: the interval first .. end - 1, empty when first >= end.
struct CSpan {
    int64_t first;
    int64_t end;
};

CSpan StepsInside(int64_t start, int64_t step, int64_t last, int64_t size)
{
    const int64_t first = step > 0 ? -start : start - (size - 1);
    const int64_t end = step > 0 ? size - start : start + 1;
    return {std::max<int64_t>(first, 0), std::min(end, last + 1)};
}

} // namespace

void DrawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColor color)
{
    CColor *const pixels = gScreen.pixels;
    const ptrdiff_t width = gScreen.width;
    const ptrdiff_t height = gScreen.height;

    // Top and bottom rows, where x1 <= x2.
    const ptrdiff_t left = std::max<ptrdiff_t>(x1, 0);
    const ptrdiff_t right = std::min<ptrdiff_t>(x2, width - 1);
    if (left <= right) {
        if (Inside(y1, height))
            StoreRun(pixels, y1 * width + left, y1 * width + right + 1, color);
        if (Inside(y2, height))
            StoreRun(pixels, y2 * width + left, y2 * width + right + 1, color);
    }

    // The rows already hold the corners; the columns cover only the rows between,
    // whichever way x1 and x2 lie. y1 + 1 and y2 - 1 may leave int32_t's range,
    // where ptrdiff_t is no wider (WebAssembly): they are computed in 64 bits.
    const int64_t firstRow = std::max<int64_t>(int64_t{y1} + 1, 0);
    const int64_t lastRow = std::min<int64_t>(int64_t{y2} - 1, height - 1);
    if (firstRow > lastRow)
        return;
    const auto top = static_cast<ptrdiff_t>(firstRow);
    const auto rows = static_cast<ptrdiff_t>(lastRow - firstRow + 1);
    const bool leftVisible = Inside(x1, width);
    const bool rightVisible = Inside(x2, width);
    if (leftVisible && rightVisible) {
        for (ptrdiff_t row = top * width, end = row + rows * width; row < end; row += width) {
            pixels[row + x1] = color;
            pixels[row + x2] = color;
        }
    } else if (leftVisible) {
        StoreColumn(pixels, top * width + x1, rows, width, color);
    } else if (rightVisible) {
        StoreColumn(pixels, top * width + x2, rows, width, color);
    }
}

void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColor color)
{
    const ptrdiff_t width = gScreen.width;
    const ptrdiff_t left = std::max<ptrdiff_t>(x1, 0);
    const ptrdiff_t right = std::min<ptrdiff_t>(x2, width);
    const ptrdiff_t top = std::max<ptrdiff_t>(y1, 0);
    const ptrdiff_t bottom = std::min<ptrdiff_t>(y2, gScreen.height);
    if (left >= right || top >= bottom)
        return;
    const ptrdiff_t count = right - left;
    CColor *const pixels = gScreen.pixels;
    for (ptrdiff_t y = top, row = top * width + left; y < bottom; ++y, row += width)
        StoreRun(pixels, row, row + count, color);
}

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColor color)
{
    CColor *const pixels = gScreen.pixels;
    const ptrdiff_t width = gScreen.width;
    const ptrdiff_t height = gScreen.height;

    // Straight runs: every pixel gets the same colour, so the run is stored in
    // ascending order whichever way the line points. A zero-length line lands
    // here too and plots its one point, as a one-pixel DrawRect does.
    if (y1 == y2) {
        const ptrdiff_t left = std::max<ptrdiff_t>(std::min(x1, x2), 0);
        const ptrdiff_t right = std::min<ptrdiff_t>(std::max(x1, x2), width - 1);
        if (Inside(y1, height) && left <= right)
            StoreRun(pixels, y1 * width + left, y1 * width + right + 1, color);
        return;
    }
    if (x1 == x2) {
        const ptrdiff_t top = std::max<ptrdiff_t>(std::min(y1, y2), 0);
        const ptrdiff_t bottom = std::min<ptrdiff_t>(std::max(y1, y2), height - 1);
        if (Inside(x1, width) && top <= bottom)
            StoreColumn(pixels, top * width + x1, bottom - top + 1, width, color);
        return;
    }

    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    const uint64_t adx = static_cast<uint64_t>(dx < 0 ? -dx : dx);
    const uint64_t ady = static_cast<uint64_t>(dy < 0 ? -dy : dy);
    const bool xMajor = adx >= ady;
    const CSlopedLine line{xMajor ? x1 : y1,
                           xMajor ? y1 : x1,
                           (xMajor ? dx : dy) > 0 ? 1 : -1,
                           (xMajor ? dy : dx) > 0 ? 1 : -1,
                           xMajor ? adx : ady,
                           xMajor ? ady : adx};
    const int64_t majorSize = xMajor ? width : height;
    const int64_t minorSize = xMajor ? height : width;
    const int64_t length = static_cast<int64_t>(line.length);
    const int64_t rise = static_cast<int64_t>(line.rise);

    // The pixels inside the buffer are those whose major coordinate lies inside
    // and whose count of minor steps, which never decreases along the line,
    // puts the minor coordinate inside. Both conditions hold for a run of
    // pixels, first .. end - 1.
    const CSpan majorSpan = StepsInside(line.major1, line.majorStep, length, majorSize);
    const CSpan minorSpan = StepsInside(line.minor1, line.minorStep, rise, minorSize);
    if (majorSpan.first >= majorSpan.end || minorSpan.first >= minorSpan.end)
        return;
    int64_t first = majorSpan.first;
    int64_t end = majorSpan.end;
    if (minorSpan.first > 0)
        first = std::max(first, static_cast<int64_t>(
                                    line.FirstWithRise(static_cast<uint64_t>(minorSpan.first))));
    if (minorSpan.end <= rise)
        end = std::min(
            end, static_cast<int64_t>(line.FirstWithRise(static_cast<uint64_t>(minorSpan.end))));
    if (first >= end)
        return;

    // err is what the unclipped line holds on reaching pixel first:
    // -length + 2 * rise * first - 2 * length * Rise(first), in -2 * length .. -1.
    // It is raised before each store, which rounds the minor coordinate to
    // nearest with exact halves going toward (x2, y2). The minor step taken
    // after the last pixel is never used.
    // A line that starts inside the buffer (first == 0) needs no division.
    uint64_t steps = 0;
    int64_t err = -length;
    if (first > 0) {
        const uint64_t product = line.rise * static_cast<uint64_t>(first);
        steps = line.Rise(static_cast<uint64_t>(first));
        err = 2 * static_cast<int64_t>(product % line.length) - length -
              2 * length * static_cast<int64_t>(steps - product / line.length);
    }
    const int64_t major = line.major1 + line.majorStep * first;
    const int64_t minor = line.minor1 + line.minorStep * static_cast<int64_t>(steps);
    const ptrdiff_t majorStride = (xMajor ? 1 : width) * line.majorStep;
    const ptrdiff_t minorStride = (xMajor ? width : 1) * line.minorStep;
    const ptrdiff_t index = xMajor ? minor * width + major : major * width + minor;
    // err stays within 2 * length of 0: for lines shorter than 2^30 pixels, which
    // all lines that begin and end near the buffer are, 32 bits hold it.
    if (length < (int64_t{1} << 30))
        StoreSlopedRun<int32_t>(pixels, index, end - first, majorStride, minorStride,
                                static_cast<int32_t>(err), static_cast<int32_t>(2 * rise),
                                static_cast<int32_t>(2 * length), color);
    else
        StoreSlopedRun<int64_t>(pixels, index, end - first, majorStride, minorStride, err, 2 * rise,
                                2 * length, color);
}
