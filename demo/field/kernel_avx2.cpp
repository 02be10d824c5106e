// The AVX2 kernel of the fast pass, compiled for its own instruction set
// through a target attribute, so that one binary carries it beside the
// baseline kernels; paths.cpp calls it only after the CPU has reported AVX2.

#include "demo/field/kernels.h"

#ifdef GLOWPOND_KERNELS_X86_64

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#define GLOWPOND_TARGET_AVX2 __attribute__((target("avx2")))

namespace {

// AVX2 works on groups of 64 columns: 32 far bytes of each ball hold their
// 64 nibbles. Groups start every 64 columns; the last one is pulled back to
// end on the row's end, so that it overlaps its neighbour rather than reaching
// past it.
constexpr int32_t kGroup = 64;
constexpr int32_t kGroups = (kFieldSize + kGroup - 1) / kGroup;
static_assert(kFieldSize >= kGroup && kFieldSize % 2 == 0);
static_assert(CFieldStamps::FarReadsFit(kGroup / 2) && CFieldStamps::NearReadsFit(kGroup));

constexpr int32_t GroupStart(int32_t group)
{
    return std::min(group * kGroup, kFieldSize - kGroup);
}

// The look-up works on chunks of 32 columns, and windows of 16 palette
// entries: a window's entries are one in-lane byte shuffle away.
// How many rows ahead the stamp rows are fetched into the cache: measured
// best at 2 to 4 in the demo's loop.
constexpr int32_t kPrefetchRows = 4;
constexpr int32_t kChunk = 32;
constexpr int32_t kWindow = 16;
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

// The far sums of one group, even columns and odd columns apart. Each ball's
// far bytes hold the even and the odd columns' nibbles; which nibble is which
// depends on the parity of the ball's centre column, and the first
// kLowEven rows are those whose even columns are the low nibbles.
template <int32_t kLowEven>
GLOWPOND_TARGET_AVX2 inline void FarSums(const CStampRows &rows, int32_t x, __m256i &even,
                                         __m256i &odd)
{
    const __m256i nibble = _mm256_set1_epi8(CFieldStamps::kFarLevel);
    even = _mm256_setzero_si256();
    odd = _mm256_setzero_si256();
    for (int32_t i = 0; i < kBallCount; ++i) {
        const CFieldStamps::CRow &row = rows[static_cast<size_t>(i)];
        const auto *evenBytes = reinterpret_cast<const __m256i *>(row.EvenFarBytes(x));
        const auto *oddBytes = reinterpret_cast<const __m256i *>(row.OddFarBytes(x));
        if (i < kLowEven) {
            // Both parities in the same bytes: even low, odd high.
            const __m256i bytes = _mm256_loadu_si256(evenBytes);
            even = _mm256_add_epi8(even, _mm256_and_si256(bytes, nibble));
            odd = _mm256_add_epi8(odd, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
        } else {
            // Even high, odd low in the next byte.
            even = _mm256_add_epi8(
                even,
                _mm256_and_si256(_mm256_srli_epi16(_mm256_loadu_si256(evenBytes), 4), nibble));
            odd = _mm256_add_epi8(odd, _mm256_and_si256(_mm256_loadu_si256(oddBytes), nibble));
        }
    }
}

// One row's field values into values[0 ... 599]: the far sums a group at a
// time, then each near part added with saturation over its span.
template <int32_t kLowEven>
GLOWPOND_TARGET_AVX2 void RowValuesAvx2(const CStampRows &rows, uint8_t *values)
{
    for (int32_t group = 0; group < kGroups; ++group) {
        const int32_t x = GroupStart(group);
        __m256i even;
        __m256i odd;
        FarSums<kLowEven>(rows, x, even, odd);
        // Quadwords 0, 2, 1, 3 of each, so that interleaving within lanes
        // gives columns in order.
        even = _mm256_permute4x64_epi64(even, 0xD8);
        odd = _mm256_permute4x64_epi64(odd, 0xD8);
        auto *to = reinterpret_cast<__m256i *>(values + x);
        _mm256_storeu_si256(to, _mm256_unpacklo_epi8(even, odd));
        _mm256_storeu_si256(to + 1, _mm256_unpackhi_epi8(even, odd));
    }
    for (const CFieldStamps::CRow &row : rows) {
        if (!row.HasNear())
            continue;
        const int32_t last = std::min(row.nearLast, kFieldSize - 1);
        for (int32_t x = std::max(row.nearFirst, 0) / kChunk * kChunk; x <= last; x += kChunk) {
            auto *to = reinterpret_cast<__m256i *>(values + x);
            const auto *near = reinterpret_cast<const __m256i *>(row.NearBytes(x));
            _mm256_storeu_si256(to,
                                _mm256_adds_epu8(_mm256_loadu_si256(to), _mm256_loadu_si256(near)));
        }
    }
}

using CRowValuesFunction = void (*)(const CStampRows &, uint8_t *);

template <size_t... kLowEven>
constexpr std::array<CRowValuesFunction, sizeof...(kLowEven)>
RowValuesFunctions(std::index_sequence<kLowEven...>)
{
    return {&RowValuesAvx2<static_cast<int32_t>(kLowEven)>...};
}

// Indexed by how many balls have their even columns in the low nibbles.
constexpr auto kRowValuesByLowEven = RowValuesFunctions(std::make_index_sequence<kBallCount + 1>());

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

    // The balls whose even columns are low nibbles first: which they are
    // depends only on the centre's column, so it holds for the whole frame.
    std::array<size_t, kBallCount> order;
    std::iota(order.begin(), order.end(), size_t{0});
    const auto lowEven = std::stable_partition(order.begin(), order.end(), [&](size_t i) {
        return stamps.Row(i, balls[i].CenterX(), 0).evenShift == 0;
    });
    const CRowValuesFunction rowValues =
        kRowValuesByLowEven[static_cast<size_t>(lowEven - order.begin())];

    // Room for the last near chunk, which may start up to 31 columns before
    // the row's end; what it adds past the end is never looked up.
    alignas(32) uint8_t values[kFieldSize + kChunk] = {};
    for (int32_t py = 0; py < kFieldSize; ++py) {
        CStampRows rows;
        for (size_t k = 0; k < kBallCount; ++k) {
            const CBall &ball = balls[order[k]];
            rows[k] = stamps.Row(order[k], ball.CenterX(), py - ball.CenterY());
        }
        // The stamp rows a few rows ahead, which the upload and present
        // between frames have pushed out of the caches.
        if (py + kPrefetchRows < kFieldSize)
            for (size_t k = 0; k < kBallCount; ++k) {
                const CBall &ball = balls[order[k]];
                const uint8_t *ahead =
                    stamps.Row(order[k], ball.CenterX(), py + kPrefetchRows - ball.CenterY())
                        .EvenFarBytes(0);
                for (int32_t line = 0; line <= kFieldSize / 2; line += 64)
                    _mm_prefetch(reinterpret_cast<const char *>(ahead + line), _MM_HINT_T0);
            }
        rowValues(rows, values);
        CColor *line = out + py * kFieldSize;
        for (int32_t x = 0; x < kFieldSize; x = NextChunk(x, kChunk))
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
