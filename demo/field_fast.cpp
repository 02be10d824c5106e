#include "demo/field_fast.h"

#include "demo/field.h"
#include "demo/field_fast_kernels.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <vector>

void RenderFieldPortable(std::span<const CBall> balls, const CFieldStamps &stamps,
                         const CPalette &palette, CColor *out)
{
    // At most six terms of at most 255 each: no overflow, one clamp.
    int32_t sums[kFieldSize];
    for (int32_t py = 0; py < kFieldSize; ++py) {
        CFieldStamps::CRow rows[kBallCount];
        StampRows(balls, stamps, py, rows);
        std::fill(std::begin(sums), std::end(sums), 0);
        for (size_t i = 0; i < balls.size(); ++i) {
            const CFieldStamps::CRow &row = rows[i];
            // Column 2j is nibble 2j + farPhase, column 2j + 1 the next one.
            const uint8_t *far = row.far;
            if (row.farPhase == 0) {
                for (int32_t j = 0; j < kFieldSize / 2; ++j) {
                    sums[2 * j] += far[j] & 0x0F;
                    sums[2 * j + 1] += far[j] >> 4;
                }
            } else {
                for (int32_t j = 0; j < kFieldSize / 2; ++j) {
                    sums[2 * j] += far[j] >> 4;
                    sums[2 * j + 1] += far[j + 1] & 0x0F;
                }
            }
            if (!row.HasNear())
                continue;
            const int32_t last = std::min(row.nearLast, kFieldSize - 1);
            for (int32_t px = std::max(row.nearFirst, 0); px <= last; ++px)
                sums[px] += row.nearRow[px - row.nearFirst + CFieldStamps::kNearPad];
        }
        CColor *line = out + py * kFieldSize;
        for (int32_t px = 0; px < kFieldSize; ++px)
            line[px] = palette[std::min(sums[px], kMaxFieldValue)];
    }
}

namespace {

std::vector<EFieldPath> DetectPaths()
{
    std::vector<EFieldPath> paths;
#ifdef GLOWPOND_X86
    // These checks also ask whether the operating system saves the wide
    // registers, not only whether the CPU has them.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni"))
        paths.push_back(EFieldPath::kAvx512Vbmi);
    if (__builtin_cpu_supports("avx2"))
        paths.push_back(EFieldPath::kAvx2);
    if (__builtin_cpu_supports("sse2"))
        paths.push_back(EFieldPath::kSse2);
#endif
    paths.push_back(EFieldPath::kPortable);
    return paths;
}

} // namespace

const char *FieldPathName(EFieldPath path)
{
    switch (path) {
    case EFieldPath::kPortable:
        return "portable";
    case EFieldPath::kSse2:
        return "sse2";
    case EFieldPath::kAvx2:
        return "avx2";
    case EFieldPath::kAvx512Vbmi:
        return "avx512vbmi";
    }
    return "unknown";
}

std::span<const EFieldPath> AvailableFieldPaths()
{
    static const std::vector<EFieldPath> paths = DetectPaths();
    return paths;
}

EFieldPath BestFieldPath()
{
    return AvailableFieldPaths().front();
}

void RenderFieldFast(EFieldPath path, std::span<const CBall> balls, const CFieldStamps &stamps,
                     const CPalette &palette, CColor *out)
{
    assert(balls.size() == stamps.Count() && balls.size() <= kBallCount);
#ifndef NDEBUG
    for (size_t i = 0; i < balls.size(); ++i)
        assert(balls[i].strength == stamps.Strength(i));
#endif
    assert(std::ranges::find(AvailableFieldPaths(), path) != AvailableFieldPaths().end());
    switch (path) {
#ifdef GLOWPOND_X86
    case EFieldPath::kAvx512Vbmi:
        RenderFieldAvx512Vbmi(balls, stamps, palette, out);
        return;
    case EFieldPath::kAvx2:
        RenderFieldAvx2(balls, stamps, palette, out);
        return;
    case EFieldPath::kSse2:
        RenderFieldSse2(balls, stamps, palette, out);
        return;
#endif
    default:
        RenderFieldPortable(balls, stamps, palette, out);
        return;
    }
}

void RenderFieldFast(std::span<const CBall> balls, const CFieldStamps &stamps,
                     const CPalette &palette, CColor *out)
{
    static const EFieldPath best = BestFieldPath();
    RenderFieldFast(best, balls, stamps, palette, out);
}
