// The fast field pass in plain C++, for any CPU.

#include "demo/field/kernels.h"

#include <algorithm>

namespace {

// One ball's far parts along a row, added to the row's sums. The shifts are
// constants, one instance per parity of the ball's column: that lets the
// compiler vectorize the loop with immediate shifts.
template <int32_t kEvenShift> void AddFarParts(const CFieldStamps::CRow &row, int32_t *sums)
{
    constexpr int32_t kOddShift = 4 - kEvenShift;
    const uint8_t *even = row.EvenFarBytes(0);
    const uint8_t *odd = row.OddFarBytes(0);
    for (int32_t j = 0; j < kFieldSize / 2; ++j) {
        sums[2 * j] += even[j] >> kEvenShift & CFieldStamps::kFarLevel;
        sums[2 * j + 1] += odd[j] >> kOddShift & CFieldStamps::kFarLevel;
    }
}

} // namespace

void RenderFieldPortable(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                         CColor *out)
{
    // At most six terms of at most 255 each: no overflow, one clamp.
    int32_t sums[kFieldSize];
    for (int32_t py = 0; py < kFieldSize; ++py) {
        std::fill(std::begin(sums), std::end(sums), 0);
        for (const CFieldStamps::CRow &row : StampRows(balls, stamps, py)) {
            if (row.evenShift == 0)
                AddFarParts<0>(row, sums);
            else
                AddFarParts<4>(row, sums);
            if (!row.HasNear())
                continue;
            const int32_t first = std::max(row.nearFirst, 0);
            const int32_t last = std::min(row.nearLast, kFieldSize - 1);
            const uint8_t *near = row.NearBytes(first);
            for (int32_t px = first; px <= last; ++px)
                sums[px] += near[px - first];
        }
        CColor *line = out + py * kFieldSize;
        for (int32_t px = 0; px < kFieldSize; ++px)
            line[px] = palette[std::min(sums[px], kMaxFieldValue)];
    }
}
