#pragma once

// The field engine, as the rest of the program sees it: the largest field
// value, the reference pass, the stamps that the fast pass reads, the
// paths the fast pass can take and its checked entry point. README.md beside
// this file says what "pass", "path" and "kernel" mean here.

#include "demo/ball.h"
#include "demo/palette.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The fast kernels hold columns in even and odd halves, and the AVX-512 one
// makes rows two at a time.
static_assert(kFieldSize % 2 == 0);
// FieldValue adds up to six terms of at most their strength before it clamps.
static_assert(int64_t{kBallCount} * kStrengthLimit <= INT32_MAX);
constexpr int32_t kMaxFieldValue = 255; // selects the last palette entry
static_assert(kMaxFieldValue == kPaletteSize - 1);
// The vector kernels clamp by adding bytes with saturation.
static_assert(kMaxFieldValue == UINT8_MAX);

// The balls of a frame: the fast pass and its stamps take exactly six.
using CBalls = std::span<const CBall, kBallCount>;

// ---- The reference pass ---------------------------------------------------

// The clamped field of the balls at pixel (px, py): the sum of each ball's
// strength / d2, every term truncated on its own, 255 on a ball's centre pixel.
int32_t FieldValue(std::span<const CBall> balls, int32_t px, int32_t py);

// The plain evaluation of a whole frame: FieldValue at every pixel, through the
// palette, into a kFieldSize x kFieldSize row-major buffer. It defines the
// frame that every path of the fast pass gives.
void RenderFieldReference(std::span<const CBall> balls, const CPalette &palette, CColor *out);

// ---- The stamps -------------------------------------------------------------

// Every ball's clamped term, min(255, strength / d2) and 255 on its centre
// pixel, at every integer offset from its centre that a 600 x 600 field can
// hold, built once from the balls' strengths. The term depends on nothing
// else, so as long as the strengths stay those of the build, a frame needs no
// division: its field value is the saturating sum of what the stamps hold for
// each ball at that pixel. That sum equals the plain clamp of the plain sum
// because no term is negative.
//
// Each term is held in two parts that add up to it. The far part, the term
// clamped to kFarLevel, is a nibble at every offset: a frame reads half a byte
// per ball and pixel, and six far parts add up to at most 90, so their sums
// need no clamp. The near part, the rest, is a byte, and only exists within
// isqrt(strength / 16) of the centre on each axis, where terms exceed
// kFarLevel; that is a small window round each ball.
//
// This class is the one place that knows how the parts are laid out: kernels
// reach them through CRow.
class CFieldStamps {
public:
    static constexpr int32_t kReach = kFieldSize - 1; // largest |dx| or |dy|
    static constexpr int32_t kFarLevel = 15;          // largest far part
    static_assert(kFarLevel <= 0xF, "a far part is a nibble");
    static_assert(kBallCount * kFarLevel <= UINT8_MAX, "six far parts add up in a byte, unclamped");
    static_assert(kMaxFieldValue - kFarLevel <= UINT8_MAX, "a near part is a byte");
    // Bytes per far row: offsets dx = -599 ... 599 as nibbles take 600, and
    // zeros fill the rest, so that vector reads near the row's end stay in it.
    static constexpr size_t kFarRowBytes = 640;
    // Zero bytes on each side of a near row's span, for the same reason.
    static constexpr int32_t kNearPad = 128;

    // Whether a kernel's reads stay inside the stamps: one that reads
    // `vectorBytes` far bytes per parity for each group of 2 * vectorBytes
    // columns, and one that reads near chunks of `chunkBytes` that start no
    // more than chunkBytes - 1 columns before a near span and no later than
    // its end.
    static constexpr bool FarReadsFit(int32_t vectorBytes)
    {
        const int32_t lastGroup = (kFieldSize - 1) / (2 * vectorBytes) * (2 * vectorBytes);
        // oddFar lies at most kReach / 2 + 1 bytes into the row.
        return kReach / 2 + 1 + lastGroup / 2 + vectorBytes <= static_cast<int32_t>(kFarRowBytes);
    }
    static constexpr bool NearReadsFit(int32_t chunkBytes) { return chunkBytes <= kNearPad; }

    // One ball's parts along one field row, dy pixels below (or above) its
    // centre, for columns px = 0 ... 599.
    struct CRow {
        // Column 2j's far part is the nibble at bit evenShift of evenFar[j],
        // column 2j + 1's the one at bit oddShift of oddFar[j]: one shift per
        // row and parity, whatever column the ball's centre is on.
        const uint8_t *evenFar;
        const uint8_t *oddFar;
        int32_t evenShift; // 0 or 4
        int32_t oddShift;  // 4 - evenShift
        // The near part lives on columns nearFirst ... nearLast, which may reach
        // past the field's edges, with kNearPad zero bytes on each side. When
        // the row misses the ball's near window, nearFirst > nearLast and
        // nearRow is null.
        const uint8_t *nearRow;
        int32_t nearFirst;
        int32_t nearLast;

        bool HasNear() const { return nearFirst <= nearLast; }

        // The far bytes of the even columns x, x + 2, ... and of the odd
        // columns x + 1, x + 3, ..., for an even x.
        const uint8_t *EvenFarBytes(int32_t x) const { return evenFar + x / 2; }
        const uint8_t *OddFarBytes(int32_t x) const { return oddFar + x / 2; }

        // The near bytes of columns x, x + 1, ...: x may lie up to kNearPad
        // columns outside nearFirst ... nearLast, where the bytes are 0.
        const uint8_t *NearBytes(int32_t x) const { return nearRow + (x - nearFirst + kNearPad); }

        // The two parts at one column, one at a time.
        int32_t Far(int32_t px) const
        {
            if (px % 2 == 0)
                return evenFar[px / 2] >> evenShift & kFarLevel;
            return oddFar[px / 2] >> oddShift & kFarLevel;
        }
        int32_t Near(int32_t px) const
        {
            return px < nearFirst || px > nearLast ? 0 : *NearBytes(px);
        }
    };

    // A ball whose strength is not allowed (StrengthAllowed) ends the process
    // with a message.
    explicit CFieldStamps(CBalls balls);

    // Whether these balls have the strengths the stamps were built for.
    bool BuiltFor(CBalls balls) const;
    size_t Bytes() const { return far.size() + near.size(); }

    // Ball `ball`'s parts along the row dy pixels from its centre, which is on
    // column centerX; both in 0 ... 599 (in magnitude for dy). Inline: kernels
    // call it for every ball and row, and a copy returned through memory would
    // stall the loads that read it back.
    CRow Row(size_t ball, int32_t centerX, int32_t dy) const
    {
        dy = dy < 0 ? -dy : dy;
        const size_t farRow = dy <= farReach[ball] ? ball * kFieldSize + static_cast<size_t>(dy)
                                                   : kBallCount * kFieldSize; // the zero row
        // Nibble q of a far row is at bit 4 * (q % 2) of byte q / 2, and nibble
        // kReach - centerX is column 0's; column px's is that one plus px.
        const int32_t first = kReach - centerX;
        const uint8_t *bytes = far.data() + farRow * kFarRowBytes + first / 2;
        const int32_t phase = first % 2;
        CRow row{bytes, bytes + phase, 4 * phase, 4 - 4 * phase, nullptr, 1, 0};
        const CNearWindow &window = windows[ball];
        if (dy <= window.reach) {
            row.nearRow = near.data() + window.offset + static_cast<size_t>(dy) * window.rowBytes;
            row.nearFirst = centerX - window.reach;
            row.nearLast = centerX + window.reach;
        }
        return row;
    }

private:
    struct CNearWindow {
        size_t offset;   // of row |dy| = 0 in `near`
        int32_t reach;   // largest |dx| or |dy| in the window
        size_t rowBytes; // 2 * reach + 1 + 2 * kNearPad
    };

    std::array<int32_t, kBallCount> strengths{};
    std::array<int32_t, kBallCount> farReach{}; // beyond this |dy| a far row is all zero
    std::array<CNearWindow, kBallCount> windows{};
    // kFieldSize rows per ball, in ball order, then one row of zeros.
    std::vector<uint8_t> far;
    std::vector<uint8_t> near;
};

// ---- The fast pass ----------------------------------------------------------

// The paths of the fast pass: the ways it can run, each through a kernel of
// its own. Every one gives the frame RenderFieldReference gives, pixel for
// pixel. One table in paths.cpp holds each path's name, CPU check and kernel;
// what follows derives from it.
enum class EFieldPath : uint8_t {
    kPortable,   // plain C++, any CPU
    kSse2,       // x86-64: 32 pixels per far read; the palette look-up stays scalar
    kAvx2,       // x86-64: 64 pixels per far read; the palette in 16-entry windows by byte shuffles
    kAvx512Vbmi, // x86-64: 128 pixels per far read, with GFNI; byte-table permutes for the palette
    kNeon,       // aarch64: 32 pixels per far read; byte-table look-ups for the palette
    kWasmSimd128, // WebAssembly: 32 pixels per far read; 16-entry palette windows by swizzles
};

// "portable", "sse2", "avx2", "avx512vbmi", "neon" or "wasm-simd128".
const char *FieldPathName(EFieldPath path);

// What a CPU has beyond its architecture's baseline that a path may need, as
// a set of these bits. The operating system must save the wide registers too.
enum ECpuFeature : uint32_t {
    kCpuAvx2 = 1u << 0,       // x86-64: AVX2
    kCpuAvx512Vbmi = 1u << 1, // x86-64: AVX-512 F, BW and VBMI, with GFNI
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

// The field of the balls through the palette into a kFieldSize x kFieldSize
// row-major buffer, from stamps built for balls of these strengths (the balls
// may have moved since). Stamps built for other strengths, or a path this CPU
// cannot run (or this build does not carry), end the process with a message
// on standard error: each would be a fault in the caller, and none can give a
// right picture.
void RenderFieldFast(EFieldPath path, CBalls balls, const CFieldStamps &stamps,
                     const CPalette &palette, CColor *out);
