// The table of the fast pass's paths, which of them a CPU runs, and the
// checked way into them.

#include "demo/field/field.h"

#include "demo/field/kernels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

// Six rows, read at start-up: the fields stay in the order a row reads, padding and all.
struct CPathRow { // NOLINT(clang-analyzer-optin.performance.Padding)
    EFieldPath path;
    const char *name;
    CCpuFeatures needs;   // what the kernel needs beyond its architecture's baseline
    CFieldKernel *kernel; // null where this build lacks the path
};

#ifdef GLOWPOND_KERNELS_X86_64
#define GLOWPOND_X86_64(what) what
#else
#define GLOWPOND_X86_64(what) nullptr
#endif

#ifdef GLOWPOND_KERNELS_AARCH64
#define GLOWPOND_AARCH64(what) what
#else
#define GLOWPOND_AARCH64(what) nullptr
#endif

#ifdef GLOWPOND_KERNELS_WASM_SIMD128
#define GLOWPOND_WASM_SIMD128(what) what
#else
#define GLOWPOND_WASM_SIMD128(what) nullptr
#endif

// Every path, fastest first as measured in the demo's loop on an AMD EPYC
// Zen 5, which runs all four x86-64 paths (CHANGELOG.md, 1.0), where
// presenting each frame pushes the stamps and the frame out of the caches: a
// CPU runs the first one that this build carries and whose needs it has.
// Every x86-64 CPU has SSE2, and every aarch64 CPU has NEON. A browser that
// loads a module with WebAssembly SIMD runs it.
constexpr CPathRow kPaths[] = {
    {EFieldPath::kAvx512Vbmi, "avx512vbmi", kCpuAvx512Vbmi, GLOWPOND_X86_64(RenderFieldAvx512Vbmi)},
    {EFieldPath::kAvx2, "avx2", kCpuAvx2, GLOWPOND_X86_64(RenderFieldAvx2)},
    {EFieldPath::kSse2, "sse2", 0, GLOWPOND_X86_64(RenderFieldSse2)},
    {EFieldPath::kNeon, "neon", 0, GLOWPOND_AARCH64(RenderFieldNeon)},
    {EFieldPath::kWasmSimd128, "wasm-simd128", 0, GLOWPOND_WASM_SIMD128(RenderFieldWasmSimd128)},
    {EFieldPath::kPortable, "portable", 0, RenderFieldPortable},
};

// Whether `path` is one of EFieldPath's values. The switch has no default, so
// that the compiler flags a path added to EFieldPath and not here; the
// static_assert below then asks for its row.
constexpr bool IsPath(EFieldPath path)
{
    switch (path) {
    case EFieldPath::kPortable:
    case EFieldPath::kSse2:
    case EFieldPath::kAvx2:
    case EFieldPath::kAvx512Vbmi:
    case EFieldPath::kNeon:
    case EFieldPath::kWasmSimd128:
        return true;
    }
    return false;
}

constexpr bool OneRowPerPath()
{
    for (int value = 0; value <= UINT8_MAX; ++value) {
        const auto path = static_cast<EFieldPath>(value);
        const auto rows = std::count_if(std::begin(kPaths), std::end(kPaths),
                                        [&](const CPathRow &row) { return row.path == path; });
        if (rows != (IsPath(path) ? 1 : 0))
            return false;
    }
    return true;
}
static_assert(OneRowPerPath(), "each path has one row in kPaths");
static_assert(kPaths[std::size(kPaths) - 1].path == EFieldPath::kPortable &&
                  kPaths[std::size(kPaths) - 1].needs == 0,
              "the portable path, which every CPU runs, comes last");

const CPathRow &RowOf(EFieldPath path)
{
    return *std::find_if(std::begin(kPaths), std::end(kPaths),
                         [&](const CPathRow &row) { return row.path == path; });
}

std::vector<EFieldPath> PathsWhere(bool (*keep)(const CPathRow &, CCpuFeatures),
                                   CCpuFeatures features = 0)
{
    std::vector<EFieldPath> paths;
    for (const CPathRow &row : kPaths)
        if (keep(row, features))
            paths.push_back(row.path);
    return paths;
}

bool Runnable(const CPathRow &row, CCpuFeatures features)
{
    return row.kernel != nullptr && (row.needs & ~features) == 0;
}

[[noreturn]] void Refuse(const char *what)
{
    std::fprintf(stderr, "RenderFieldFast: %s\n", what);
    std::abort();
}

} // namespace

const char *FieldPathName(EFieldPath path)
{
    return RowOf(path).name;
}

std::span<const EFieldPath> FieldPaths()
{
    static const std::vector<EFieldPath> paths =
        PathsWhere([](const CPathRow &, CCpuFeatures) { return true; });
    return paths;
}

std::span<const EFieldPath> BuiltFieldPaths()
{
    static const std::vector<EFieldPath> paths =
        PathsWhere([](const CPathRow &row, CCpuFeatures) { return row.kernel != nullptr; });
    return paths;
}

CCpuFeatures CpuFeatures()
{
    CCpuFeatures features = 0;
#ifdef GLOWPOND_KERNELS_X86_64
    // These checks also ask whether the operating system saves the wide
    // registers, not only whether the CPU has them.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        features |= kCpuAvx2;
#ifdef GLOWPOND_EMULATE_AVX512
    features |= kCpuAvx512Vbmi; // the kernel is SIMDe's portable code here (avx512_intrinsics.h)
#else
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        features |= kCpuAvx512Vbmi;
#endif
#endif
    return features;
}

std::span<const EFieldPath> AvailableFieldPaths()
{
    static const std::vector<EFieldPath> paths = PathsWhere(Runnable, CpuFeatures());
    return paths;
}

EFieldPath BestFieldPath(CCpuFeatures features)
{
    return PathsWhere(Runnable, features).front();
}

EFieldPath BestFieldPath()
{
    return AvailableFieldPaths().front();
}

void RenderFieldFast(EFieldPath path, CBalls balls, const CFieldStamps &stamps,
                     const CPalette &palette, CColor *out)
{
    // The checks are a handful of comparisons per frame, so every build makes them.
    if (!stamps.BuiltFor(balls))
        Refuse("the stamps were built for balls of other strengths");
    const CPathRow &row = RowOf(path);
    if (row.kernel == nullptr)
        Refuse("this build has no kernel for the path asked for");
    const std::span<const EFieldPath> available = AvailableFieldPaths();
    if (std::find(available.begin(), available.end(), path) == available.end())
        Refuse("this CPU cannot run the path asked for");
    row.kernel(balls, stamps, palette, out);
}
