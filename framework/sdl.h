#pragma once

#include <SDL.h>

#include <cstdint>

// The framework's only door to SDL. Checked operations never return a failure:
// they print "Error in <operation> : <SDL's message>" on standard output and
// end the process with status 1. Unchecked ones hand back SDL's result as is.
class CSDL {
public:
    // With SDL_INIT_VIDEO, also fails when SDL finds no display and falls back
    // to a driver that shows nothing, unless SDL_VIDEODRIVER asked for it; and,
    // with SDL 2 older than 2.30, where SDL would start Wayland on a compositor
    // that offers no seat (which would crash it) and no X display is left.
    void Init(uint32_t flags);
    void Quit();

    // While SDL makes the window, SIGTERM and SIGINT end the process at once
    // with status 0 (a quit request's), as SDL may wait there for good.
    SDL_Window *CreateWindow(const char *title, int x, int y, int w, int h, uint32_t flags);
    void DestroyWindow(SDL_Window *window);

    SDL_Renderer *CreateRenderer(SDL_Window *window, int index, uint32_t flags);
    void DestroyRenderer(SDL_Renderer *renderer);
    void SetRenderDrawColor(SDL_Renderer *renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void RenderClear(SDL_Renderer *renderer);
    void RenderCopy(SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Rect *srcrect,
                    const SDL_Rect *dstrect);
    void RenderPresent(SDL_Renderer *renderer);
    // The renderer's name, flags, texture formats and largest texture size.
    SDL_RendererInfo GetRendererInfo(SDL_Renderer *renderer);

    SDL_Texture *CreateTexture(SDL_Renderer *renderer, uint32_t format, int access, int w, int h);
    void UpdateTexture(SDL_Texture *texture, const SDL_Rect *rect, const void *pixels, int pitch);
    void DestroyTexture(SDL_Texture *texture);

    // Unchecked but for one case: a quit request that SDL reports because the
    // connection to the display was lost (a Wayland compositor that went away)
    // is a failure, not a request, and fails here.
    int PollEvent(SDL_Event *event);
    // Unchecked, for a caller that has its own answer to failure: 1 when the
    // event was queued, anything else when it was not (0 when an event filter
    // dropped it, or SDL 3 under sdl2-compat could not queue it; negative when
    // SDL 2 could not: its event queue full, or shut down). Any thread may
    // call it.
    int PushEvent(SDL_Event *event);
    void Delay(uint32_t ms);
    uint64_t GetPerformanceCounter();
    uint64_t GetPerformanceFrequency();

private:
    [[noreturn]] void Fail(const char *where);
    // Whether the connection to window's display is lost for good, with SDL's
    // error set to say so (sdl_display.cpp).
    bool DisplayLost(SDL_Window *window);
    // Whether SDL 2 older than 2.30 is about to meet a Wayland compositor that
    // offers no seat, where its Wayland driver crashes (sdl_display.cpp).
    bool WaylandWithoutSeat();

    // The window that CreateWindow made last and that is still open: the one
    // that leads to the display's connection.
    SDL_Window *openWindow = nullptr;
};

extern CSDL gSDL;
