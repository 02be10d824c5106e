#pragma once

// One row's field values, from the stamps, a vector at a time, for every
// vector width: written once with the compilers' generic vectors, and turned
// into SSE2, AVX2, NEON or WebAssembly instructions by the kernel that inlines
// it. Only the palette look-up differs enough between instruction sets to be
// written per set. (The AVX-512 VBMI kernel reads no stamps: it evaluates the
// field directly.)

#include "demo/field/kernels.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// Bytes a row of field values takes when written kBytes-wide vectors at a
// time: the last vector ends past column kFieldWidth - 1.
template <int32_t kBytes>
constexpr size_t kRowValueBytes = size_t{(kFieldWidth + kBytes - 1) / kBytes} * kBytes;

// What RowValues writes a row into: the values, and the far steps, which are
// all zeros between rows (they start so, and RowValues leaves them so).
template <int32_t kBytes> struct CRowScratch {
    alignas(kBytes) uint8_t values[kRowValueBytes<kBytes>];
    alignas(kBytes) uint8_t steps[kRowValueBytes<kBytes>] = {};
};

// Generic vectors of kBytes bytes.
template <int32_t kBytes> struct CRowVectors {
    typedef uint8_t CBytes __attribute__((vector_size(kBytes)));
};

// Lane shuffles of a vector, in place; kLane... is 0 ... lanes - 1. Vectors
// are never passed to or returned from a function here: the kernel that
// inlines these decides their registers.
namespace row_lanes {

// `to` = the lanes kIndex... of a and b, where a's lanes are 0 ... lanes - 1
// and b's follow. GCC before 12 has no __builtin_shufflevector and Clang has
// no __builtin_shuffle; both compilers turn either into the same permutation.
template <size_t... kIndex, typename CVector>
[[gnu::always_inline]] inline void Shuffle(const CVector &a, const CVector &b, CVector &to)
{
#if defined(__clang__)
    to = __builtin_shufflevector(a, b, kIndex...);
#else
    using CLane = std::remove_cvref_t<decltype(a[0])>;
    to = __builtin_shuffle(a, b, CVector{static_cast<CLane>(kIndex)...});
#endif
}

// Lane i gains lane kFrom(i), or nothing where that is past the last lane.
template <auto kFrom, typename CBytes, size_t... kLane>
[[gnu::always_inline]] inline void AddLanes(CBytes &sum, std::index_sequence<kLane...>)
{
    CBytes moved;
    Shuffle<kFrom(kLane)...>(sum, CBytes{}, moved);
    sum += moved;
}

// Lane i's source for the step of a running sum within groups of kGroup lanes
// that adds the lane kShift below, in its group; kLanes (nothing) for the
// first kShift lanes of each group.
template <size_t kLanes, size_t kGroup, size_t kShift> constexpr size_t FromBelowInGroup(size_t i)
{
    return i % kGroup >= kShift ? i - kShift : kLanes;
}

// Lane i's source for the step that adds, to each upper half of 2 * kHalf
// lanes, the last lane of its lower half; kLanes (nothing) for the lower half.
template <size_t kLanes, size_t kHalf> constexpr size_t FromLastOfLowerHalf(size_t i)
{
    return i % (2 * kHalf) >= kHalf ? i / (2 * kHalf) * (2 * kHalf) + kHalf - 1 : kLanes;
}

// Every lane becomes the sum of itself and all the lanes below it: first
// within each 16 lanes, by shifts that stay inside a 128-bit register or
// half of a wider one, then each 16 lanes gain the totals of those before.
template <int32_t kBytes>
[[gnu::always_inline]] inline void RunningSum(typename CRowVectors<kBytes>::CBytes &sum)
{
    constexpr size_t kLanes = kBytes;
    constexpr size_t kGroup = std::min<size_t>(16, kLanes);
    using CAll = std::make_index_sequence<kLanes>;
    [&]<size_t... kPower>(std::index_sequence<kPower...>)
    {
        (AddLanes<FromBelowInGroup<kLanes, kGroup, size_t{1} << kPower>>(sum, CAll()), ...);
    }
    (std::make_index_sequence<std::countr_zero(kGroup)>());
    [&]<size_t... kPower>(std::index_sequence<kPower...>)
    {
        (AddLanes<FromLastOfLowerHalf<kLanes, (kGroup << kPower)>>(sum, CAll()), ...);
    }
    (std::make_index_sequence<std::countr_zero(kLanes / kGroup)>());
}

// Every lane of `to` becomes the last lane of `from`.
template <typename CBytes, size_t... kLane>
[[gnu::always_inline]] inline void SplatLast(const CBytes &from, CBytes &to,
                                             std::index_sequence<kLane...>)
{
    Shuffle<(kLane * 0 + sizeof...(kLane) - 1)...>(from, from, to);
}

// The lanes in the opposite order.
template <typename CBytes, size_t... kLane>
[[gnu::always_inline]] inline void Reverse(CBytes &bytes, std::index_sequence<kLane...>)
{
#if defined(__x86_64__) && !defined(__SSSE3__)
    if constexpr (sizeof(CBytes) == 16) {
        // SSE2 has no byte shuffle, and the compilers make a byte reversal out
        // of scalar code: reverse the 32-bit lanes, which SSE2 shuffles, then
        // swap the halves of each by shifts, then the bytes of each half.
        typedef uint32_t CLongs __attribute__((vector_size(16)));
        typedef uint16_t CWords __attribute__((vector_size(16)));
        CLongs longs = (CLongs)bytes;
        Shuffle<3, 2, 1, 0>(longs, longs, longs);
        const CWords words = (CWords)(longs << 16 | longs >> 16);
        bytes = (CBytes)(words << 8 | words >> 8);
        return;
    }
#endif
    Shuffle<(sizeof...(kLane) - 1 - kLane)...>(bytes, bytes, bytes);
}

// Lanes `count` and above become zero.
template <typename CBytes, size_t... kLane>
[[gnu::always_inline]] inline void KeepBelow(CBytes &bytes, uint8_t count,
                                             std::index_sequence<kLane...>)
{
    const CBytes lane = {static_cast<uint8_t>(kLane)...};
    bytes &= (CBytes)(lane < CBytes{} + count);
}

} // namespace row_lanes

// The field values of the row the stamp rows describe, into
// scratch.values[0 ... kFieldWidth - 1] (and past it to the end): the far sums, as the
// running sum of their steps, then each near part added with saturation over
// its span, right of the centre read forwards and left of it backwards. The
// running sum clears each vector of steps as it reads it, a row before the
// next row's steps land there. (Cleared just before those byte additions, as
// a memset of the values, the AVX2 and SSE2 passes measured 8 % slower on a
// Zen 5.)
template <int32_t kBytes>
[[gnu::always_inline]] inline void RowValues(const CStampRows &rows, CRowScratch<kBytes> &scratch)
{
    uint8_t *const values = scratch.values;
    uint8_t *const steps = scratch.steps;
    using CBytes = typename CRowVectors<kBytes>::CBytes;
    static_assert(CFieldStamps::NearReadsFit(kBytes));
    constexpr auto kLanes = std::make_index_sequence<kBytes>();
    constexpr int32_t kEnd = static_cast<int32_t>(kRowValueBytes<kBytes>);

    AddFarSteps(rows, steps);
    // The running sum a vector at a time: within the vector, then plus the
    // last sum of the vector before.
    CBytes before{};
    for (int32_t x = 0; x < kEnd; x += kBytes) {
        CBytes sum;
        std::memcpy(&sum, steps + x, kBytes);
        const CBytes zero{};
        std::memcpy(steps + x, &zero, kBytes);
        row_lanes::RunningSum<kBytes>(sum);
        sum += before;
        std::memcpy(values + x, &sum, kBytes);
        row_lanes::SplatLast(sum, before, kLanes);
    }

    // values[x ... x + kBytes - 1] += near, saturating at 255.
    const auto addSaturated = [&](int32_t x, const CBytes &near) {
        CBytes sum;
        std::memcpy(&sum, values + x, kBytes);
        const CBytes room = ~sum; // what the byte can take before it saturates
        sum += near < room ? near : room;
        std::memcpy(values + x, &sum, kBytes);
    };
    for (const CFieldStamps::CRow &row : rows) {
        if (!row.HasNear())
            continue;
        const int32_t centre = row.centerX;
        // Chunks on multiples of kBytes, so that each reads back what one
        // earlier store wrote. A chunk reads near[d] for d up to kBytes - 1
        // outside 0 ... nearReach, where the bytes are 0.
        // On and right of the centre, column px holds near[px - centre].
        const int32_t last = std::min(centre + row.nearReach, kFieldWidth - 1);
        for (int32_t x = centre / kBytes * kBytes; x <= last; x += kBytes) {
            CBytes near;
            std::memcpy(&near, row.near + (x - centre), kBytes);
            addSaturated(x, near);
        }
        // Left of it, column px holds near[centre - px]: the bytes that end
        // on near[centre - x], reversed, less the centre column's and those
        // right of it, which the loop above has added.
        for (int32_t x = std::max(centre - row.nearReach, 0) / kBytes * kBytes; x < centre;
             x += kBytes) {
            CBytes near;
            std::memcpy(&near, row.near + (centre - x - (kBytes - 1)), kBytes);
            row_lanes::Reverse(near, kLanes);
            row_lanes::KeepBelow(near, static_cast<uint8_t>(std::min(centre - x, kBytes)), kLanes);
            addSaturated(x, near);
        }
    }
}
