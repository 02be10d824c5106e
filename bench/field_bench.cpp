// The field pass and the whole timed part of a frame, the plain evaluation
// next to every fast path this CPU can run, in one run.

#include "demo/ball.h"
#include "demo/field/field.h"
#include "demo/palette.h"
#include "framework/screen.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A fixed start, so that every run and every benchmark sees the same balls.
std::array<CBall, kBallCount> StartBalls()
{
    std::srand(4);
    std::array<CBall, kBallCount> balls; // each CBall() draws from rand() in order
    return balls;
}

// A frame buffer aligned as the screen's is.
class CFrameBuffer {
public:
    CFrameBuffer() = default;
    CFrameBuffer(const CFrameBuffer &) = delete;
    CFrameBuffer &operator=(const CFrameBuffer &) = delete;
    ~CFrameBuffer() { CScreen::FreePixels(pixels); }

    CColor *data() const { return pixels; }

private:
    CColor *pixels = CScreen::AllocatePixels(size_t{kFieldWidth} * kFieldHeight);
};

struct CBenchFrame {
    std::array<CBall, kBallCount> balls = StartBalls();
    CPalette palette = BuildPalette();
    CFieldStamps stamps{balls};
    CFrameBuffer pixels;
};

void BM_FieldReference(benchmark::State &state)
{
    CBenchFrame frame;
    for (auto _ : state) {
        RenderFieldReference(frame.balls, frame.palette, frame.pixels.data());
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
}

void BM_FieldFast(benchmark::State &state, EFieldPath path)
{
    CBenchFrame frame;
    for (auto _ : state) {
        RenderFieldFast(path, frame.balls, frame.stamps, frame.palette, frame.pixels.data());
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
}

// What the demo times and prints: the field pass, then every ball's move. The
// balls keep moving across iterations, so the figure averages over positions.
void BM_FrameReference(benchmark::State &state)
{
    CBenchFrame frame;
    for (auto _ : state) {
        RenderFieldReference(frame.balls, frame.palette, frame.pixels.data());
        for (CBall &ball : frame.balls)
            ball.Move();
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
}

void BM_FrameFast(benchmark::State &state)
{
    CBenchFrame frame;
    for (auto _ : state) {
        RenderFieldFast(BestFieldPath(), frame.balls, frame.stamps, frame.palette,
                        frame.pixels.data());
        for (CBall &ball : frame.balls)
            ball.Move();
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string("path=") + FieldPathName(BestFieldPath()));
}

// Not part of a frame: the machine's memory speed, for reading the figures
// above. A fast pass writes this much and reads about as much again.
void BM_FrameCopy(benchmark::State &state)
{
    const std::vector<CColor> from(size_t{kFieldWidth} * kFieldHeight, CColor(1, 2, 3, 255));
    std::vector<CColor> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(CColor));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// Start-up cost of the stamps, and the memory they hold.
void BM_StampBuild(benchmark::State &state)
{
    const std::array<CBall, kBallCount> balls = StartBalls();
    size_t bytes = 0;
    for (auto _ : state) {
        const CFieldStamps stamps(balls);
        bytes = stamps.Bytes();
        benchmark::DoNotOptimize(stamps.Row(0, 0, 0));
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_Field/reference", BM_FieldReference)
        ->Unit(benchmark::kMicrosecond);
    for (const EFieldPath path : AvailableFieldPaths())
        benchmark::RegisterBenchmark((std::string("BM_Field/") + FieldPathName(path)).c_str(),
                                     BM_FieldFast, path)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Frame/reference", BM_FrameReference)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Frame/fast", BM_FrameFast)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_StampBuild", BM_StampBuild)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FrameCopy", BM_FrameCopy)->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
