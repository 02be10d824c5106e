// The AVX-512 VBMI kernel of the fast pass. It reads no stamps: each term is
// evaluated where it is needed, sixteen pixels a vector, in floating point
// that gives its integer quotient exactly (the proof is below). Compiled for
// its own instruction set through a target attribute; paths.cpp calls it only
// after the CPU has reported its features. avx512_intrinsics.h says how a
// build of its own runs it on any x86-64 CPU.

#include "demo/field/kernels.h"

#ifdef GLOWPOND_KERNELS_X86_64

#include "demo/field/avx512_intrinsics.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// ---- The terms ----------------------------------------------------------
//
// A pixel's terms are added up in a float that starts at kSumBase = 2^23:
// between 2^23 and 2^24 the floats are exactly the integers, so adding a term
// q' >= 0 and rounding toward zero adds floor(q'), as long as the sum stays
// below 2^24. The term floor(s / d2) therefore only needs some q' in
// [s / d2, floor(s / d2) + 1): one fused multiply-add, rounded toward zero,
// both floors the term and adds it.
//
// The sum need not stay below 2^24, whatever the ball count: a sum that
// reaches 2^24 is past kSumBase + kMaxFieldValue, and it never comes back,
// since adding q' >= 0 to a float and rounding toward zero gives at least that
// float. The clamp below makes it 255; and the true sum is then at least 255
// too, because every term before was exact and the last q' lies below its
// floor + 1. So only kSumBase + kMaxFieldValue < 2^24 matters (checked
// below, kSumClampsExactly), not kSumBase plus kBallCount times the largest
// term, which for eight balls of kDirectFastLimit passes 2^24.
//
// The fast form, for strengths up to kDirectFastLimit. Per frame, each ball's
// RN(dx^2 / s) for every column; per row, its RN(dy^2 / s). Then per pixel:
//   u  = RN(RN(dx^2 / s) + RN(dy^2 / s))   = (d2 / s)(1 + eu), |eu| a little over 2^-23
//   r  = rcp14(u)                          = (1 - e) / u,     |e| < 2^-14
//   f  = RN(2 + delta - r u)                = (1 + delta + e)(1 + ef), |ef| <= 2^-23
//   q' = r f, added by the fused multiply-add.
// (ef allows for a multiply-add that rounds twice, as an emulation may.) So
//   q' = (s / d2)(1 - e^2 + delta (1 - e))(1 + ef) / (1 + eu),
// and with delta = 2^-21, in units of 2^-24:
//   q' / (s / d2) - 1 >= 8 - 2^-4 - 2 - 2 - (less than 1) > 0, so q' >= s / d2;
//   q' / (s / d2) - 1 <= 8 + 2^-11 + 2 + 2 + (less than 1) < 13, so below 1 / s
//   for every s <= 2^20 (13 * 2^20 < 2^24). Where s / d2 is an integer m, q'
//   is below m + m / s <= m + 1; where it is not, s / d2 <= m + 1 - 1 / d2 and
//   q' <= s / d2 + 1 / d2 < m + 1. Either way floor(q') = floor(s / d2).
// kFastLeast and kFastMost below are those two bounds of q' / (s / d2),
// computed from the same error bounds, and the checks after them are these
// inequalities: the first for kFastNewton, the second for kDirectFastLimit,
// which they allow up to 1 / (kFastMost - 1), about 1.398 million; field.h
// says why kDirectFastLimit is chosen below that.
//
// The exact form, for any strength allowed: q' = min(RN(s / d2), 256), from
// the exact d2 and s (both at most 2^24: checked below). A correctly rounded
// quotient x = s / d2 comes out as the integer m above it only if m - x is at
// most half an ulp of x, which is at most x 2^-24 = s / (d2 2^24) <= 1 / d2,
// all equal only where x is a power of two of at least 16 (d2 < 2^20), an
// integer. A quotient that is not an integer lies at least 1 / d2 below m. A
// term of 256 or more makes the sum at least 256, which the clamp below makes
// 255.
//
// A ball's centre pixel (d2 = 0) comes out as NaN in the fast form and as 256
// in the exact one; the clamp below makes both 255.
constexpr float kSumBase = 0x1p23f;
constexpr float kFastNewton = 2.0f + 0x1p-21f; // 2 + delta
constexpr float kExactTermCap = 256.0f;

// ---- The proof's inequalities, compiled --------------------------------------

// The sum: the floats from kSumBase to 2^24 are the integers, and the clamp's
// threshold lies among them.
static_assert(
    std::numeric_limits<float>::radix == 2 && std::numeric_limits<float>::digits == 24,
    "kSumBase: a float has a 24-bit significand, so floats in [2^23, 2^24) are the integers");
constexpr bool kSumClampsExactly = kSumBase == 0x1p23f && kSumBase + kMaxFieldValue < 0x1p24f;
static_assert(kSumClampsExactly, "kSumBase + kMaxFieldValue is below 2^24, and kSumBase is 2^23");

// The fast form's error bounds, relative: delta, |e| (rcp14's), |ef| and |eu|
// (two roundings to nearest of a sum of two roundings, each 2^-24, and the
// double quotient's 2^-53 before them: a little over 2^-23).
constexpr double kDelta = static_cast<double>(kFastNewton) - 2.0;
constexpr double kReciprocalError = 0x1p-14;
constexpr double kNewtonError = 0x1p-23;
constexpr double kDistanceError = 0x1p-23 + 0x1p-45;
// q' / (s / d2) at its least and at its most. In doubles, these are within
// 2^-50 of the exact values, far inside the margins the checks leave.
constexpr double kFastLeast =
    (1.0 - kReciprocalError * kReciprocalError + kDelta * (1.0 - kReciprocalError)) *
    (1.0 - kNewtonError) / (1.0 + kDistanceError);
constexpr double kFastMost =
    (1.0 + kDelta * (1.0 + kReciprocalError)) * (1.0 + kNewtonError) / (1.0 - kDistanceError);
static_assert(kDelta == 0x1p-21, "kFastNewton is 2 + 2^-21");
static_assert(kFastLeast > 1.0, "kFastNewton: the fast form's q' is at least s / d2");
static_assert((kFastMost - 1.0) * kDirectFastLimit < 1.0,
              "kDirectFastLimit: the fast form's relative error, kFastMost - 1, stays below "
              "1 / kDirectFastLimit (1 / (kFastMost - 1) is about 1.398 million)");

// The exact form: d2 and s are integers a float holds exactly, and a term of
// kExactTermCap clamps.
static_assert(kLargestSquaredDistance <= (int64_t{1} << 24),
              "GLOWPOND_FIELD_WIDTH and _HEIGHT: the exact form's d2, at most "
              "kLargestSquaredDistance, is at most 2^24, exact in a float");
static_assert(kStrengthLimit <= (1 << 24),
              "kStrengthLimit is at most 2^24: the exact form's s is exact in a float, and the "
              "half ulp of s / d2 is at most 1 / d2");
static_assert(kExactTermCap > kMaxFieldValue, "kExactTermCap is above kMaxFieldValue");

constexpr int32_t kLanes = 16; // pixels a vector holds
// Every float lane: the zero-masking forms below are the plain instructions,
// whose own intrinsics trip GCC 12's uninitialised-variable warning.
constexpr __mmask16 kAllLanes = 0xFFFF;
constexpr int32_t kChunk = 64; // pixels a palette look-up takes
// The look-ups take a pair of rows at a time, and the last row alone where
// the field's height is odd.
static_assert(kChunk <= (kFieldHeight % 2 == 0 ? 2 * kFieldWidth : kFieldWidth),
              "GLOWPOND_FIELD_WIDTH: kChunk (64) pixels fit in two rows, and in one where "
              "GLOWPOND_FIELD_HEIGHT is odd, for the AVX-512 kernel's palette look-up");
// Columns a row's values are computed for: whole vectors, the last one past
// column kFieldWidth - 1.
constexpr int32_t kColumns = (kFieldWidth + kLanes - 1) / kLanes * kLanes;

// Each ball's column part of d2, per frame: RN(dx^2 / s) in the fast form,
// dx^2 in the exact one; and what a row adds to it.
struct CFrameTables {
    alignas(64) float columns[kBallCount][kColumns];
    double inverse[kBallCount]; // 1 / s, fast form
    float strength[kBallCount]; // s, exact form
    int32_t centerY[kBallCount];
};

template <bool kExact>
GLOWPOND_TARGET_AVX512VBMI void FillTables(CBalls balls, CFrameTables &tables)
{
    for (size_t i = 0; i < kBallCount; ++i) {
        const int32_t cx = balls[i].CenterX();
        tables.centerY[i] = balls[i].CenterY();
        tables.inverse[i] = 1.0 / balls[i].strength;
        tables.strength[i] = static_cast<float>(balls[i].strength);
        for (int32_t x = 0; x < kColumns; ++x) {
            const double square = static_cast<double>(x - cx) * (x - cx);
            tables.columns[i][x] = static_cast<float>(kExact ? square : square * tables.inverse[i]);
        }
    }
}

// What row py adds to each ball's column part, in every lane.
template <bool kExact>
GLOWPOND_TARGET_AVX512VBMI inline void RowParts(const CFrameTables &tables, int32_t py,
                                                __m512 (&rowPart)[kBallCount])
{
    for (size_t i = 0; i < kBallCount; ++i) {
        const double square =
            static_cast<double>(py - tables.centerY[i]) * (py - tables.centerY[i]);
        rowPart[i] =
            _mm512_set1_ps(static_cast<float>(kExact ? square : square * tables.inverse[i]));
    }
}

// The clamped field values of 16 pixels from column x of a row, as 32-bit
// integers 0 ... 255.
template <bool kExact>
GLOWPOND_TARGET_AVX512VBMI inline __m512i
FieldValues(const CFrameTables &tables, const __m512 (&rowPart)[kBallCount],
            const __m512 (&strength)[kBallCount], int32_t x)
{
    constexpr int kTowardZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    __m512 sum = _mm512_set1_ps(kSumBase);
#pragma GCC unroll kBallCount
    for (size_t i = 0; i < kBallCount; ++i) {
        const __m512 part = _mm512_add_ps(rowPart[i], _mm512_loadu_ps(tables.columns[i] + x));
        if constexpr (kExact) {
            const __m512 term = _mm512_maskz_min_ps(kAllLanes, _mm512_div_ps(strength[i], part),
                                                    _mm512_set1_ps(kExactTermCap));
            sum = _mm512_fmadd_round_ps(term, _mm512_set1_ps(1.0f), sum, kTowardZero);
        } else {
            const __m512 reciprocal = _mm512_maskz_rcp14_ps(kAllLanes, part);
            const __m512 newton = _mm512_fnmadd_ps(reciprocal, part, _mm512_set1_ps(kFastNewton));
            sum = _mm512_fmadd_round_ps(reciprocal, newton, sum, kTowardZero);
        }
    }
    // Clamped to 255; where the sum is NaN (a centre pixel), the second
    // operand of the minimum, 2^23 + 255. The integer is then the low byte.
    sum = _mm512_maskz_min_ps(kAllLanes, sum, _mm512_set1_ps(kSumBase + kMaxFieldValue));
    return _mm512_and_si512(_mm512_castps_si512(sum), _mm512_set1_epi32(0xFF));
}

// ---- The palette look-up ---------------------------------------------------

// Every byte lane, as kAllLanes.
constexpr __mmask64 kAll = ~__mmask64{0};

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

// Row py's values into values[0 ... kColumns - 1].
template <bool kExact>
GLOWPOND_TARGET_AVX512VBMI inline void RowValues(const CFrameTables &tables,
                                                 const __m512 (&strength)[kBallCount], int32_t py,
                                                 uint8_t *values)
{
    __m512 rowPart[kBallCount];
    RowParts<kExact>(tables, py, rowPart);
    for (int32_t x = 0; x < kColumns; x += kLanes)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(values + x),
                         _mm512_maskz_cvtepi32_epi8(
                             kAllLanes, FieldValues<kExact>(tables, rowPart, strength, x)));
}

template <bool kExact, bool kOneAlpha>
GLOWPOND_TARGET_AVX512VBMI void RenderAvx512(CBalls balls, const CPalette &palette, CColor *out)
{
    const CPalettePlanes planes = SplitPalette(palette);
    // Each channel's 256 entries in four registers; a two-table permute looks
    // up 128 of them by the low seven bits of the value.
    __m512i table[4][4];
    for (int c = 0; c < 4; ++c)
        for (int t = 0; t < 4; ++t)
            // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): below 256
            table[c][t] = _mm512_load_si512(planes.channel[c] + 64 * t);
    const __m512i alpha = _mm512_set1_epi8(static_cast<char>(palette[0].a));
    const __m512i order = _mm512_loadu_si512(kInterleaveOrder.data());

    CFrameTables tables;
    FillTables<kExact>(balls, tables);
    __m512 strength[kBallCount];
    for (size_t i = 0; i < kBallCount; ++i)
        strength[i] = _mm512_set1_ps(tables.strength[i]);

    // Two rows at a time: their pixels are contiguous in the buffer, and
    // take fewer look-ups than row by row (19 against 20 for 600 columns). The
    // second row's values follow the first's, and write over the scratch past
    // its end.
    constexpr int32_t kPair = 2 * kFieldWidth;
    alignas(64) uint8_t values[kFieldWidth + kColumns];
    for (int32_t top = 0; top + 1 < kFieldHeight; top += 2) {
        RowValues<kExact>(tables, strength, top, values);
        RowValues<kExact>(tables, strength, top + 1, values + kFieldWidth);
        // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): fits an int32_t
        CColor *pixels = out + top * kFieldWidth;
        for (int32_t x = 0; x < kPair; x = NextChunk(x, kChunk, kPair))
            LookUpChunk<kOneAlpha>(table, alpha, order, _mm512_loadu_si512(values + x), pixels + x);
    }
    if constexpr (kFieldHeight % 2 != 0) {
        // The last row alone.
        constexpr int32_t kLast = kFieldHeight - 1;
        RowValues<kExact>(tables, strength, kLast, values);
        // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): fits an int32_t
        CColor *pixels = out + kLast * kFieldWidth;
        for (int32_t x = 0; x < kFieldWidth; x = NextChunk(x, kChunk))
            LookUpChunk<kOneAlpha>(table, alpha, order, _mm512_loadu_si512(values + x), pixels + x);
    }
}

} // namespace

GLOWPOND_TARGET_AVX512VBMI void RenderFieldAvx512Vbmi(CBalls balls, const CFieldStamps &,
                                                      const CPalette &palette, CColor *out)
{
    const bool exact = std::any_of(balls.begin(), balls.end(), [](const CBall &ball) {
        return ball.strength > kDirectFastLimit;
    });
    const bool oneAlpha = HasOneAlpha(palette);
    if (exact)
        oneAlpha ? RenderAvx512<true, true>(balls, palette, out)
                 : RenderAvx512<true, false>(balls, palette, out);
    else
        oneAlpha ? RenderAvx512<false, true>(balls, palette, out)
                 : RenderAvx512<false, false>(balls, palette, out);
}

#endif // GLOWPOND_KERNELS_X86_64
