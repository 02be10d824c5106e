#pragma once

// The field engine, as the rest of the program sees it: the largest field
// value, the reference pass, the stamps that most paths of the fast pass read, the
// paths the fast pass can take and its checked entry point. README.md beside
// this file says what "pass", "path" and "kernel" mean here.

#include "demo/ball.h"
#include "demo/palette.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// ---- The bounds the passes rest on ----------------------------------------
//
// Each kernel checks its own beside its code (kernels.h, row_values.h,
// kernel_*.cpp; kernel_avx512.cpp with its proof). These are the ones every
// pass shares.

// The squared distance in pixels from a ball's centre to any pixel of the
// field, dx^2 + dy^2, at most this.
constexpr int64_t kLargestSquaredDistance =
    int64_t{kFieldWidth - 1} * (kFieldWidth - 1) + int64_t{kFieldHeight - 1} * (kFieldHeight - 1);
static_assert(
    kLargestSquaredDistance <= INT32_MAX,
    "GLOWPOND_FIELD_WIDTH and _HEIGHT: a squared distance across the field is an int32_t");
// A pixel's index in a frame, px + py * kFieldWidth, as the passes compute it.
static_assert(int64_t{kFieldWidth} * kFieldHeight <= INT32_MAX,
              "GLOWPOND_FIELD_WIDTH times _HEIGHT: a pixel's index is an int32_t");
// FieldValue adds up kBallCount terms of at most their strength before it clamps.
static_assert(int64_t{kBallCount} * kStrengthLimit <= INT32_MAX,
              "GLOWPOND_BALL_COUNT times kStrengthLimit: FieldValue's sum is an int32_t");
constexpr int32_t kMaxFieldValue = 255; // selects the last palette entry
static_assert(kMaxFieldValue == kPaletteSize - 1);
// The vector kernels clamp by adding bytes with saturation.
static_assert(kMaxFieldValue == UINT8_MAX);

// The balls of a frame: the fast pass and its stamps take exactly kBallCount.
using CBalls = std::span<const CBall, kBallCount>;

// ---- The reference pass ---------------------------------------------------

// The clamped field of the balls at pixel (px, py): the sum of each ball's
// strength / d2, every term truncated on its own, 255 on a ball's centre pixel.
int32_t FieldValue(std::span<const CBall> balls, int32_t px, int32_t py);

// The plain evaluation of a whole frame: FieldValue at every pixel, through the
// palette, into a kFieldWidth x kFieldHeight row-major buffer. It defines the
// frame that every path of the fast pass gives.
void RenderFieldReference(std::span<const CBall> balls, const CPalette &palette, CColor *out);

// ---- The stamps -------------------------------------------------------------

// What the fast pass adds up instead of dividing: each ball's clamped term,
// min(255, strength / d2) and 255 on its centre pixel, at every offset from
// its centre that the field can hold, built once from the balls'
// strengths. The term depends on nothing else, so as long as the strengths
// stay those of the build, a frame needs no division: its field value is the
// saturating sum of the balls' terms at that pixel. That sum equals the plain
// clamp of the plain sum because no term is negative.
//
// Each term is held in two parts that add up to it, and a ball's parts are the
// same left and right of its centre, as above and below it, so only offsets
// |dx| and |dy| are kept.
//
// The far part, the term clamped to kFarLevel, is a step function of |dx| along
// a row: it is at least k exactly where dx^2 <= strength / k - dy^2. So the
// row keeps, for each level k = 1 ... 15, the radius of the run of columns
// where the part reaches k, and a row's far sums come from the runs of all the
// balls: +1 where a run starts, -1 past its end, added up along the row. The
// far parts add up to at most kBallCount * kFarLevel (90 for six balls), so
// their sums need no clamp, in a byte (checked below).
//
// The near part, the rest, is a byte, and only exists within
// isqrt(strength / 16) of the centre on each axis, where terms exceed
// kFarLevel: a quarter window of |dx| and |dy| round each ball.
//
// This class is the one place that knows how the parts are laid out: kernels
// reach them through CRow.
class CFieldStamps {
public:
    // The largest |dx| or |dy|: the near window is square, so one reach
    // serves both axes.
    static constexpr int32_t kReach = (kFieldWidth > kFieldHeight ? kFieldWidth : kFieldHeight) - 1;
    static_assert(kReach <= INT16_MAX,
                  "GLOWPOND_FIELD_WIDTH and _HEIGHT: a far radius, at most kReach, is an int16_t");
    static constexpr int32_t kFarLevel = 15; // largest far part
    // The far steps and far sums are bytes that wrap (kernels.h, AddFarSteps):
    // exact while every far sum, at most kBallCount * kFarLevel, is one.
    static_assert(int64_t{kBallCount} * kFarLevel <= UINT8_MAX,
                  "GLOWPOND_BALL_COUNT times kFarLevel: the far parts add up in a byte, unclamped");
    static_assert(kMaxFieldValue - kFarLevel <= UINT8_MAX, "a near part is a byte");
    // Zero bytes before and after each near row, so that a vector read that
    // starts or ends up to kNearPad - 1 bytes outside the row reads zeros.
    static constexpr int32_t kNearPad = 64;
    static constexpr bool NearReadsFit(int32_t chunkBytes) { return chunkBytes <= kNearPad; }

    // Entries of a far row: the radii of levels 1 ... kFarLevel, then -1.
    static constexpr int32_t kRadiiRow = kFarLevel + 1;

    // One ball's parts along one field row, dy pixels below (or above) its
    // centre, for columns px = 0 ... kFieldWidth - 1.
    struct CRow {
        // The far part is at least k, for k = 1 ... kFarLevel, exactly on the
        // columns |px - centerX| <= radii[k - 1]; a level that reaches no
        // column of the row has radius -1. The radii do not grow with k, and
        // radii[kFarLevel] is -1.
        const int16_t *radii;
        // The near part at |px - centerX| = d is near[d], for d = 0 ...
        // nearReach, with kNearPad zero bytes on each side: near[-kNearPad]
        // ... near[nearReach + kNearPad] may be read. When the row misses the
        // ball's near window, nearReach is -1 and near is null.
        const uint8_t *near;
        int32_t centerX; // the ball's centre column
        int32_t nearReach;

        bool HasNear() const { return nearReach >= 0; }

        // |px - centerX|, what both parts are indexed by.
        int32_t Offset(int32_t px) const { return px < centerX ? centerX - px : px - centerX; }

        // The two parts at one column, one at a time.
        int32_t Far(int32_t px) const
        {
            int32_t level = 0;
            while (radii[level] >= Offset(px)) // radii[kFarLevel] is -1
                ++level;
            return level;
        }
        int32_t Near(int32_t px) const { return Offset(px) > nearReach ? 0 : near[Offset(px)]; }
    };

    // A ball whose strength is not allowed (StrengthAllowed) ends the process
    // with a message.
    explicit CFieldStamps(CBalls balls);

    // Whether these balls have the strengths the stamps were built for.
    bool BuiltFor(CBalls balls) const;
    size_t Bytes() const { return radii.size() * sizeof(int16_t) + near.size(); }

    // Ball `ball`'s parts along the row dy pixels from its centre, which is on
    // column centerX: centerX in 0 ... kFieldWidth - 1, |dy| in 0 ...
    // kFieldHeight - 1. Inline: kernels
    // call it for every ball and row, and a copy returned through memory would
    // stall the loads that read it back.
    CRow Row(size_t ball, int32_t centerX, int32_t dy) const
    {
        dy = dy < 0 ? -dy : dy;
        const CBallStamps &stamps = ballStamps[ball];
        // Built whole from values in registers: a row assembled field by
        // field in memory and then copied would stall the copy's loads.
        const size_t farRow = dy <= stamps.farReach ? stamps.radiiOffset + static_cast<size_t>(dy)
                                                    : 0; // the row no level reaches
        const bool hasNear = dy <= stamps.nearReach;
        return CRow{radii.data() + farRow * static_cast<size_t>(kRadiiRow),
                    hasNear ? near.data() + stamps.nearOffset +
                                  static_cast<size_t>(dy) * stamps.nearStride
                            : nullptr,
                    centerX, hasNear ? stamps.nearReach : -1};
    }

private:
    struct CBallStamps {
        int32_t strength;
        int32_t farReach;   // beyond this |dy| no level reaches a row
        size_t radiiOffset; // row |dy| = 0's place among the far rows
        int32_t nearReach;  // largest |dx| or |dy| in the near window
        size_t nearOffset;  // of near[0] of row |dy| = 0 in `near`
        size_t nearStride;  // nearReach + 1 + kNearPad: rows share their padding
    };

    std::array<CBallStamps, kBallCount> ballStamps{};
    std::vector<int16_t> radii; // far rows: first one that no level reaches, then each ball's
    // Each ball's quarter window, row |dy| = 0 first, with kNearPad zero bytes
    // before each row and after the last.
    std::vector<uint8_t> near;
};

// ---- The fast pass ----------------------------------------------------------

// Every path but one adds up the stamps. The AVX-512 VBMI path reads none: it
// evaluates each ball's term at each pixel, in floating point arranged to give
// the integer quotient exactly (kernel_avx512.cpp holds the proof), in a fast
// form for frames whose balls are all at most this strong and in a slower,
// exact one for any strength allowed. The proof there allows the fast form up
// to about 1.398 million (checked there, from the arithmetic's error bounds).
// This bound is chosen a quarter below that, a margin that the proof does not
// need: a power of two, round which the tests sample strengths, and more than
// twice the demo's strongest ball, which is all the demo needs.
constexpr int32_t kDirectFastLimit = 1 << 20;
static_assert(kStrongestBall <= kDirectFastLimit,
              "kStrongestBall is at most kDirectFastLimit: the demo's balls take the AVX-512 "
              "kernel's fast form");

// The paths of the fast pass: the ways it can run, each through a kernel of
// its own. Every one gives the frame RenderFieldReference gives, pixel for
// pixel. One table in paths.cpp holds each path's name, CPU check and kernel;
// what follows derives from it.
enum class EFieldPath : uint8_t {
    kPortable,    // plain C++, any CPU
    kSse2,        // x86-64: 16 pixels a vector; the palette look-up stays scalar
    kAvx2,        // x86-64: 32 pixels a vector; the palette in 16-entry windows by byte shuffles
    kAvx512Vbmi,  // x86-64: direct terms 16 pixels a vector; byte-table permutes for the palette
    kNeon,        // aarch64: 16 pixels a vector; byte-table look-ups for the palette
    kWasmSimd128, // WebAssembly: 16 pixels a vector; 16-entry palette windows by swizzles
};

// "portable", "sse2", "avx2", "avx512vbmi", "neon" or "wasm-simd128".
const char *FieldPathName(EFieldPath path);

// What a CPU has beyond its architecture's baseline that a path may need, as
// a set of these bits. The operating system must save the wide registers too.
enum ECpuFeature : uint32_t {
    kCpuAvx2 = 1u << 0,       // x86-64: AVX2
    kCpuAvx512Vbmi = 1u << 1, // x86-64: AVX-512 F, BW and VBMI
};
using CCpuFeatures = uint32_t;

// This CPU's features (all that the emulated AVX-512 build needs, there).
CCpuFeatures CpuFeatures();

// Every path, fastest first, whether or not this build carries it.
std::span<const EFieldPath> FieldPaths();
// The paths this build carries, fastest first, whether or not this CPU can run them.
std::span<const EFieldPath> BuiltFieldPaths();
// The paths this build carries and this CPU (and its operating system) can
// run, fastest first; the portable path is always there, last.
std::span<const EFieldPath> AvailableFieldPaths();
// The path the demo runs on a CPU with these features: of those this build
// carries and the CPU can run, the fastest in the demo's loop. Without an
// argument, this CPU's: AvailableFieldPaths().front().
EFieldPath BestFieldPath(CCpuFeatures features);
EFieldPath BestFieldPath();

// The field of the balls through the palette into a kFieldWidth x kFieldHeight
// row-major buffer, from stamps built for balls of these strengths (the balls
// may have moved since). Stamps built for other strengths, or a path this CPU
// cannot run (or this build does not carry), end the process with a message
// on standard error: each would be a fault in the caller, and none can give a
// right picture.
void RenderFieldFast(EFieldPath path, CBalls balls, const CFieldStamps &stamps,
                     const CPalette &palette, CColor *out);
