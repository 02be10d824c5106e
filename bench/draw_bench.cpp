#include "framework/draw.h"

#include "framework/screen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr int32_t kSize = 600;
constexpr int32_t kLast = kSize - 1;
const CColor kInk(0xf0, 0x80, 0x01, 0xff);

// For one benchmark, a 600 x 600 buffer of its own stands in for the window's;
// gScreen is given back as it was when the benchmark ends.
class CBorrowedScreen {
public:
    CBorrowedScreen() : saved(gScreen), buffer(static_cast<size_t>(kSize) * kSize)
    {
        gScreen.width = kSize;
        gScreen.height = kSize;
        gScreen.pixels = buffer.data();
    }
    ~CBorrowedScreen() { gScreen = saved; }
    CBorrowedScreen(const CBorrowedScreen &) = delete;
    CBorrowedScreen &operator=(const CBorrowedScreen &) = delete;

    std::vector<CColor> &Buffer() { return buffer; }

private:
    CScreen saved;
    std::vector<CColor> buffer;
};

// Draws the line from (x1, y1) to (x2, y2), the benchmark's four arguments, in
// every iteration.
void DrawArgumentLine(benchmark::State &state)
{
    const CBorrowedScreen screen;
    const auto x1 = static_cast<int32_t>(state.range(0));
    const auto y1 = static_cast<int32_t>(state.range(1));
    const auto x2 = static_cast<int32_t>(state.range(2));
    const auto y2 = static_cast<int32_t>(state.range(3));
    for (auto _ : state) {
        DrawLine(x1, y1, x2, y2, kInk);
        benchmark::ClobberMemory();
    }
}

// Arguments: x1, y1, x2, y2. Each line crosses the whole buffer along its major axis.
void BM_DrawLine(benchmark::State &state)
{
    DrawArgumentLine(state);
    const int64_t pixels = std::max(std::abs(state.range(2) - state.range(0)),
                                    std::abs(state.range(3) - state.range(1))) +
                           1;
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_DrawLine)
    ->ArgNames({"x1", "y1", "x2", "y2"})
    ->Args({0, 150, kLast, 450})  // x-major, right and down
    ->Args({kLast, 450, 0, 150})  // x-major, left and up
    ->Args({0, 450, kLast, 150})  // x-major, right and up
    ->Args({kLast, 150, 0, 450})  // x-major, left and down
    ->Args({150, 0, 450, kLast})  // y-major, down and right
    ->Args({450, kLast, 150, 0})  // y-major, up and left
    ->Args({450, 0, 150, kLast})  // y-major, down and left
    ->Args({150, kLast, 450, 0})  // y-major, up and right
    ->Args({0, 0, kLast, kLast})  // diagonal
    ->Args({0, 300, kLast, 300})  // horizontal
    ->Args({300, 0, 300, kLast}); // vertical

void BM_FillRect(benchmark::State &state)
{
    const CBorrowedScreen screen;
    for (auto _ : state) {
        FillRect(0, 0, kSize, kSize, kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_FillRect);

constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

// Arguments: x1, y1, x2, y2, mostly far outside the buffer. What a call costs
// follows the pixels inside, not the length of the line.
void BM_DrawLineClipped(benchmark::State &state)
{
    DrawArgumentLine(state);
}
BENCHMARK(BM_DrawLineClipped)
    ->ArgNames({"x1", "y1", "x2", "y2"})
    ->Args({-100000, -49850, 100000, 50150}) // x-major, 600 pixels inside
    ->Args({-49850, -100000, 50150, 100000}) // y-major, 600 pixels inside
    ->Args({kMin, kMin, kMax, kMax})         // the diagonal through the buffer
    ->Args({kMin, kMax, kMax, kMin})         // passes it by
    ->Args({kMin, 300, kMax, 300});          // horizontal, across it

// The floor for FillRect: one contiguous fill of the same buffer.
void BM_StdFill(benchmark::State &state)
{
    CBorrowedScreen screen;
    std::vector<CColor> &buffer = screen.Buffer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(buffer.data());
        std::fill(buffer.begin(), buffer.end(), kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_StdFill);

// Argument: the side of a square outline at the top-left corner.
void BM_DrawRect(benchmark::State &state)
{
    const CBorrowedScreen screen;
    const auto side = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        DrawRect(0, 0, side - 1, side - 1, kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (side == 1 ? 1 : 4 * (side - 1)));
}
BENCHMARK(BM_DrawRect)->ArgName("side")->Arg(10)->Arg(100)->Arg(kSize);

} // namespace
