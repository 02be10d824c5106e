// A square drifts across the window and past its edges, with lines from the
// centre through its corners that run far beyond the window; the drawing
// primitives keep what falls inside. Close the window to quit.

#include "framework/color.h"
#include "framework/draw.h"
#include "framework/screen.h"
#include "framework/system.h"
#include "framework/vector2.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr float kSide = 120.0f;   // of the square, in pixels
constexpr float kReach = 50.0f;   // the lines run 50 times as far from the centre as the corners
constexpr uint32_t kFrameMs = 16; // about 60 frames a second

const CColor kBackground(16, 24, 40, 255);
const CColor kSquare(40, 90, 160, 255);
const CColor kOutline(240, 240, 240, 255);
const CColor kRay(250, 190, 60, 255);

} // namespace

int main(int /*argc*/, char * /*argv*/[])
{
    gScreen.Init("Glowpond framework example", kWidth, kHeight);
    gScreen.CreateBuffer();

    const CVector2 centre(kWidth / 2.0f, kHeight / 2.0f);
    CVector2 position = centre; // of the square's centre
    CVector2 velocity(4.0f, 0.0f);
    velocity.SetAngle(0.7f);
    long frames = 0;
    while (!gSystem.QuitRequested()) {
        gScreen.Clear(kBackground);
        const CVector2 half(kSide / 2.0f, kSide / 2.0f);
        const CVector2 topLeft = position - half;
        const auto left = static_cast<int32_t>(topLeft.x);
        const auto top = static_cast<int32_t>(topLeft.y);
        const auto side = static_cast<int32_t>(kSide);
        FillRect(left, top, left + side, top + side, kSquare);
        DrawRect(left, top, left + side - 1, top + side - 1, kOutline);
        for (const CVector2 corner :
             {CVector2(-1, -1), CVector2(1, -1), CVector2(1, 1), CVector2(-1, 1)}) {
            const CVector2 through = position + CVector2(corner.x * half.x, corner.y * half.y);
            const CVector2 end = centre + (through - centre) * kReach;
            DrawLine(static_cast<int32_t>(centre.x), static_cast<int32_t>(centre.y),
                     static_cast<int32_t>(end.x), static_cast<int32_t>(end.y), kRay);
        }
        gScreen.Present();
        gSystem.PollEvents();
        gSystem.Delay(kFrameMs);
        ++frames;

        // Half the square may leave the window before it turns back.
        position += velocity;
        if (position.x < 0 || position.x > kWidth)
            velocity.x = -velocity.x;
        if (position.y < 0 || position.y > kHeight)
            velocity.y = -velocity.y;
    }
    gScreen.Close();
    std::printf("drew %ld frames\n", frames);
    return 0;
}
