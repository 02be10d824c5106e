// The aarch64 kernel of the fast field pass. NEON is part of every aarch64
// CPU, so this kernel needs no target attribute and no run-time check.

#include "demo/field/kernels.h"

#ifdef GLOWPOND_KERNELS_AARCH64

#include "demo/field/row_values.h"

#include <arm_neon.h>

#include <algorithm>

namespace {

// The look-up and the stores take 16 columns at a time; NextChunk covers a
// row with chunks that lie inside it.
constexpr int32_t kChunk = 16;
static_assert(kChunk <= kFieldWidth,
              "GLOWPOND_FIELD_WIDTH: at least kChunk (16) pixels, the NEON kernel's look-up");

// One channel of a row: entry values[x] of a 256-byte plane for x = 0 ... kFieldWidth - 1.
// A table look-up reads at most 64 bytes: TBL gives 0 for an index past its
// table and TBX leaves that lane alone, so one TBL and three TBX on the index
// moved down by 64 each time cover all 256 entries (indices that wrap below 0
// are past the table too).
inline void LookUpChannel(const uint8_t *plane, const uint8_t *values, uint8_t *to)
{
    // Sixteen registers that stay put for the whole row.
    const uint8x16x4_t entries0 = vld1q_u8_x4(plane);
    const uint8x16x4_t entries64 = vld1q_u8_x4(plane + 64);
    const uint8x16x4_t entries128 = vld1q_u8_x4(plane + 128);
    const uint8x16x4_t entries192 = vld1q_u8_x4(plane + 192);
    const uint8x16_t step = vdupq_n_u8(64);
    for (int32_t x = 0; x < kFieldWidth; x = NextChunk(x, kChunk)) {
        const uint8x16_t index0 = vld1q_u8(values + x);
        const uint8x16_t index64 = vsubq_u8(index0, step);
        const uint8x16_t index128 = vsubq_u8(index64, step);
        const uint8x16_t index192 = vsubq_u8(index128, step);
        uint8x16_t entry = vqtbl4q_u8(entries0, index0);
        entry = vqtbx4q_u8(entry, entries64, index64);
        entry = vqtbx4q_u8(entry, entries128, index128);
        entry = vqtbx4q_u8(entry, entries192, index192);
        vst1q_u8(to + x, entry);
    }
}

} // namespace

void RenderFieldNeon(CBalls balls, const CFieldStamps &stamps, const CPalette &palette, CColor *out)
{
    const CPalettePlanes planes = SplitPalette(palette);
    // With one alpha throughout (the demo's palette is opaque) that channel
    // needs no look-up.
    const bool oneAlpha = HasOneAlpha(palette);
    const uint8x16_t alpha = vdupq_n_u8(palette[0].a);
    CRowScratch<16> row;
    const uint8_t *const values = row.values;
    // The row's colours one channel at a time: each look-up pass keeps its
    // channel's 256 entries in sixteen registers.
    alignas(16) uint8_t channels[4][kFieldWidth];
    for (int32_t py = 0; py < kFieldHeight; ++py) {
        RowValues(StampRows(balls, stamps, py), row);
        for (int c = 0; c < (oneAlpha ? 3 : 4); ++c)
            LookUpChannel(planes.channel[c], values, channels[c]);
        // The four channel vectors stored interleaved are sixteen whole
        // colours, b, g, r, a each, as the buffer holds them.
        // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): fits an int32_t
        uint8_t *line = reinterpret_cast<uint8_t *>(out + py * kFieldWidth);
        for (int32_t x = 0; x < kFieldWidth; x = NextChunk(x, kChunk)) {
            const uint8x16x4_t colours = {vld1q_u8(channels[0] + x), vld1q_u8(channels[1] + x),
                                          vld1q_u8(channels[2] + x),
                                          oneAlpha ? alpha : vld1q_u8(channels[3] + x)};
            vst4q_u8(line + 4 * x, colours);
        }
    }
}

#endif // GLOWPOND_KERNELS_AARCH64
