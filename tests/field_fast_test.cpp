// Every fast path this build carries, chosen explicitly, against the plain
// evaluation over whole frames; a path this CPU cannot run is reported as
// skipped, by name. Then the stamps' layout, the choice of path and the
// checks on the way in.

#include "demo/ball.h"
#include "demo/field/field.h"
#include "demo/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Test names and ctest's list show the path by name.
void PrintTo(EFieldPath path, std::ostream *os)
{
    *os << FieldPathName(path);
}

namespace {

// The architecture the tests are built for.
#if defined(__x86_64__)
constexpr bool kX86_64 = true;
#else
constexpr bool kX86_64 = false;
#endif
#if defined(__aarch64__)
constexpr bool kAarch64 = true;
#else
constexpr bool kAarch64 = false;
#endif
#if defined(__wasm_simd128__)
constexpr bool kWasmSimd128 = true;
#else
constexpr bool kWasmSimd128 = false;
#endif

// The field's middle pixel, in ball units (1/256 pixel).
constexpr int32_t kMidX = kFieldWidth / 2 * kFixedOne;
constexpr int32_t kMidY = kFieldHeight / 2 * kFixedOne;

// Pixels in ball units.
constexpr int32_t Px(int32_t pixels)
{
    return pixels * kFixedOne;
}

// The column or row num / den of the way across the field (num < den), in
// ball units, on a whole pixel.
constexpr int32_t AcrossX(int32_t num, int32_t den)
{
    return Px(kFieldWidth * num / den);
}
constexpr int32_t AcrossY(int32_t num, int32_t den)
{
    return Px(kFieldHeight * num / den);
}

// The edge sets place balls on the columns round the vectors' edges, up to 128.
static_assert(kFieldWidth > 128, "these tests place balls on columns up to 128");

using CBallArray = std::array<CBall, kBallCount>;

// A ball at rest at (x, y) in ball units, 1/256 pixel: only its position and
// strength matter to one frame.
CBall BallAt(int32_t x, int32_t y, int32_t strength = kStrongestBall)
{
    return CBall(x, y, 0, 0, strength);
}

// kBallCount balls, ball i being make(i), made in order.
template <typename CMake> CBallArray MakeBalls(const CMake &make)
{
    return [&]<size_t... kIndex>(std::index_sequence<kIndex...>)
    {
        return CBallArray{make(kIndex)...};
    }
    (std::make_index_sequence<kBallCount>());
}

// The balls the demo would make after srand(seed), drawn from rand() in array order.
CBallArray DemoBalls(unsigned seed)
{
    std::srand(seed);
    CBallArray balls; // each CBall() draws from rand(), in order
    return balls;
}

// The balls listed, repeated in their order until there are kBallCount (or
// the first kBallCount of them).
CBallArray Cycle(std::initializer_list<CBall> listed)
{
    const std::vector<CBall> balls(listed);
    return MakeBalls([&](size_t i) { return balls[i % balls.size()]; });
}

std::string Hex(CColor color)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", color.Packed());
    return text;
}

class FieldFastTest : public testing::TestWithParam<EFieldPath> {
protected:
    CPalette palette = BuildPalette();
    std::vector<CColor> expected = std::vector<CColor>(size_t{kFieldWidth} * kFieldHeight);
    std::vector<CColor> seen = std::vector<CColor>(size_t{kFieldWidth} * kFieldHeight);

    void SetUp() override
    {
        const auto available = AvailableFieldPaths();
        if (std::find(available.begin(), available.end(), GetParam()) != available.end())
            return;
#ifdef GLOWPOND_FAIL_SKIPPED_PATHS
        GTEST_FAIL() << "this CPU cannot run the " << FieldPathName(GetParam())
                     << " path, and this build (GLOWPOND_FAIL_SKIPPED_PATHS) must test every "
                        "path it carries";
#else
        GTEST_SKIP() << "this CPU cannot run the " << FieldPathName(GetParam()) << " path";
#endif
    }

    // Renders both ways and reports the first differing pixel, if any. The
    // seen buffer starts as garbage so that a skipped pixel cannot pass.
    void ExpectSameFrame(CBalls balls, const CFieldStamps &stamps, const std::string &what)
    {
        RenderFieldReference(balls, palette, expected.data());
        std::fill(seen.begin(), seen.end(), CColor(0xDEADBEEFu));
        RenderFieldFast(GetParam(), balls, stamps, palette, seen.data());
        const auto [e, s] = std::mismatch(expected.begin(), expected.end(), seen.begin());
        if (e == expected.end())
            return;
        const auto index = static_cast<int32_t>(e - expected.begin());
        const int32_t px = index % kFieldWidth;
        const int32_t py = index / kFieldWidth;
        const auto wrong = std::count_if(expected.begin(), expected.end(), [&](const CColor &c) {
            return c != seen[static_cast<size_t>(&c - expected.data())];
        });
        ADD_FAILURE() << FieldPathName(GetParam()) << ", " << what << ": pixel (" << px << ", "
                      << py << ") expected " << Hex(*e) << " (field value "
                      << FieldValue(balls, px, py) << "), seen " << Hex(*s) << "; " << wrong
                      << " pixels differ";
    }

    void ExpectSameFrame(CBalls balls, const std::string &what)
    {
        ExpectSameFrame(balls, CFieldStamps(balls), what);
    }
};

// Half the field's width, in pixels, for the set whose far-level runs reach
// its edges: strengths up to (2 kHalf)^2.
constexpr int32_t kHalf = kFieldWidth / 2;
static_assert(int64_t{4} * kHalf * kHalf <= kStrengthLimit,
              "the far-level runs' set: (2 kHalf)^2 is a strength allowed");
constexpr int32_t kHalfSquare = kHalf * kHalf;

struct CBallSet {
    const char *name;
    CBallArray balls;
};

// Each set lists some balls, repeated to make kBallCount (Cycle).
const std::vector<CBallSet> kEdgeSets = {
    {"four corners and two edge midpoints",
     Cycle({BallAt(0, 0), BallAt(kMaxCoordX, 0), BallAt(0, kMaxCoordY),
            BallAt(kMaxCoordX, kMaxCoordY), BallAt(kMidX, 0), BallAt(0, kMidY)})},
    {"weakest balls in the corners",
     Cycle({BallAt(0, 0, kWeakestBall), BallAt(kMaxCoordX, 0, kWeakestBall),
            BallAt(0, kMaxCoordY, kWeakestBall), BallAt(kMaxCoordX, kMaxCoordY, kWeakestBall),
            BallAt(kMidX, kMidY, kWeakestBall), BallAt(kMidX, kMaxCoordY, kWeakestBall)})},
    {"all on one pixel",
     Cycle({BallAt(kMidX, kMidY), BallAt(kMidX, kMidY, kWeakestBall),
            BallAt(kMidX + 100, kMidY - 100), BallAt(kMidX, kMidY),
            BallAt(kMidX - 128, kMidY + 127), BallAt(kMidX, kMidY, kWeakestBall)})},
    {"all on the top-left corner pixel",
     Cycle({BallAt(0, 0), BallAt(127, 127), BallAt(0, 127), BallAt(127, 0),
            BallAt(50, 60, kWeakestBall), BallAt(0, 0, kWeakestBall)})},
    {"all on the bottom-right corner pixel",
     Cycle({BallAt(kMaxCoordX, kMaxCoordY), BallAt(kMaxCoordX - 128, kMaxCoordY - 128),
            BallAt(kMaxCoordX, kMaxCoordY), BallAt(kMaxCoordX - 1, kMaxCoordY),
            BallAt(kMaxCoordX, kMaxCoordY - 100), BallAt(kMaxCoordX, kMaxCoordY)})},
    {"centres at the 127/128 rounding step",
     Cycle({BallAt(127, 128), BallAt(128, 127), BallAt(kFixedOne + 127, kFixedOne + 128),
            BallAt(kMidX + 127, kMidY + 128), BallAt(kMaxCoordX - 129, kMaxCoordY - 128),
            BallAt(kMaxCoordX - 128, kMaxCoordY - 129)})},
    {"all weakest, spread",
     Cycle({BallAt(AcrossX(1, 6), AcrossY(1, 6), kWeakestBall),
            BallAt(AcrossX(5, 6), AcrossY(1, 6), kWeakestBall),
            BallAt(AcrossX(1, 6), AcrossY(5, 6), kWeakestBall),
            BallAt(AcrossX(5, 6), AcrossY(5, 6), kWeakestBall), BallAt(kMidX, kMidY, kWeakestBall),
            BallAt(kMidX, AcrossY(1, 12), kWeakestBall)})},
    {"all strongest, spread",
     Cycle({BallAt(AcrossX(1, 6), AcrossY(1, 6)), BallAt(AcrossX(5, 6), AcrossY(1, 6)),
            BallAt(AcrossX(1, 6), AcrossY(5, 6)), BallAt(AcrossX(5, 6), AcrossY(5, 6)),
            BallAt(kMidX, kMidY), BallAt(kMidX, AcrossY(1, 12))})},
    {"overlapping, one to three pixels apart",
     Cycle({BallAt(kMidX, kMidY), BallAt(kMidX + kFixedOne, kMidY),
            BallAt(kMidX, kMidY + kFixedOne),
            BallAt(kMidX + 2 * kFixedOne, kMidY + 2 * kFixedOne, kWeakestBall),
            BallAt(kMidX - 3 * kFixedOne, kMidY), BallAt(kMidX + 128, kMidY - 129, kWeakestBall)})},
    {"the weakest and strongest strengths allowed",
     Cycle({BallAt(0, 0, kStrengthLimit), BallAt(kMidX, kMidY, 1),
            BallAt(kMaxCoordX, kMidY, kStrengthLimit), BallAt(kMidX + kFixedOne, kMidY, 1),
            BallAt(kMidX, kMaxCoordY, 2), BallAt(kMaxCoordX, 0, kStrengthLimit - 1)})},
    {"centres on and beside the edges of 16-, 32- and 64-column vectors",
     Cycle({BallAt(Px(15), kMidY), BallAt(Px(16), AcrossY(1, 15)), BallAt(Px(31), AcrossY(14, 15)),
            BallAt(Px(64), kMidY, kWeakestBall), BallAt(Px(63), AcrossY(1, 6), 300000),
            BallAt(Px(128), kMaxCoordY)})},
    // h = kHalf, strength h^2 (kHalfSquare): level 1's run along the centre
    // row is columns 0 ... 2h for the first ball (2h being one past the row's
    // end, or for an odd width its last column), -1 ... 2h - 1 and 1 ... 2h + 1
    // for the next two; the last three reach the far edge from the near one.
    {"runs of the far levels that start and end on the field's edges",
     Cycle(
         {BallAt(Px(kHalf), kMidY, kHalfSquare), BallAt(Px(kHalf - 1), AcrossY(1, 60), kHalfSquare),
          BallAt(Px(kHalf + 1), AcrossY(59, 60), kHalfSquare),
          BallAt(0, kMidY, 4 * kHalfSquare - 1), BallAt(kMaxCoordX, AcrossY(1, 3), 4 * kHalfSquare),
          BallAt(kMidX, kMidY, 4 * kHalfSquare)})},
    {"weak balls whose rows end a few pixels from their centres",
     // Strengths round the far level: the near window of one pixel grows to
     // three by three at 16, and the far parts end 2 to 16 pixels out.
     Cycle({BallAt(AcrossX(1, 6), AcrossY(1, 6), 15),
            BallAt(AcrossX(1, 6) + Px(2), AcrossY(1, 6), 16), BallAt(kMidX, kMidY + Px(1), 17),
            BallAt(kMaxCoordX, kMaxCoordY, 4), BallAt(0, kMaxCoordY, 256),
            BallAt(AcrossX(3, 4), AcrossY(1, 30), 255)})},
    {"every ball of the direct evaluation's fast bound on one pixel",
     // Its largest sums: kBallCount terms of 2^20 beside the centre, where the
     // sum may pass 2^24 (with eight balls or more).
     Cycle({BallAt(kMidX, kMidY, kDirectFastLimit), BallAt(kMidX, kMidY, kDirectFastLimit),
            BallAt(kMidX, kMidY, kDirectFastLimit), BallAt(kMidX + 127, kMidY, kDirectFastLimit),
            BallAt(kMidX, kMidY - 128, kDirectFastLimit), BallAt(kMidX, kMidY, kDirectFastLimit)})},
    {"strengths at and around the direct evaluation's fast bound, on the edges",
     Cycle({BallAt(0, 0, kDirectFastLimit), BallAt(kMaxCoordX, 0, kDirectFastLimit - 1),
            BallAt(0, kMaxCoordY, kDirectFastLimit),
            BallAt(kMaxCoordX, kMaxCoordY, kDirectFastLimit - 1),
            BallAt(kMidX, 0, kDirectFastLimit), BallAt(kMidX, kMidY, kWeakestBall)})},
    {"one ball just past the fast bound, the rest as the demo's",
     Cycle({BallAt(0, kMidY, kDirectFastLimit + 1), BallAt(kMaxCoordX, 0), BallAt(kMidX, kMidY),
            BallAt(kMidX, kMaxCoordY, kWeakestBall), BallAt(AcrossX(1, 6), AcrossY(1, 12)),
            BallAt(kMaxCoordX, kMaxCoordY, kWeakestBall)})},
    {"in a line along a row and a column",
     Cycle({BallAt(0, kMidY), BallAt(kMidX, kMidY), BallAt(kMaxCoordX, kMidY), BallAt(kMidX, 0),
            BallAt(kMidX, kMaxCoordY), BallAt(kMidX, kMidY + 300, kWeakestBall)})},
};

TEST_P(FieldFastTest, EdgeSets)
{
    for (const CBallSet &set : kEdgeSets)
        ExpectSameFrame(set.balls, set.name);
}

// One ball in a corner, whose terms then cover every offset the field holds,
// at strengths past the direct evaluation's fast bound where its fast form
// rounds some terms wrong, as measured on a Zen 5 and in the emulated build:
// the exact form must take these. The other balls, of strength 1, sit in the
// opposite corner.
TEST_P(FieldFastTest, StrengthsWhereOnlyTheExactFormHolds)
{
    for (const int32_t strength : {2000007, 2000032, 16777119}) {
        ASSERT_GT(strength, kDirectFastLimit) << "meant to lie past the fast form's bound";
        const CBallArray balls = MakeBalls([&](size_t i) {
            return i == 0 ? BallAt(0, 0, strength) : BallAt(kMaxCoordX, kMaxCoordY, 1);
        });
        ExpectSameFrame(balls, "a corner ball of strength " + std::to_string(strength));
    }
}

// Balls as the demo makes them, each set moved on for a different number of
// frames; and balls anywhere with strengths well beyond the demo's range.
TEST_P(FieldFastTest, RandomSets)
{
    constexpr unsigned kSets = 150;
    std::mt19937 random(20240604);
    for (unsigned seed = 1; seed <= kSets; ++seed) {
        CBallArray balls = DemoBalls(seed);
        const unsigned frames = random() % 5000;
        for (unsigned f = 0; f < frames; ++f)
            for (CBall &ball : balls)
                ball.Move();
        ExpectSameFrame(balls, "demo balls of seed " + std::to_string(seed) + " after " +
                                   std::to_string(frames) + " frames");
    }
    std::uniform_int_distribution<int32_t> x(0, kMaxCoordX);
    std::uniform_int_distribution<int32_t> y(0, kMaxCoordY);
    std::uniform_int_distribution<int32_t> strength(1, 1 << 22);
    for (unsigned set = 0; set < kSets; ++set) {
        CBallArray balls = MakeBalls([&](size_t) {
            const int32_t bx = x(random);
            const int32_t by = y(random);
            return BallAt(bx, by, strength(random));
        });
        ExpectSameFrame(balls, "free set " + std::to_string(set));
    }
}

// The demo's palette is opaque throughout, which lets a path skip the alpha
// look-up; any other palette must still come out entry for entry.
TEST_P(FieldFastTest, PaletteWithEveryAlpha)
{
    for (int i = 0; i < kPaletteSize; ++i)
        palette[i].a = static_cast<uint8_t>(255 - i);
    for (const CBallSet &set : kEdgeSets)
        ExpectSameFrame(set.balls, set.name);
}

// As in the demo: the stamps are built once and the balls move on, bouncing
// off every edge many times, for a whole run.
TEST_P(FieldFastTest, MovingBallsKeepTheirStamps)
{
    constexpr int kFrames = 6000;
    constexpr int kEvery = 97;
    CBallArray balls = DemoBalls(7);
    balls[0].vx = 384; // the fastest the demo makes, so that it crosses the field often
    balls[0].vy = -384;
    const CFieldStamps stamps(balls);
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame % kEvery == 0)
            ExpectSameFrame(balls, stamps, "frame " + std::to_string(frame));
        for (CBall &ball : balls)
            ball.Move();
    }
}

// A test's name takes letters, digits and underscores: wasm-simd128 shows as
// wasm_simd128.
std::string PathTestName(const testing::TestParamInfo<EFieldPath> &info)
{
    std::string name = FieldPathName(info.param);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Paths, FieldFastTest,
                         testing::ValuesIn(BuiltFieldPaths().begin(), BuiltFieldPaths().end()),
                         PathTestName);

// Every column of every row of each ball's stamp holds that ball's clamped
// term as its two parts, read one column at a time: the layout that the
// kernels read a vector at a time, against the plain field of that ball
// alone. No two balls share a strength, so a row read from another ball's
// parts shows: where there are more balls than cases, the cases repeat, each
// time 1 stronger.
TEST(FieldStamps, PartsAddUpToTheTerm)
{
    const struct {
        const char *name;
        CBall ball;
    } cases[] = {
        {"strongest, in a corner", BallAt(0, 0)},
        {"weakest, at the opposite corner", BallAt(kMaxCoordX, kMaxCoordY, kWeakestBall)},
        {"on an odd column", BallAt(kMidX + Px(1), kMidY, kStrongestBall - kStrengthStep)},
        {"on an even column", BallAt(kMidX, Px(17), kWeakestBall + kStrengthStep)},
        {"stronger than the demo makes", BallAt(kMidX, kMidY, 1 << 22)},
        {"the weakest allowed", BallAt(kMidX + 128, Px(20), 1)},
    };
    constexpr size_t kCases = std::size(cases);
    const CBallArray balls = MakeBalls([&](size_t i) {
        CBall ball = cases[i % kCases].ball;
        ball.strength += static_cast<int32_t>(i / kCases);
        return ball;
    });
    const CFieldStamps stamps(balls);
    for (size_t i = 0; i < kBallCount; ++i) {
        SCOPED_TRACE("ball " + std::to_string(i) + ", " + cases[i % kCases].name + ", strength " +
                     std::to_string(balls[i].strength));
        const CBall &ball = balls[i];
        const std::span<const CBall> one(&ball, 1);
        int wrong = 0;
        for (int32_t py = 0; py < kFieldHeight; ++py) {
            const CFieldStamps::CRow row = stamps.Row(i, ball.CenterX(), py - ball.CenterY());
            for (int32_t px = 0; px < kFieldWidth; ++px) {
                const int32_t far = row.Far(px);
                const int32_t near = row.Near(px);
                const int32_t term = FieldValue(one, px, py);
                if ((far + near != term || far > CFieldStamps::kFarLevel ||
                     (near > 0 && far < CFieldStamps::kFarLevel)) &&
                    wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << px << ", " << py << "): far " << far << " + near "
                                  << near << ", term " << term;
            }
        }
    }
}

// The stamps' memory: at most 512 KiB, a budget that keeps them in a
// second-level cache, with every ball of the demo's strongest, which need the
// most. A ball's stamps stop growing with the field past its reach,
// sqrt(strength) pixels; it is the ball count that can pass the budget: eight
// such balls fit, nine do not.
TEST(FieldStamps, TakeAtMostHalfAMegabyteForTheDemosBalls)
{
    const CBallArray balls = MakeBalls([](size_t) { return BallAt(kMidX, kMidY, kStrongestBall); });
    EXPECT_LE(CFieldStamps(balls).Bytes(), size_t{512} * 1024);
}

// A ball's strength can change after it is made; stamps for one that is not
// allowed are refused, not built.
TEST(FieldStampsDeathTest, RefuseAStrengthThatIsNotAllowed)
{
    for (const int32_t strength : {0, -5, kStrengthLimit + 1}) {
        CBallArray balls = MakeBalls([](size_t) { return BallAt(kMidX, kMidY); });
        balls[kBallCount / 2].strength = strength;
        EXPECT_DEATH(CFieldStamps{balls}, "CFieldStamps: strength " + std::to_string(strength) +
                                              " is outside 1 \\.\\.\\. " +
                                              std::to_string(kStrengthLimit));
    }
}

// The CPU's flags as the kernel lists them in /proc/cpuinfo, space-separated
// with a space at each end: a source apart from the detection under test.
std::string CpuFlags()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.starts_with("flags"))
            return line.substr(line.find(':') + 1) + " ";
    return "";
}

// Pixels per vector of the path where this build's architecture and, as
// `flags` say, this CPU can run it; 0 where they cannot. The switch has no
// default: a new path needs its answer here.
int WidthHere(EFieldPath path, const std::string &flags)
{
    const auto has = [&](const char *flag) {
        return flags.find(std::string(" ") + flag + " ") != std::string::npos;
    };
    switch (path) {
    case EFieldPath::kPortable:
        return 1;
    case EFieldPath::kSse2:
        return kX86_64 ? 16 : 0; // every x86-64 CPU has SSE2
    case EFieldPath::kAvx2:
        return kX86_64 && has("avx2") ? 32 : 0;
    case EFieldPath::kAvx512Vbmi:
#ifdef GLOWPOND_EMULATE_AVX512
        return kX86_64 ? 64 : 0; // emulated, for any x86-64 CPU
#else
        return kX86_64 && has("avx512f") && has("avx512bw") && has("avx512vbmi") ? 64 : 0;
#endif
    case EFieldPath::kNeon:
        return kAarch64 ? 16 : 0; // every aarch64 CPU has NEON
    case EFieldPath::kWasmSimd128:
        return kWasmSimd128 ? 16 : 0; // a module built with it runs only where it runs
    }
    return 0;
}

std::string Names(std::span<const EFieldPath> paths)
{
    std::string names;
    for (const EFieldPath path : paths)
        names += std::string(names.empty() ? "" : ", ") + FieldPathName(path);
    return names;
}

// The demo runs BestFieldPath(), the first of AvailableFieldPaths(): the paths
// whose instruction sets this CPU has, in the path table's order, fastest in
// the demo's loop first. Among the paths of one architecture that order is
// also widest first, so the CPU's flags, read apart from the detection under
// test, give the same list sorted by width.
TEST(FieldPaths, TheCpuRunsWhatItsFlagsAllowWidestFirst)
{
    const std::string flags = CpuFlags();
    if (kX86_64 && flags.empty())
        GTEST_SKIP() << "no /proc/cpuinfo to compare with";
    std::vector<EFieldPath> expected;
    for (const EFieldPath path : FieldPaths())
        if (WidthHere(path, flags) > 0)
            expected.push_back(path);
    std::stable_sort(expected.begin(), expected.end(), [&](EFieldPath a, EFieldPath b) {
        return WidthHere(a, flags) > WidthHere(b, flags);
    });
    const auto available = AvailableFieldPaths();
    EXPECT_TRUE(std::equal(available.begin(), available.end(), expected.begin(), expected.end()))
        << "expected " << Names(expected) << "; seen " << Names(available);
    EXPECT_EQ(BestFieldPath(), available.front());
    EXPECT_EQ(available.back(), EFieldPath::kPortable);
}

// The demo's path on a CPU with each set of features: the first of the paths
// listed, fastest in the demo's loop first, that this build carries (a build
// carries one architecture's kernels beside the portable one).
TEST(FieldPaths, TheDemoRunsTheFastestPathTheFeaturesAllow)
{
    const std::vector<EFieldPath> baseline = {EFieldPath::kSse2, EFieldPath::kNeon,
                                              EFieldPath::kWasmSimd128, EFieldPath::kPortable};
    const auto before = [&](std::vector<EFieldPath> paths) {
        paths.insert(paths.end(), baseline.begin(), baseline.end());
        return paths;
    };
    const struct {
        CCpuFeatures features;
        std::vector<EFieldPath> fastestFirst;
    } cases[] = {
        {0, baseline},
        {kCpuAvx2, before({EFieldPath::kAvx2})},
        {kCpuAvx512Vbmi, before({EFieldPath::kAvx512Vbmi})},
        {kCpuAvx2 | kCpuAvx512Vbmi, before({EFieldPath::kAvx512Vbmi, EFieldPath::kAvx2})},
        {~CCpuFeatures{0}, before({EFieldPath::kAvx512Vbmi, EFieldPath::kAvx2})},
    };
    const auto built = BuiltFieldPaths();
    for (const auto &[features, fastestFirst] : cases) {
        const auto expected =
            *std::find_if(fastestFirst.begin(), fastestFirst.end(), [&](EFieldPath path) {
                return std::find(built.begin(), built.end(), path) != built.end();
            });
        EXPECT_EQ(BestFieldPath(features), expected)
            << "features 0x" << std::hex << features << ": expected " << FieldPathName(expected)
            << ", chosen " << FieldPathName(BestFieldPath(features));
    }
    EXPECT_EQ(BestFieldPath(CpuFeatures()), BestFieldPath());
}

// Misuse ends the process with a message instead of drawing a wrong frame or
// running instructions the CPU lacks, in every build.
TEST(FieldPathsDeathTest, RefusesStampsOfOtherStrengths)
{
    CBallArray balls = DemoBalls(3);
    const CFieldStamps stamps(balls);
    const CPalette palette = BuildPalette();
    std::vector<CColor> frame(size_t{kFieldWidth} * kFieldHeight);
    balls[kBallCount - 1].strength += 1;
    EXPECT_DEATH(RenderFieldFast(EFieldPath::kPortable, balls, stamps, palette, frame.data()),
                 "stamps were built for balls of other strengths");
}

// Every path there is that this build lacks or this CPU cannot run: on any
// machine, at least those of the other architecture.
TEST(FieldPathsDeathTest, RefusesAPathItCannotRun)
{
    const CBallArray balls = DemoBalls(3);
    const CFieldStamps stamps(balls);
    const CPalette palette = BuildPalette();
    std::vector<CColor> frame(size_t{kFieldWidth} * kFieldHeight);
    const auto has = [](std::span<const EFieldPath> paths, EFieldPath path) {
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    };
    for (const EFieldPath path : FieldPaths()) {
        if (has(AvailableFieldPaths(), path))
            continue;
        EXPECT_DEATH(RenderFieldFast(path, balls, stamps, palette, frame.data()),
                     has(BuiltFieldPaths(), path)
                         ? "this CPU cannot run the path asked for"
                         : "this build has no kernel for the path asked for")
            << FieldPathName(path);
    }
}

} // namespace
