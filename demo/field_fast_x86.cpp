// The x86 kernels of the fast field pass. Each is compiled for its own
// instruction set through a target attribute, so one binary carries them all;
// the dispatcher calls one only after the CPU has reported its features.

#include "demo/field_fast_kernels.h"

#ifdef GLOWPOND_X86

#include <immintrin.h>

#include <array>

// SSE2 is the x86-64 baseline but not the 32-bit one.
#define GLOWPOND_TARGET_SSE2 __attribute__((target("sse2")))
#define GLOWPOND_TARGET_AVX2 __attribute__((target("avx2")))
#define GLOWPOND_TARGET_AVX512VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

// Palette colours as the words the buffer holds, for whole-colour loads.
const uint32_t *PaletteWords(const CPalette &palette)
{
    static_assert(sizeof(CPalette) == kPaletteSize * sizeof(uint32_t));
    return reinterpret_cast<const uint32_t *>(palette.data());
}

// One palette channel per 256-byte table, in memory order: b, g, r, a.
struct CPalettePlanes {
    alignas(64) uint8_t channel[4][kPaletteSize];
};

CPalettePlanes SplitPalette(const CPalette &palette)
{
    CPalettePlanes planes;
    for (int i = 0; i < kPaletteSize; ++i) {
        planes.channel[0][i] = palette[i].b;
        planes.channel[1][i] = palette[i].g;
        planes.channel[2][i] = palette[i].r;
        planes.channel[3][i] = palette[i].a;
    }
    return planes;
}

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

} // namespace

GLOWPOND_TARGET_SSE2 void RenderFieldSse2(std::span<const CBall> balls, const CFieldStamps &stamps,
                                          const CPalette &palette, CColor *out)
{
    constexpr int32_t kWidth = 16;
    const size_t count = balls.size();
    const uint32_t *colours = PaletteWords(palette);
    alignas(16) uint8_t values[kFieldSize];
    for (int32_t py = 0; py < kFieldSize; ++py) {
        const uint8_t *rows[kBallCount];
        StampRows(balls, stamps, py, rows);
        for (int32_t x = 0; x < kFieldSize; x = NextChunk(x, kWidth)) {
            __m128i sum = _mm_setzero_si128();
            for (size_t i = 0; i < count; ++i)
                sum = _mm_adds_epu8(
                    sum, _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[i] + x)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(values + x), sum);
        }
        uint32_t *line = reinterpret_cast<uint32_t *>(out + py * kFieldSize);
        for (int32_t px = 0; px < kFieldSize; ++px)
            line[px] = colours[values[px]];
    }
}

GLOWPOND_TARGET_AVX2 void RenderFieldAvx2(std::span<const CBall> balls, const CFieldStamps &stamps,
                                          const CPalette &palette, CColor *out)
{
    constexpr int32_t kWidth = 32;
    const size_t count = balls.size();
    const int *colours = reinterpret_cast<const int *>(PaletteWords(palette));
    for (int32_t py = 0; py < kFieldSize; ++py) {
        const uint8_t *rows[kBallCount];
        StampRows(balls, stamps, py, rows);
        CColor *line = out + py * kFieldSize;
        for (int32_t x = 0; x < kFieldSize; x = NextChunk(x, kWidth)) {
            __m256i sum = _mm256_setzero_si256();
            for (size_t i = 0; i < count; ++i)
                sum = _mm256_adds_epu8(
                    sum, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[i] + x)));
            const __m128i low = _mm256_castsi256_si128(sum);
            const __m128i high = _mm256_extracti128_si256(sum, 1);
            const __m128i quarters[4] = {low, _mm_srli_si128(low, 8), high,
                                         _mm_srli_si128(high, 8)};
            for (int q = 0; q < 4; ++q) {
                const __m256i index = _mm256_cvtepu8_epi32(quarters[q]);
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(line + x + 8 * q),
                                    _mm256_i32gather_epi32(colours, index, 4));
            }
        }
    }
}

GLOWPOND_TARGET_AVX512VBMI void RenderFieldAvx512Vbmi(std::span<const CBall> balls,
                                                      const CFieldStamps &stamps,
                                                      const CPalette &palette, CColor *out)
{
    constexpr int32_t kWidth = 64;
    const size_t count = balls.size();
    const CPalettePlanes planes = SplitPalette(palette);
    // Each channel's 256 entries in four registers; a two-table permute looks
    // up 128 of them by the low seven bits of the value.
    __m512i table[4][4];
    for (int c = 0; c < 4; ++c)
        for (int t = 0; t < 4; ++t)
            table[c][t] = _mm512_load_si512(planes.channel[c] + 64 * t);
    const __m512i order = _mm512_loadu_si512(kInterleaveOrder.data());

    for (int32_t py = 0; py < kFieldSize; ++py) {
        const uint8_t *rows[kBallCount];
        StampRows(balls, stamps, py, rows);
        CColor *line = out + py * kFieldSize;
        for (int32_t x = 0; x < kFieldSize; x = NextChunk(x, kWidth)) {
            __m512i sum = _mm512_setzero_si512();
            for (size_t i = 0; i < count; ++i)
                sum = _mm512_adds_epu8(sum, _mm512_loadu_si512(rows[i] + x));
            // The zero-masking form with every lane kept is the same vpermb; the
            // plain intrinsic trips GCC 12's uninitialised-variable warning.
            const __m512i value = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, sum);
            const __mmask64 upper = _mm512_movepi8_mask(value); // entries 128 ... 255
            __m512i channel[4];
            for (int c = 0; c < 4; ++c) {
                const __m512i low = _mm512_permutex2var_epi8(table[c][0], value, table[c][1]);
                const __m512i high = _mm512_permutex2var_epi8(table[c][2], value, table[c][3]);
                channel[c] = _mm512_mask_blend_epi8(upper, low, high);
            }
            const __m512i bgLow = _mm512_unpacklo_epi8(channel[0], channel[1]);
            const __m512i bgHigh = _mm512_unpackhi_epi8(channel[0], channel[1]);
            const __m512i raLow = _mm512_unpacklo_epi8(channel[2], channel[3]);
            const __m512i raHigh = _mm512_unpackhi_epi8(channel[2], channel[3]);
            _mm512_storeu_si512(line + x, _mm512_unpacklo_epi16(bgLow, raLow));
            _mm512_storeu_si512(line + x + 16, _mm512_unpackhi_epi16(bgLow, raLow));
            _mm512_storeu_si512(line + x + 32, _mm512_unpacklo_epi16(bgHigh, raHigh));
            _mm512_storeu_si512(line + x + 48, _mm512_unpackhi_epi16(bgHigh, raHigh));
        }
    }
}

#endif // GLOWPOND_X86
