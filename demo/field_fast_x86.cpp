// The x86 kernels of the fast field pass. Each is compiled for its own
// instruction set through a target attribute, so one binary carries them all;
// the dispatcher calls one only after the CPU has reported its features.

#include "demo/field_fast_kernels.h"

#ifdef GLOWPOND_X86

#include <immintrin.h>

#include <algorithm>
#include <array>

// SSE2 is the x86-64 baseline but not the 32-bit one.
#define GLOWPOND_TARGET_SSE2 __attribute__((target("sse2")))
#define GLOWPOND_TARGET_AVX2 __attribute__((target("avx2")))
#define GLOWPOND_TARGET_AVX512VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi,gfni")))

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

// Field values of one row, written a whole vector at a time: the last far
// group reaches column 639 and a near chunk can start at 599.
constexpr size_t kValueBytes = 704;

// Where a ball's near part is added to a row of field values, kWidth bytes
// at a time: chunks that start on multiples of kWidth, from `first` to `last`
// inclusive, so that each chunk reads back what one earlier store wrote.
// False when the row has no near part.
template <int32_t kWidth>
inline bool NearChunks(const CFieldStamps::CRow &row, int32_t &first, int32_t &last)
{
    static_assert(kWidth <= CFieldStamps::kNearPad);
    if (!row.HasNear())
        return false;
    first = std::max(row.nearFirst, 0);
    first -= first % kWidth;
    last = std::min(row.nearLast, kFieldSize - 1);
    return true;
}

// Shift counts that bring each ball's nibbles down for the SSE2 and AVX2
// paths: even columns start on the nibble farPhase, odd ones on the next.
inline void FarShifts(const CFieldStamps::CRow *rows, size_t count, __m128i *evenShift,
                      __m128i *oddShift)
{
    for (size_t i = 0; i < count; ++i) {
        evenShift[i] = _mm_cvtsi32_si128(4 * rows[i].farPhase);
        oddShift[i] = _mm_cvtsi32_si128(4 - 4 * rows[i].farPhase);
    }
}

// The near bytes of columns x ... x + 127 or fewer; x may lie up to
// kNearPad columns outside the row's near span.
inline const uint8_t *NearBytes(const CFieldStamps::CRow &row, int32_t x)
{
    return row.nearRow + (x - row.nearFirst + CFieldStamps::kNearPad);
}

} // namespace

GLOWPOND_TARGET_SSE2 void RenderFieldSse2(std::span<const CBall> balls, const CFieldStamps &stamps,
                                          const CPalette &palette, CColor *out)
{
    constexpr int32_t kGroup = 32; // pixels from 16 bytes of each far row
    const size_t count = balls.size();
    const uint32_t *colours = PaletteWords(palette);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    alignas(16) uint8_t values[kValueBytes];
    for (int32_t py = 0; py < kFieldSize; ++py) {
        CFieldStamps::CRow rows[kBallCount];
        StampRows(balls, stamps, py, rows);
        __m128i evenShift[kBallCount];
        __m128i oddShift[kBallCount];
        FarShifts(rows, count, evenShift, oddShift);
        for (int32_t x = 0; x < kFieldSize; x += kGroup) {
            __m128i even = _mm_setzero_si128();
            __m128i odd = _mm_setzero_si128();
            for (size_t i = 0; i < count; ++i) {
                const uint8_t *bytes = rows[i].far + x / 2;
                const __m128i evenBytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
                const __m128i oddBytes =
                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + rows[i].farPhase));
                even = _mm_add_epi8(even,
                                    _mm_and_si128(_mm_srl_epi16(evenBytes, evenShift[i]), nibble));
                odd =
                    _mm_add_epi8(odd, _mm_and_si128(_mm_srl_epi16(oddBytes, oddShift[i]), nibble));
            }
            _mm_store_si128(reinterpret_cast<__m128i *>(values + x), _mm_unpacklo_epi8(even, odd));
            _mm_store_si128(reinterpret_cast<__m128i *>(values + x + 16),
                            _mm_unpackhi_epi8(even, odd));
        }
        for (size_t i = 0; i < count; ++i) {
            int32_t first = 0;
            int32_t last = 0;
            if (!NearChunks<16>(rows[i], first, last))
                continue;
            for (int32_t x = first; x <= last; x += 16) {
                __m128i *chunk = reinterpret_cast<__m128i *>(values + x);
                const __m128i near =
                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(NearBytes(rows[i], x)));
                _mm_store_si128(chunk, _mm_adds_epu8(_mm_load_si128(chunk), near));
            }
        }
        uint32_t *line = reinterpret_cast<uint32_t *>(out + py * kFieldSize);
        for (int32_t px = 0; px < kFieldSize; ++px)
            line[px] = colours[values[px]];
    }
}

GLOWPOND_TARGET_AVX2 void RenderFieldAvx2(std::span<const CBall> balls, const CFieldStamps &stamps,
                                          const CPalette &palette, CColor *out)
{
    constexpr int32_t kGroup = 64; // pixels from 32 bytes of each far row
    const size_t count = balls.size();
    const int *colours = reinterpret_cast<const int *>(PaletteWords(palette));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    alignas(32) uint8_t values[kValueBytes];
    for (int32_t py = 0; py < kFieldSize; ++py) {
        CFieldStamps::CRow rows[kBallCount];
        StampRows(balls, stamps, py, rows);
        __m128i evenShift[kBallCount];
        __m128i oddShift[kBallCount];
        FarShifts(rows, count, evenShift, oddShift);
        for (int32_t x = 0; x < kFieldSize; x += kGroup) {
            __m256i even = _mm256_setzero_si256();
            __m256i odd = _mm256_setzero_si256();
            for (size_t i = 0; i < count; ++i) {
                const uint8_t *bytes = rows[i].far + x / 2;
                const __m256i evenBytes =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes));
                const __m256i oddBytes =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + rows[i].farPhase));
                even = _mm256_add_epi8(
                    even, _mm256_and_si256(_mm256_srl_epi16(evenBytes, evenShift[i]), nibble));
                odd = _mm256_add_epi8(
                    odd, _mm256_and_si256(_mm256_srl_epi16(oddBytes, oddShift[i]), nibble));
            }
            // The unpacks work within 128-bit lanes: low holds columns 0-15
            // and 32-47 of the group, high 16-31 and 48-63.
            const __m256i low = _mm256_unpacklo_epi8(even, odd);
            const __m256i high = _mm256_unpackhi_epi8(even, odd);
            _mm256_store_si256(reinterpret_cast<__m256i *>(values + x),
                               _mm256_permute2x128_si256(low, high, 0x20));
            _mm256_store_si256(reinterpret_cast<__m256i *>(values + x + 32),
                               _mm256_permute2x128_si256(low, high, 0x31));
        }
        for (size_t i = 0; i < count; ++i) {
            int32_t first = 0;
            int32_t last = 0;
            if (!NearChunks<32>(rows[i], first, last))
                continue;
            for (int32_t x = first; x <= last; x += 32) {
                __m256i *chunk = reinterpret_cast<__m256i *>(values + x);
                const __m256i near =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(NearBytes(rows[i], x)));
                _mm256_store_si256(chunk, _mm256_adds_epu8(_mm256_load_si256(chunk), near));
            }
        }
        CColor *line = out + py * kFieldSize;
        for (int32_t x = 0; x < kFieldSize; x = NextChunk(x, 32)) {
            const __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(values + x));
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

namespace {

// The GF(2) affine map that moves one nibble of every byte, the high one or
// the low one, into that byte's low four bits and clears the rest: result bit
// i is source bit i + 4 for the high nibble, i for the low one, i < 4.
constexpr int64_t NibbleMatrix(bool high)
{
    uint64_t matrix = 0;
    for (int i = 0; i < 4; ++i)
        matrix |= uint64_t{1} << (i + (high ? 4 : 0)) << (8 * (7 - i));
    return static_cast<int64_t>(matrix);
}

// Entry j of the two tables takes column j (and 64 + j) of a group of 128
// from the even columns' sums (entries 0-63) and the odd ones' (64-127).
constexpr std::array<std::array<uint8_t, 64>, 2> EvenOddInterleave()
{
    std::array<std::array<uint8_t, 64>, 2> order{};
    for (int half = 0; half < 2; ++half)
        for (int j = 0; j < 64; ++j) {
            const int column = 64 * half + j;
            order[half][j] = static_cast<uint8_t>(column % 2 == 0 ? column / 2 : 64 + column / 2);
        }
    return order;
}

constexpr auto kEvenOddInterleave = EvenOddInterleave();

// 64 field values through the palette into 64 pixels. With kOneAlpha every
// entry has the same alpha and that channel needs no look-up.
template <bool kOneAlpha>
GLOWPOND_TARGET_AVX512VBMI inline void ConvertChunk(const __m512i (&table)[4][4], __m512i alpha,
                                                    __m512i order, __m512i values, CColor *to)
{
    // The zero-masking form with every lane kept is the same vpermb; the
    // plain intrinsic trips GCC 12's uninitialised-variable warning.
    const __m512i value = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, values);
    const __mmask64 upper = _mm512_movepi8_mask(value); // entries 128 ... 255
    __m512i channel[4];
    for (int c = 0; c < 4; ++c) {
        if (kOneAlpha && c == 3) {
            channel[c] = alpha;
            continue;
        }
        const __m512i low = _mm512_permutex2var_epi8(table[c][0], value, table[c][1]);
        const __m512i high = _mm512_permutex2var_epi8(table[c][2], value, table[c][3]);
        channel[c] = _mm512_mask_blend_epi8(upper, low, high);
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
GLOWPOND_TARGET_AVX512VBMI void RenderAvx512(std::span<const CBall> balls,
                                             const CFieldStamps &stamps, const CPalette &palette,
                                             CColor *out)
{
    constexpr int32_t kGroup = 128; // pixels from 64 bytes of each far row
    const size_t count = balls.size();
    const CPalettePlanes planes = SplitPalette(palette);
    // Each channel's 256 entries in four registers; a two-table permute looks
    // up 128 of them by the low seven bits of the value.
    __m512i table[4][4];
    for (int c = 0; c < 4; ++c)
        for (int t = 0; t < 4; ++t)
            table[c][t] = _mm512_load_si512(planes.channel[c] + 64 * t);
    const __m512i alpha = _mm512_set1_epi8(static_cast<char>(palette[0].a));
    const __m512i order = _mm512_loadu_si512(kInterleaveOrder.data());
    const __m512i interleave[2] = {_mm512_loadu_si512(kEvenOddInterleave[0].data()),
                                   _mm512_loadu_si512(kEvenOddInterleave[1].data())};
    // Two rows at a time: their 1200 pixels are contiguous in the buffer and
    // take 19 conversions where row by row they would take 20.
    constexpr int32_t kPair = 2 * kFieldSize;
    alignas(64) uint8_t values[kFieldSize + kValueBytes];

    for (int32_t top = 0; top < kFieldSize; top += 2) {
        for (int32_t r = 0; r < 2; ++r) {
            CFieldStamps::CRow rows[kBallCount];
            StampRows(balls, stamps, top + r, rows);
            __m512i evenNibble[kBallCount];
            __m512i oddNibble[kBallCount];
            for (size_t i = 0; i < count; ++i) {
                evenNibble[i] = _mm512_set1_epi64(NibbleMatrix(rows[i].farPhase == 1));
                oddNibble[i] = _mm512_set1_epi64(NibbleMatrix(rows[i].farPhase == 0));
            }
            // The first row's last group spills into the second's values,
            // which the second row then writes over.
            uint8_t *rowValues = values + r * kFieldSize;
            for (int32_t x = 0; x < kFieldSize; x += kGroup) {
                __m512i even = _mm512_setzero_si512();
                __m512i odd = _mm512_setzero_si512();
                for (size_t i = 0; i < count; ++i) {
                    const uint8_t *bytes = rows[i].far + x / 2;
                    even = _mm512_add_epi8(even, _mm512_gf2p8affine_epi64_epi8(
                                                     _mm512_loadu_si512(bytes), evenNibble[i], 0));
                    odd = _mm512_add_epi8(
                        odd, _mm512_gf2p8affine_epi64_epi8(
                                 _mm512_loadu_si512(bytes + rows[i].farPhase), oddNibble[i], 0));
                }
                __m512i low = _mm512_permutex2var_epi8(even, interleave[0], odd);
                __m512i high = _mm512_permutex2var_epi8(even, interleave[1], odd);
                // Near parts are added here, in registers, for the balls whose
                // near window this group meets.
                for (size_t i = 0; i < count; ++i) {
                    const CFieldStamps::CRow &row = rows[i];
                    if (!row.HasNear() || x + kGroup <= row.nearFirst || x > row.nearLast)
                        continue;
                    const uint8_t *near = NearBytes(row, x);
                    low = _mm512_adds_epu8(low, _mm512_loadu_si512(near));
                    high = _mm512_adds_epu8(high, _mm512_loadu_si512(near + 64));
                }
                _mm512_storeu_si512(rowValues + x, low);
                _mm512_storeu_si512(rowValues + x + 64, high);
            }
        }
        CColor *pixels = out + top * kFieldSize;
        for (int32_t x = 0; x < kPair; x = NextChunk(x, 64, kPair))
            ConvertChunk<kOneAlpha>(table, alpha, order, _mm512_loadu_si512(values + x),
                                    pixels + x);
    }
}

} // namespace

GLOWPOND_TARGET_AVX512VBMI void RenderFieldAvx512Vbmi(std::span<const CBall> balls,
                                                      const CFieldStamps &stamps,
                                                      const CPalette &palette, CColor *out)
{
    const bool oneAlpha = std::ranges::all_of(
        palette, [&](const CColor &colour) { return colour.a == palette[0].a; });
    if (oneAlpha)
        RenderAvx512<true>(balls, stamps, palette, out);
    else
        RenderAvx512<false>(balls, stamps, palette, out);
}

#endif // GLOWPOND_X86
