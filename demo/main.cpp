// Glowpond: six metaballs drifting over a 600 x 600 window.

#include "demo/ball.h"
#include "demo/field/field.h"
#include "demo/palette.h"
#include "framework/screen.h"
#include "framework/system.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>

namespace {

// What every frame works on, made once at start-up.
struct CDemo {
    std::span<CBall, kBallCount> balls;
    const CPalette &palette;
    // Built once: the strengths never change during a run.
    const CFieldStamps &stamps;
    EFieldPath path;
};

// One turn of the frame loop: compute, move, print the time, show, read events.
void Frame(void *context)
{
    const CDemo &demo = *static_cast<const CDemo *>(context);
    gSystem.StartTimer();
    RenderFieldFast(demo.path, demo.balls, demo.stamps, demo.palette, gScreen.pixels);
    for (CBall &ball : demo.balls)
        ball.Move();
    std::printf("%f\n", static_cast<double>(gSystem.ElapsedMs()));
    gScreen.Present();
    gSystem.PollEvents();
}

} // namespace

int main(int /*argc*/, char * /*argv*/[])
{
    // One line per frame, delivered as it is printed, also into a pipe.
    gSystem.StreamStdoutByLine();

    gScreen.Init("Glowpond", kFieldWidth, kFieldHeight);
    gScreen.CreateBuffer();
    gScreen.Clear(CColor(0, 0, 0, 255));

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    CBall *balls = new CBall[kBallCount];
    const CPalette kPalette = BuildPalette();
    const std::span<CBall, kBallCount> ballSpan(balls, kBallCount);
    const CFieldStamps stamps(ballSpan);
    CDemo demo{ballSpan, kPalette, stamps, BestFieldPath()};

    gSystem.RunFrames(Frame, &demo);

    delete[] balls;
    gScreen.Close();
    return 0;
}
