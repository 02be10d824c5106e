// The AVX-512 VBMI kernel of the fast pass, compiled for its own instruction
// set through a target attribute; paths.cpp calls it only after the CPU has
// reported its features. avx512_intrinsics.h says how a build of its own runs
// it on any x86-64 CPU.

#include "demo/field/kernels.h"

#ifdef GLOWPOND_KERNELS_X86_64

#include "demo/field/row_values.h"

#include "demo/field/avx512_intrinsics.h"

#include <algorithm>
#include <array>

namespace {

// The unpacks that interleave the four channels work within 128-bit lanes:
// store q receives, in lane k, the colours of values 16k + 4q ... 16k + 4q + 3,
// and those are pixels 16q + 4k ... 16q + 4k + 3. Putting the field values in
// this order first makes every store sixteen consecutive pixels.
constexpr std::array<uint8_t, 64> InterleaveOrder()
{
    std::array<uint8_t, 64> order{};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 16; ++j)
            order[16 * k + j] = static_cast<uint8_t>(16 * (j / 4) + 4 * k + j % 4);
    return order;
}

constexpr std::array<uint8_t, 64> kInterleaveOrder = InterleaveOrder();

// 64 field values through the palette into 64 pixels. With kOneAlpha every
// entry has the same alpha and that channel needs no look-up.
// Every byte lane: the zero-masking permutes with this mask are the plain
// vpermb, whose own intrinsic trips GCC 12's uninitialised-variable warning.
constexpr __mmask64 kAll = ~__mmask64{0};

template <bool kOneAlpha>
GLOWPOND_TARGET_AVX512VBMI inline void LookUpChunk(const __m512i (&table)[4][4], __m512i alpha,
                                                   __m512i order, __m512i values, CColor *to)
{
    const __m512i value = _mm512_maskz_permutexvar_epi8(kAll, order, values);
    // Most chunks lie far from every ball's centre, where all their values are
    // below 64, or at least below 128: those need one table of 64 entries per
    // channel, or one permute of two.
    const int32_t tables = _mm512_test_epi8_mask(value, _mm512_set1_epi8(-64)) == 0 ? 1
                           : _mm512_movepi8_mask(value) == 0                        ? 2
                                                                                    : 4;
    __m512i channel[4];
    for (int c = 0; c < 4; ++c) {
        if (kOneAlpha && c == 3) {
            channel[c] = alpha;
        } else if (tables == 1) {
            channel[c] = _mm512_maskz_permutexvar_epi8(kAll, value, table[c][0]);
        } else {
            channel[c] = _mm512_permutex2var_epi8(table[c][0], value, table[c][1]);
            if (tables == 4) {
                const __m512i high = _mm512_permutex2var_epi8(table[c][2], value, table[c][3]);
                channel[c] = _mm512_mask_blend_epi8(_mm512_movepi8_mask(value), channel[c], high);
            }
        }
    }
    const __m512i bgLow = _mm512_unpacklo_epi8(channel[0], channel[1]);
    const __m512i bgHigh = _mm512_unpackhi_epi8(channel[0], channel[1]);
    const __m512i raLow = _mm512_unpacklo_epi8(channel[2], channel[3]);
    const __m512i raHigh = _mm512_unpackhi_epi8(channel[2], channel[3]);
    _mm512_storeu_si512(to, _mm512_unpacklo_epi16(bgLow, raLow));
    _mm512_storeu_si512(to + 16, _mm512_unpackhi_epi16(bgLow, raLow));
    _mm512_storeu_si512(to + 32, _mm512_unpacklo_epi16(bgHigh, raHigh));
    _mm512_storeu_si512(to + 48, _mm512_unpackhi_epi16(bgHigh, raHigh));
}

template <bool kOneAlpha>
GLOWPOND_TARGET_AVX512VBMI void RenderAvx512(CBalls balls, const CFieldStamps &stamps,
                                             const CPalette &palette, CColor *out)
{
    constexpr int32_t kChunk = 64; // values a vector holds
    const CPalettePlanes planes = SplitPalette(palette);
    // Each channel's 256 entries in four registers; a two-table permute looks
    // up 128 of them by the low seven bits of the value.
    __m512i table[4][4];
    for (int c = 0; c < 4; ++c)
        for (int t = 0; t < 4; ++t)
            table[c][t] = _mm512_load_si512(planes.channel[c] + 64 * t);
    const __m512i alpha = _mm512_set1_epi8(static_cast<char>(palette[0].a));
    const __m512i order = _mm512_loadu_si512(kInterleaveOrder.data());
    // Two rows at a time: their 1200 pixels are contiguous in the buffer and
    // take 19 conversions where row by row they would take 20.
    constexpr int32_t kPair = 2 * kFieldSize;
    // The second row's values follow the first's, and write over the scratch
    // past its end.
    alignas(64) uint8_t values[kFieldSize + kRowValueBytes<kChunk>];
    for (int32_t top = 0; top < kFieldSize; top += 2) {
        RowValues<kChunk>(StampRows(balls, stamps, top), values);
        RowValues<kChunk>(StampRows(balls, stamps, top + 1), values + kFieldSize);
        CColor *pixels = out + top * kFieldSize;
        for (int32_t x = 0; x < kPair; x = NextChunk(x, kChunk, kPair))
            LookUpChunk<kOneAlpha>(table, alpha, order, _mm512_loadu_si512(values + x), pixels + x);
    }
}

} // namespace

GLOWPOND_TARGET_AVX512VBMI void RenderFieldAvx512Vbmi(CBalls balls, const CFieldStamps &stamps,
                                                      const CPalette &palette, CColor *out)
{
    const bool oneAlpha = HasOneAlpha(palette);
    if (oneAlpha)
        RenderAvx512<true>(balls, stamps, palette, out);
    else
        RenderAvx512<false>(balls, stamps, palette, out);
}

#endif // GLOWPOND_KERNELS_X86_64
