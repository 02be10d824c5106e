// The fast field pass in plain C++, for any CPU.

#include "demo/field/kernels.h"

#include <algorithm>

void RenderFieldPortable(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                         CColor *out)
{
    // At most kBallCount terms of at most 255 each: no overflow, one clamp.
    int32_t sums[kFieldWidth];
    for (int32_t py = 0; py < kFieldHeight; ++py) {
        const CStampRows rows = StampRows(balls, stamps, py);
        std::fill(std::begin(sums), std::end(sums), 0);
        AddFarSteps(rows, sums);
        for (int32_t px = 1; px < kFieldWidth; ++px)
            sums[px] += sums[px - 1];
        for (const CFieldStamps::CRow &row : rows) {
            if (!row.HasNear())
                continue;
            const int32_t first = std::max(row.centerX - row.nearReach, 0);
            const int32_t last = std::min(row.centerX + row.nearReach, kFieldWidth - 1);
            for (int32_t px = first; px <= last; ++px)
                sums[px] += row.near[row.Offset(px)];
        }
        // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): fits an int32_t
        CColor *line = out + py * kFieldWidth;
        for (int32_t px = 0; px < kFieldWidth; ++px)
            line[px] = palette[std::min(sums[px], kMaxFieldValue)];
    }
}
