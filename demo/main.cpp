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

int main(int /*argc*/, char * /*argv*/[])
{
    // One line per frame, delivered as it is printed, also into a pipe.
    gSystem.StreamStdoutByLine();

    gScreen.Init("Glowpond", kFieldSize, kFieldSize);
    gScreen.CreateBuffer();
    gScreen.Clear(CColor(0, 0, 0, 255));

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    CBall *balls = new CBall[kBallCount];
    const CPalette kPalette = BuildPalette();
    const std::span<CBall, kBallCount> ballSpan(balls, kBallCount);
    // Built once: the strengths never change during a run.
    const CFieldStamps stamps(ballSpan);
    const EFieldPath path = BestFieldPath();

    while (!gSystem.QuitRequested()) {
        gSystem.StartTimer();
        RenderFieldFast(path, ballSpan, stamps, kPalette, gScreen.pixels);
        for (CBall &ball : ballSpan)
            ball.Move();
        std::printf("%f\n", static_cast<double>(gSystem.ElapsedMs()));
        gScreen.Present();
        gSystem.PollEvents();
    }

    delete[] balls;
    gScreen.Close();
    return 0;
}
