#pragma once

#include "framework/color.h"
#include "framework/sdl.h"

#include <cstddef>
#include <cstdint>

// The window, its renderer, one texture and the CPU-side pixel buffer that all
// drawing goes into. Present() carries the buffer to the screen.
//
// Nothing is released implicitly: Close() gives everything back.
class CScreen {
public:
    int32_t width;
    int32_t height;
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *texture; // exists exactly while pixels does
    CColor *pixels;       // width * height entries, row-major; null until CreateBuffer()

    // The buffer starts on a cache line, so that whole-line vector stores
    // into it stay whole.
    static constexpr size_t kPixelAlignment = 64;

    // An array of `count` colours, their values unset, that starts on a
    // kPixelAlignment boundary; FreePixels gives it back.
    static CColor *AllocatePixels(size_t count);
    static void FreePixels(CColor *pixels);

    CScreen()
        : width(0), height(0), window(nullptr), renderer(nullptr), texture(nullptr), pixels(nullptr)
    {
    }

    // Starts SDL's timer and video parts and opens a shown w x h window with an
    // accelerated renderer.
    void Init(const char *title, int w, int h);
    // Creates the ARGB8888 texture and a buffer of the same size, all zero words,
    // aligned to kPixelAlignment.
    void CreateBuffer();
    // Releases buffer and texture, renderer and window, then shuts SDL down.
    void Close();

    // Fills the buffer with color, or, without a buffer, clears the render target.
    void Clear(CColor color);
    // Uploads the buffer (if any) over the whole window and presents it.
    void Present();

    // No bounds checks: the caller keeps 0 <= x < width, 0 <= y < height.
    int32_t Index(int32_t x, int32_t y) const { return x + y * width; }
    void SetPixel(int32_t x, int32_t y, CColor color) { pixels[Index(x, y)] = color; }
    CColor GetPixel(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }
};

extern CScreen gScreen;
