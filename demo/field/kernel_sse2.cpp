// The SSE2 kernel of the fast pass. Every x86-64 CPU has SSE2, so it needs no
// target attribute and no run-time check.

#include "demo/field/kernels.h"

#ifdef GLOWPOND_KERNELS_X86_64

#include "demo/field/row_values.h"

// The row values a vector at a time, then the palette a colour at a time: SSE2
// has no byte shuffle to look colours up with.
void RenderFieldSse2(CBalls balls, const CFieldStamps &stamps, const CPalette &palette, CColor *out)
{
    CRowScratch<16> row;
    const uint8_t *const values = row.values;
    for (int32_t py = 0; py < kFieldHeight; ++py) {
        RowValues(StampRows(balls, stamps, py), row);
        // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): fits an int32_t
        CColor *line = out + py * kFieldWidth;
        for (int32_t px = 0; px < kFieldWidth; ++px)
            line[px] = palette[values[px]];
    }
}

#endif // GLOWPOND_KERNELS_X86_64
