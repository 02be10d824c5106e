#include "framework/system.h"

#include "framework/sdl.h"

#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

CSystem gSystem;

namespace {

uint8_t TrackedBit(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return CSystem::kLeftButton;
    case SDL_BUTTON_RIGHT:
        return CSystem::kRightButton;
    default:
        return 0;
    }
}

} // namespace

void CSystem::StreamStdoutByLine()
{
#ifdef _WIN32
    // The C runtime's text mode writes "\r\n" for "\n", and it takes line
    // buffering for full buffering: binary mode, and no buffer, so that each
    // line has left by the time printf returns.
    _setmode(_fileno(stdout), _O_BINARY);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
#endif
}

void CSystem::PollEvents()
{
    pressed = 0;
    released = 0;
    SDL_Event event;
    while (gSDL.PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN: {
            const uint8_t bit = TrackedBit(event.button.button);
            pressed |= bit;
            buttons |= bit;
            // Any press, tracked or not, moves the position to where it happened.
            mouseX = event.button.x;
            mouseY = event.button.y;
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const uint8_t bit = TrackedBit(event.button.button);
            released |= bit;
            buttons &= static_cast<uint8_t>(~bit);
            break;
        }
        case SDL_MOUSEMOTION:
            // After a press in this drain the position stays where the press was.
            if (pressed == 0) {
                mouseX = event.motion.x;
                mouseY = event.motion.y;
            }
            break;
        default:
            break;
        }
    }
}

#ifdef __EMSCRIPTEN__
namespace {

struct CFrameCall {
    void (*frame)(void *);
    void *context;
};

// The loop's test, then its body, as the desktop's while loop has them.
void BrowserFrame(void *call)
{
    if (gSystem.QuitRequested()) {
        emscripten_cancel_main_loop();
        return;
    }
    const CFrameCall &frameCall = *static_cast<const CFrameCall *>(call);
    frameCall.frame(frameCall.context);
}

} // namespace

void CSystem::RunFrames(void (*frame)(void *context), void *context)
{
    // The browser calls it at each animation frame (fps 0), as often as the page
    // is drawn. Simulating an infinite loop leaves main's frame, and the
    // context in it, alive.
    static CFrameCall call;
    call = {frame, context};
    emscripten_set_main_loop_arg(BrowserFrame, &call, 0, 1);
}
#else
void CSystem::RunFrames(void (*frame)(void *context), void *context)
{
    while (!quit)
        frame(context);
}
#endif

void CSystem::StartTimer()
{
    frameStart = gSDL.GetPerformanceCounter();
}

float CSystem::ElapsedMs() const
{
    const uint64_t ticks = gSDL.GetPerformanceCounter() - frameStart;
    // The counter goes through single precision before scaling; the product by
    // 1000 is exact in double, so only the final division rounds again.
    const double scaled = static_cast<double>(static_cast<float>(ticks)) * 1000.0;
    const double freq = static_cast<double>(gSDL.GetPerformanceFrequency());
    return static_cast<float>(scaled / freq);
}

void CSystem::Delay(uint32_t ms)
{
    gSDL.Delay(ms);
}
