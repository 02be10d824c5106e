// The WebAssembly kernel of the fast pass, for 128-bit WebAssembly SIMD. The
// web build compiles the whole module with it (-msimd128): a browser either
// runs the module's SIMD or does not load the module at all, so there is
// nothing to ask at run time.

#include "demo/field/kernels.h"

#ifdef GLOWPOND_KERNELS_WASM_SIMD128

#include "demo/field/row_values.h"

#include <wasm_simd128.h>

namespace {

// The look-up works on chunks of 16 columns, one vector of values, and
// windows of 16 palette entries: a window's entries are one swizzle away.
constexpr int32_t kChunk = 16;
constexpr int32_t kWindow = 16;
// NextChunk covers a row with chunks that lie inside it.
static_assert(
    kChunk <= kFieldWidth,
    "GLOWPOND_FIELD_WIDTH: at least kChunk (16) pixels, the WebAssembly kernel's look-up");
// A window may start at the last entry and read 15 past it.
static_assert(CPalettePlanes::kPad >= kWindow - 1);

// The smallest of 16 bytes.
inline int32_t Smallest(v128_t values)
{
    values = wasm_u8x16_min(values, wasm_i8x16_shuffle(values, values, 8, 9, 10, 11, 12, 13, 14, 15,
                                                       8, 9, 10, 11, 12, 13, 14, 15));
    values = wasm_u8x16_min(
        values, wasm_i8x16_shuffle(values, values, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7, 4, 5, 6, 7));
    values = wasm_u8x16_min(
        values, wasm_i8x16_shuffle(values, values, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3));
    values = wasm_u8x16_min(
        values, wasm_i8x16_shuffle(values, values, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1));
    return wasm_u8x16_extract_lane(values, 0);
}

// One window's colours, ORed into bgra: `index` holds each value's place in
// the window, where 0 ... 15 lie in it, and the swizzle gives 0 for any other.
template <bool kOneAlpha>
inline void LookUpWindow(const CPalettePlanes &planes, int32_t base, v128_t index,
                         v128_t (&bgra)[4])
{
    for (int c = 0; c < (kOneAlpha ? 3 : 4); ++c)
        bgra[c] = wasm_v128_or(bgra[c],
                               wasm_i8x16_swizzle(wasm_v128_load(planes.channel[c] + base), index));
}

// 16 neighbouring values through the palette into 16 colours. Neighbouring
// pixels have close values, so the chunk is looked up in windows of 16 palette
// entries from its smallest value up, most often one or two. A value's place
// in a window is its offset from the window's start: 16 or more past its end,
// and, wrapped, 16 or more below its start too (a window starts at most 240
// entries past the smallest value). The swizzle gives 0 for both, so windows
// add up by OR.
template <bool kOneAlpha>
inline void LookUpChunk(const uint8_t *from, const CPalettePlanes &planes, v128_t alpha, CColor *to)
{
    const v128_t values = wasm_v128_load(from);
    const int32_t base = Smallest(values);
    const v128_t offset = wasm_i8x16_sub(values, wasm_u8x16_splat(static_cast<uint8_t>(base)));
    v128_t bgra[4] = {wasm_i64x2_const(0, 0), wasm_i64x2_const(0, 0), wasm_i64x2_const(0, 0),
                      kOneAlpha ? alpha : wasm_i64x2_const(0, 0)};
    const v128_t window = wasm_u8x16_splat(kWindow);
    LookUpWindow<kOneAlpha>(planes, base, offset, bgra);
    v128_t index = offset;
    // The next window while any offset lies past this one's end; the last
    // window, 240 entries on, reaches past every offset.
    for (int32_t step = kWindow; step < kPaletteSize; step += kWindow) {
        const v128_t beyond =
            wasm_u8x16_gt(offset, wasm_u8x16_splat(static_cast<uint8_t>(step - 1)));
        if (!wasm_v128_any_true(beyond))
            break;
        index = wasm_i8x16_sub(index, window);
        LookUpWindow<kOneAlpha>(planes, base + step, index, bgra);
    }
    // b, g, r, a bytes into colours, four at a time.
    const v128_t bgLow = wasm_i8x16_shuffle(bgra[0], bgra[1], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                            21, 6, 22, 7, 23);
    const v128_t bgHigh = wasm_i8x16_shuffle(bgra[0], bgra[1], 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                             13, 29, 14, 30, 15, 31);
    const v128_t raLow = wasm_i8x16_shuffle(bgra[2], bgra[3], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                            21, 6, 22, 7, 23);
    const v128_t raHigh = wasm_i8x16_shuffle(bgra[2], bgra[3], 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                             13, 29, 14, 30, 15, 31);
    wasm_v128_store(to, wasm_i16x8_shuffle(bgLow, raLow, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(to + 4, wasm_i16x8_shuffle(bgLow, raLow, 4, 12, 5, 13, 6, 14, 7, 15));
    wasm_v128_store(to + 8, wasm_i16x8_shuffle(bgHigh, raHigh, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(to + 12, wasm_i16x8_shuffle(bgHigh, raHigh, 4, 12, 5, 13, 6, 14, 7, 15));
}

template <bool kOneAlpha>
void RenderWasmSimd128(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                       CColor *out)
{
    const CPalettePlanes planes = SplitPalette(palette);
    const v128_t alpha = wasm_u8x16_splat(palette[0].a);
    CRowScratch<kChunk> row;
    const uint8_t *const values = row.values;
    for (int32_t py = 0; py < kFieldHeight; ++py) {
        RowValues(StampRows(balls, stamps, py), row);
        // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): fits an int32_t
        CColor *line = out + py * kFieldWidth;
        for (int32_t x = 0; x < kFieldWidth; x = NextChunk(x, kChunk))
            LookUpChunk<kOneAlpha>(values + x, planes, alpha, line + x);
    }
}

} // namespace

void RenderFieldWasmSimd128(CBalls balls, const CFieldStamps &stamps, const CPalette &palette,
                            CColor *out)
{
    if (HasOneAlpha(palette))
        RenderWasmSimd128<true>(balls, stamps, palette, out);
    else
        RenderWasmSimd128<false>(balls, stamps, palette, out);
}

#endif // GLOWPOND_KERNELS_WASM_SIMD128
