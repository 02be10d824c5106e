#pragma once

// One row's field values, from the stamps, a vector at a time, for every
// vector width: written once with the compilers' generic vectors, and turned
// into SSE2 or NEON instructions by the kernel that inlines it. Only the
// palette look-up differs enough between instruction sets to be written per
// set. (The AVX2 kernel sums the far parts its own way, sorted by the parity
// of the balls' centres, for constant shifts.)

#include "demo/field/kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// Generic vectors of kBytes bytes, and of the same bytes as 16-bit lanes.
template <int32_t kBytes> struct CRowVectors {
    typedef uint8_t CBytes __attribute__((vector_size(kBytes)));
    typedef uint16_t CWords __attribute__((vector_size(kBytes)));
};

// Bytes a row of field values takes when written kBytes-wide vectors at a time.
template <int32_t kBytes>
constexpr size_t kRowValueBytes = (kFieldSize + 2 * kBytes - 1) / (2 * kBytes) * (2 * kBytes);

// The field values of the row the stamp rows describe, into values[0 ... 599]
// (and scratch up to kRowValueBytes<kBytes>): the far parts of every ball in
// groups of 2 * kBytes columns, then each near part added with saturation.
//
// Vectors are never passed to or returned from a function here: the kernel
// that inlines this decides their registers.
template <int32_t kBytes>
[[gnu::always_inline]] inline void RowValues(const CStampRows &rows, uint8_t *values)
{
    using CBytes = typename CRowVectors<kBytes>::CBytes;
    using CWords = typename CRowVectors<kBytes>::CWords;
    static_assert(CFieldStamps::FarReadsFit(kBytes) && CFieldStamps::NearReadsFit(kBytes));
    const CBytes nibble = CBytes{} + static_cast<uint8_t>(CFieldStamps::kFarLevel);

    for (int32_t x = 0; x < kFieldSize; x += 2 * kBytes) {
        CBytes even{};
        CBytes odd{};
        for (const CFieldStamps::CRow &row : rows) {
            // Bytes have no shift of their own: shift 16-bit lanes and mask
            // off what crossed over from the neighbouring byte.
            CWords evenFar;
            CWords oddFar;
            std::memcpy(&evenFar, row.EvenFarBytes(x), kBytes);
            std::memcpy(&oddFar, row.OddFarBytes(x), kBytes);
            even += (CBytes)(evenFar >> row.evenShift) & nibble;
            odd += (CBytes)(oddFar >> row.oddShift) & nibble;
        }
        // even[0], odd[0], even[1], odd[1], ...: the group's columns in order,
        // a vector of them at a time.
        [&]<size_t... kIndex>(std::index_sequence<kIndex...>)
        {
            const CBytes low =
                __builtin_shufflevector(even, odd, (kIndex % 2 * kBytes + kIndex / 2)...);
            const CBytes high = __builtin_shufflevector(
                even, odd, (kIndex % 2 * kBytes + kBytes / 2 + kIndex / 2)...);
            std::memcpy(values + x, &low, kBytes);
            std::memcpy(values + x + kBytes, &high, kBytes);
        }
        (std::make_index_sequence<kBytes>());
    }

    for (const CFieldStamps::CRow &row : rows) {
        if (!row.HasNear())
            continue;
        // Chunks on multiples of kBytes, so that each reads back what one
        // earlier store wrote.
        const int32_t first = std::max(row.nearFirst, 0) / kBytes * kBytes;
        const int32_t last = std::min(row.nearLast, kFieldSize - 1);
        for (int32_t x = first; x <= last; x += kBytes) {
            CBytes sum;
            CBytes near;
            std::memcpy(&sum, values + x, kBytes);
            std::memcpy(&near, row.NearBytes(x), kBytes);
            const CBytes room = ~sum; // what the byte can take before it saturates
            sum += near < room ? near : room;
            std::memcpy(values + x, &sum, kBytes);
        }
    }
}
