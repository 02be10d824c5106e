// Which fast field path this CPU runs, and the checked way into it.

#include "demo/field_fast.h"

#include "demo/field_kernels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr EFieldPath kBuiltPaths[] = {
    EFieldPath::kPortable,
#ifdef GLOWPOND_KERNELS_X86_64
    EFieldPath::kSse2,     EFieldPath::kAvx2, EFieldPath::kAvx512Vbmi,
#endif
#ifdef GLOWPOND_KERNELS_AARCH64
    EFieldPath::kNeon,
#endif
};

std::vector<EFieldPath> DetectPaths()
{
    std::vector<EFieldPath> paths;
#ifdef GLOWPOND_KERNELS_X86_64
    // These checks also ask whether the operating system saves the wide
    // registers, not only whether the CPU has them.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni"))
        paths.push_back(EFieldPath::kAvx512Vbmi);
    if (__builtin_cpu_supports("avx2"))
        paths.push_back(EFieldPath::kAvx2);
    paths.push_back(EFieldPath::kSse2); // every x86-64 CPU has it
#endif
#ifdef GLOWPOND_KERNELS_AARCH64
    paths.push_back(EFieldPath::kNeon); // every aarch64 CPU has it
#endif
    paths.push_back(EFieldPath::kPortable);
    return paths;
}

[[noreturn]] void Misuse(const char *what)
{
    std::fprintf(stderr, "RenderFieldFast: %s\n", what);
    std::abort();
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
    case EFieldPath::kNeon:
        return "neon";
    }
    return "unknown";
}

std::span<const EFieldPath> BuiltFieldPaths()
{
    return kBuiltPaths;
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

void RenderFieldFast(EFieldPath path, std::span<const CBall, kBallCount> balls,
                     const CFieldStamps &stamps, const CPalette &palette, CColor *out)
{
    // Both checks are a handful of comparisons per frame, so every build makes them.
    if (!stamps.BuiltFor(balls))
        Misuse("the stamps were built for balls of other strengths");
    if (std::ranges::find(AvailableFieldPaths(), path) == AvailableFieldPaths().end())
        Misuse("this CPU cannot run the path asked for");
    switch (path) {
#ifdef GLOWPOND_KERNELS_X86_64
    case EFieldPath::kAvx512Vbmi:
        return RenderFieldAvx512Vbmi(balls, stamps, palette, out);
    case EFieldPath::kAvx2:
        return RenderFieldAvx2(balls, stamps, palette, out);
    case EFieldPath::kSse2:
        return RenderFieldSse2(balls, stamps, palette, out);
#endif
#ifdef GLOWPOND_KERNELS_AARCH64
    case EFieldPath::kNeon:
        return RenderFieldNeon(balls, stamps, palette, out);
#endif
    default:
        return RenderFieldPortable(balls, stamps, palette, out);
    }
}
