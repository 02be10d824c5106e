#include "framework/sdl.h"

#include "framework/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define GLOWPOND_STOP_SIGNALS 1
#include <csignal>
#include <unistd.h>
#endif

CSDL gSDL;

namespace {

// Video drivers that show nothing. SDL falls back to the first of them when it
// finds no display; a user may still ask for any of them by name.
constexpr const char *kDriversWithoutDisplay[] = {"offscreen", "dummy", "evdev"};

bool ShowsNothing(const char *driver)
{
    for (const char *name : kDriversWithoutDisplay)
        if (driver != nullptr && std::strcmp(driver, name) == 0)
            return true;
    return false;
}

#ifdef GLOWPOND_STOP_SIGNALS
// SDL's own handlers take SIGTERM and SIGINT as a quit request, which the
// frame loop reads once SDL_CreateWindow has returned. On Wayland that call
// first waits for the compositor's first configure event of the window, in a
// loop that reads no quit; a compositor that never sends one (cage 0.2
// without -d, where SDL 2.32 makes the window anew to draw its own
// decorations) keeps it there for good. Meanwhile the request ends the
// process at once, with a quit request's status: nothing is printed before
// the first frame, so nothing is lost.
extern "C" void EndOnStopRequest(int /*signal*/)
{
    _exit(0);
}

constexpr int kStopSignals[] = {SIGTERM, SIGINT};
#endif

} // namespace

void CSDL::Fail(const char *where)
{
    // Deliberately releases nothing: the process is going down anyway.
    std::printf("Error in %s : %s\n", where, SDL_GetError());
    std::exit(1);
}

void CSDL::Init(uint32_t flags)
{
    // A window nobody can see would run, and print frame times, until killed:
    // that is a failure, not a run. SDL_GetHint also reads SDL_VIDEODRIVER from
    // the environment.
    const char *asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool findsItsDisplay =
        (flags & SDL_INIT_VIDEO) != 0 && (asked == nullptr || *asked == '\0');
    const char *noDisplay = "No display found: neither DISPLAY nor WAYLAND_DISPLAY names one that "
                            "accepts a connection. Run the program in a desktop session, or under "
                            "xvfb-run for a virtual display.";
    // SDL 2 before 2.30 dereferences a null pointer in its Wayland driver's
    // start when the compositor offers no seat (weston's headless backend):
    // the process would end with SIGSEGV and no line. Asked for Wayland, that
    // is a failure here; otherwise SDL takes X11, as it would first anyway.
    const char *noSeat = "The Wayland display offers no seat (wl_seat), without which SDL 2 "
                         "before 2.30 crashes as it starts: run it on a compositor with a seat, "
                         "or with SDL 2.30 or newer.";
    const bool mayTakeWayland =
        (flags & SDL_INIT_VIDEO) != 0 && (findsItsDisplay || SDL_strcasecmp(asked, "wayland") == 0);
    const bool withoutSeat = mayTakeWayland && WaylandWithoutSeat();
    if (withoutSeat) {
        SDL_SetError("%s", noSeat);
        if (!findsItsDisplay)
            Fail("CSDL::Init");
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    }
    if (SDL_Init(flags) != 0) {
        // SDL 2 over SDL 3 (sdl2-compat) falls back to no driver: where
        // everything but the video starts, the video found no display.
        if (withoutSeat)
            SDL_SetError("%s", noSeat);
        else if (findsItsDisplay && SDL_Init(flags & ~SDL_INIT_VIDEO) == 0)
            SDL_SetError("%s", noDisplay);
        Fail("CSDL::Init");
    }
    if ((flags & (SDL_INIT_VIDEO | SDL_INIT_EVENTS)) != 0)
        QuitOnConsoleStops();
    // SDL 2 itself falls back to a driver that shows nothing.
    if (findsItsDisplay && ShowsNothing(SDL_GetCurrentVideoDriver())) {
        SDL_SetError("%s", noDisplay);
        Fail("CSDL::Init");
    }
}

void CSDL::Quit()
{
    SDL_Quit();
}

SDL_Window *CSDL::CreateWindow(const char *title, int x, int y, int w, int h, uint32_t flags)
{
#ifdef GLOWPOND_STOP_SIGNALS
    struct sigaction endAtOnce {};
    endAtOnce.sa_handler = EndOnStopRequest;
    sigemptyset(&endAtOnce.sa_mask);
    struct sigaction previous[std::size(kStopSignals)]{};
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &endAtOnce, &previous[i]);
#endif
    SDL_Window *window = SDL_CreateWindow(title, x, y, w, h, flags);
#ifdef GLOWPOND_STOP_SIGNALS
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &previous[i], nullptr);
#endif
    if (window == nullptr)
        Fail("CSDL::CreateWindow");
    openWindow = window;
    return window;
}

void CSDL::DestroyWindow(SDL_Window *window)
{
    if (window == openWindow)
        openWindow = nullptr;
    SDL_DestroyWindow(window);
}

SDL_Renderer *CSDL::CreateRenderer(SDL_Window *window, int index, uint32_t flags)
{
    SDL_Renderer *renderer = SDL_CreateRenderer(window, index, flags);
    if (renderer == nullptr)
        Fail("CSDL::CreateRenderer");
    return renderer;
}

void CSDL::DestroyRenderer(SDL_Renderer *renderer)
{
    SDL_DestroyRenderer(renderer);
}

void CSDL::SetRenderDrawColor(SDL_Renderer *renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (SDL_SetRenderDrawColor(renderer, r, g, b, a) != 0)
        Fail("CSDL::SetRenderDrawColor");
}

void CSDL::RenderClear(SDL_Renderer *renderer)
{
    if (SDL_RenderClear(renderer) != 0)
        Fail("CSDL::RenderClear");
}

void CSDL::RenderCopy(SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Rect *srcrect,
                      const SDL_Rect *dstrect)
{
    if (SDL_RenderCopy(renderer, texture, srcrect, dstrect) != 0)
        Fail("CSDL::RenderCopy");
}

void CSDL::RenderPresent(SDL_Renderer *renderer)
{
    SDL_RenderPresent(renderer);
}

SDL_RendererInfo CSDL::GetRendererInfo(SDL_Renderer *renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) < 0)
        Fail("CSDL::GetRendererInfo");
    return info;
}

SDL_Texture *CSDL::CreateTexture(SDL_Renderer *renderer, uint32_t format, int access, int w, int h)
{
    SDL_Texture *texture = SDL_CreateTexture(renderer, format, access, w, h);
    if (texture == nullptr)
        Fail("CSDL::CreateTexture");
    return texture;
}

void CSDL::UpdateTexture(SDL_Texture *texture, const SDL_Rect *rect, const void *pixels, int pitch)
{
    if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0)
        Fail("CSDL::UpdateTexture");
}

void CSDL::DestroyTexture(SDL_Texture *texture)
{
    SDL_DestroyTexture(texture);
}

int CSDL::PollEvent(SDL_Event *event)
{
    const int polled = SDL_PollEvent(event);
    // SDL's Wayland driver reports a connection that died as a quit request:
    // the same event as a closed window, but the end of a failure.
    if (polled != 0 && event->type == SDL_QUIT && openWindow != nullptr && DisplayLost(openWindow))
        Fail("CSDL::PollEvent");
    return polled;
}

int CSDL::PushEvent(SDL_Event *event)
{
    return SDL_PushEvent(event);
}

void CSDL::Delay(uint32_t ms)
{
    SDL_Delay(ms);
}

uint64_t CSDL::GetPerformanceCounter()
{
    return SDL_GetPerformanceCounter();
}

uint64_t CSDL::GetPerformanceFrequency()
{
    return SDL_GetPerformanceFrequency();
}
