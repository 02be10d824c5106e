// The AVX2 kernel of the fast pass, compiled for its own instruction set
// through a target attribute, so that one binary carries it beside the
// baseline kernels; paths.cpp calls it only after the CPU has reported AVX2.

#include "demo/field/kernels.h"

#ifdef GLOWPOND_KERNELS_X86_64

#include "demo/field/row_values.h"

#include <immintrin.h>

#define GLOWPOND_TARGET_AVX2 __attribute__((target("avx2")))

namespace {

// The look-up works on chunks of 32 columns, and windows of 16 palette
// entries: a window's entries are one in-lane byte shuffle away.
constexpr int32_t kChunk = 32;
constexpr int32_t kWindow = 16;
// NextChunk covers a row with chunks that lie inside it.
static_assert(kChunk <= kFieldWidth,
              "GLOWPOND_FIELD_WIDTH: at least kChunk (32) pixels, the AVX2 kernel's look-up");
// The second window of a chunk starts 16 entries past its smallest value, and
// may reach 31 entries past the last one.
static_assert(CPalettePlanes::kPad >= 2 * kWindow);

// Every byte value repeated across a register, so that a window's base is one
// load away rather than a broadcast.
struct CSplats {
    alignas(32) uint8_t bytes[kPaletteSize][32];
};

constexpr CSplats MakeSplats()
{
    CSplats splats{};
    for (int v = 0; v < kPaletteSize; ++v)
        for (uint8_t &byte : splats.bytes[v])
            byte = static_cast<uint8_t>(v);
    return splats;
}

constexpr CSplats kSplats = MakeSplats();

GLOWPOND_TARGET_AVX2 inline __m256i Splat(int32_t value)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i *>(kSplats.bytes[value]));
}

// One window's colours: `index` holds each value's place in the window,
// 0x70 ... 0x7F, or 0x80 and above outside it, where the shuffle gives 0.
template <bool kOneAlpha>
GLOWPOND_TARGET_AVX2 inline void LookUpWindow(const CPalettePlanes &planes, int32_t base,
                                              __m256i index, __m256i (&bgra)[4])
{
    for (int c = 0; c < (kOneAlpha ? 3 : 4); ++c)
        bgra[c] = _mm256_or_si256(
            bgra[c],
            _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(
                                    reinterpret_cast<const __m128i *>(planes.channel[c] + base))),
                                index));
}

// The chunk's values in the order the colours come out of the interleave
// below, which works within 128-bit lanes: lane 0 takes columns 0-3, 8-11,
// 16-19 and 24-27, lane 1 the four after each.
GLOWPOND_TARGET_AVX2 inline __m256i InterleaveOrder(__m256i values)
{
    return _mm256_permutevar8x32_epi32(values, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
}

// The smallest of 32 bytes.
GLOWPOND_TARGET_AVX2 inline int32_t Smallest(__m256i values)
{
    const __m128i half =
        _mm_min_epu8(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
    const __m128i pairs = _mm_min_epu8(half, _mm_srli_epi16(half, 8));
    return _mm_cvtsi128_si32(_mm_minpos_epu16(pairs)) & 0xFF;
}

// 32 neighbouring values through the palette into 32 colours. Their values
// are close: most chunks span less than 16 values, and most of the rest less
// than 32. So the chunk is looked up in windows of 16 palette entries from its
// smallest value up, one in-lane byte shuffle per channel and window.
//
// A value v lies offset = v - base into the window from base. Adding 0x70
// with saturation leaves offsets 0 ... 15 in the low nibble with bit 7
// clear, and takes every larger one to 0x80 or above, for which the shuffle
// gives 0. So windows add up by OR.
template <bool kOneAlpha>
GLOWPOND_TARGET_AVX2 inline void LookUpChunk(const uint8_t *from, const CPalettePlanes &planes,
                                             __m256i alpha, CColor *to)
{
    const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    const int32_t base = Smallest(values);
    const __m256i offset = _mm256_sub_epi8(InterleaveOrder(values), Splat(base));
    const __m256i window = _mm256_set1_epi8(kWindow);
    const __m256i inWindow = _mm256_set1_epi8(0x70);
    __m256i bgra[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                       kOneAlpha ? alpha : _mm256_setzero_si256()};
    if (_mm256_testz_si256(offset, _mm256_set1_epi8(static_cast<char>(0xF0)))) {
        // The whole chunk in one window: the offsets are the indices.
        LookUpWindow<kOneAlpha>(planes, base, offset, bgra);
    } else {
        LookUpWindow<kOneAlpha>(planes, base, _mm256_adds_epu8(offset, inWindow), bgra);
        __m256i rest = _mm256_sub_epi8(offset, window);
        LookUpWindow<kOneAlpha>(planes, base + kWindow, _mm256_adds_epu8(rest, inWindow), bgra);
        // Rarely, near a ball's centre, a chunk spans more.
        for (int32_t step = 2 * kWindow;; step += kWindow) {
            const __m256i beyond = _mm256_subs_epu8(offset, Splat(step - 1));
            if (_mm256_testz_si256(beyond, beyond))
                break;
            rest = _mm256_sub_epi8(rest, window);
            LookUpWindow<kOneAlpha>(planes, base + step, _mm256_adds_epu8(rest, inWindow), bgra);
        }
    }
    // b, g, r, a bytes into colours, four at a time within each lane.
    const __m256i bgLow = _mm256_unpacklo_epi8(bgra[0], bgra[1]);
    const __m256i bgHigh = _mm256_unpackhi_epi8(bgra[0], bgra[1]);
    const __m256i raLow = _mm256_unpacklo_epi8(bgra[2], bgra[3]);
    const __m256i raHigh = _mm256_unpackhi_epi8(bgra[2], bgra[3]);
    auto *pixels = reinterpret_cast<__m256i *>(to);
    _mm256_storeu_si256(pixels, _mm256_unpacklo_epi16(bgLow, raLow));
    _mm256_storeu_si256(pixels + 1, _mm256_unpackhi_epi16(bgLow, raLow));
    _mm256_storeu_si256(pixels + 2, _mm256_unpacklo_epi16(bgHigh, raHigh));
    _mm256_storeu_si256(pixels + 3, _mm256_unpackhi_epi16(bgHigh, raHigh));
}

template <bool kOneAlpha>
GLOWPOND_TARGET_AVX2 void RenderAvx2(CBalls balls, const CFieldStamps &stamps,
                                     const CPalette &palette, CColor *out)
{
    const CPalettePlanes planes = SplitPalette(palette);
    const __m256i alpha = _mm256_set1_epi8(static_cast<char>(palette[0].a));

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

GLOWPOND_TARGET_AVX2 void RenderFieldAvx2(CBalls balls, const CFieldStamps &stamps,
                                          const CPalette &palette, CColor *out)
{
    if (HasOneAlpha(palette))
        RenderAvx2<true>(balls, stamps, palette, out);
    else
        RenderAvx2<false>(balls, stamps, palette, out);
}

#endif // GLOWPOND_KERNELS_X86_64
