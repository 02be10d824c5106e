// What a frame costs besides the timed field pass and motion: carrying the
// buffer to the screen. Needs a display; run it under a virtual one, e.g.
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/present_bench

#include "demo/ball.h"
#include "demo/field/field.h"
#include "demo/palette.h"
#include "framework/screen.h"
#include "framework/sdl.h"
#include "framework/system.h"
#include "tools/x11_display.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each benchmark opens and closes its own window. Held from start-up to exit,
// this connection keeps an X server started with its defaults from resetting,
// and refusing connections, each time the last of those windows closes.
const CX11Display kHeldDisplay(10000);

// The demo's start-up, one window per benchmark run, closed again afterwards.
class PresentBench : public benchmark::Fixture {
public:
    std::array<CBall, kBallCount> balls;
    CPalette palette = BuildPalette();

    void SetUp(const benchmark::State &) override
    {
        gScreen.Init("Glowpond", kFieldWidth, kFieldHeight);
        gScreen.CreateBuffer();
        gScreen.Clear(CColor(0, 0, 0, 255));
        std::srand(4);
        const std::array<CBall, kBallCount> drawn; // each CBall() draws from rand() in order
        balls = drawn;
        // A real picture, so that the upload carries what the demo carries.
        RenderFieldFast(BestFieldPath(), balls, CFieldStamps(balls), palette, gScreen.pixels);
    }

    void TearDown(const benchmark::State &) override { gScreen.Close(); }
};

// SDL_UpdateTexture of the whole 600 x 600 ARGB8888 buffer.
BENCHMARK_DEFINE_F(PresentBench, Upload)(benchmark::State &state)
{
    for (auto _ : state)
        gSDL.UpdateTexture(gScreen.texture, nullptr, gScreen.pixels,
                           gScreen.width * static_cast<int>(sizeof(CColor)));
}

// SDL_RenderCopy of the texture over the window, then SDL_RenderPresent.
BENCHMARK_DEFINE_F(PresentBench, CopyAndPresent)(benchmark::State &state)
{
    for (auto _ : state) {
        gSDL.RenderCopy(gScreen.renderer, gScreen.texture, nullptr, nullptr);
        gSDL.RenderPresent(gScreen.renderer);
    }
}

// CScreen::Present as the demo calls it: upload, copy, present.
BENCHMARK_DEFINE_F(PresentBench, Present)(benchmark::State &state)
{
    for (auto _ : state)
        gScreen.Present();
}

// One whole turn of the demo's loop: field pass, motion, present, events.
BENCHMARK_DEFINE_F(PresentBench, DemoFrame)(benchmark::State &state)
{
    const CFieldStamps stamps(balls);
    for (auto _ : state) {
        RenderFieldFast(BestFieldPath(), balls, stamps, palette, gScreen.pixels);
        for (CBall &ball : balls)
            ball.Move();
        gScreen.Present();
        gSystem.PollEvents();
    }
}

// The timed part of the demo's loop as the loop sees it: the upload, the
// present and the event drain run between frames, as in the demo, and disturb
// the caches, but only the computation is timed. One run per path this CPU
// can run (the argument is its place in AvailableFieldPaths, best first), so
// that a machine with a wider path also measures the narrower ones in the
// loop. Beside them, the same loop with the computation replaced by a copy of
// a frame computed beforehand: the floor of what writing a frame's bytes costs
// in that loop. The label marks the path that the demo runs here with "demo".
BENCHMARK_DEFINE_F(PresentBench, LoopCompute)(benchmark::State &state)
{
    const CFieldStamps stamps(balls);
    const EFieldPath path = AvailableFieldPaths()[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RenderFieldFast(path, balls, stamps, palette, gScreen.pixels);
        for (CBall &ball : balls)
            ball.Move();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        gScreen.Present();
        gSystem.PollEvents();
    }
    state.SetLabel(std::string("path=") + FieldPathName(path) +
                   (path == BestFieldPath() ? " demo" : ""));
}

BENCHMARK_DEFINE_F(PresentBench, LoopCopy)(benchmark::State &state)
{
    const std::vector<CColor> frame(gScreen.pixels,
                                    gScreen.pixels + size_t{kFieldWidth} * kFieldHeight);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(gScreen.pixels, frame.data(), frame.size() * sizeof(CColor));
        benchmark::ClobberMemory();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        gScreen.Present();
        gSystem.PollEvents();
    }
}

BENCHMARK_REGISTER_F(PresentBench, Upload)->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(PresentBench, CopyAndPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(PresentBench, Present)->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(PresentBench, DemoFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(PresentBench, LoopCompute)
    ->DenseRange(0, static_cast<int64_t>(AvailableFieldPaths().size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_REGISTER_F(PresentBench, LoopCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
