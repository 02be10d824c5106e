/*
 * Opens the window, keeps a frame in ordinary memory and shows it through one texture. Init comes
 * first, because CreateBuffer takes the renderer and the size from it. CreateBuffer is optional: a
 * null pixels tells Clear, Present and Close that there is no buffer. With a buffer, Clear writes
 * to memory alone, and nothing shows until Present uploads it.
 */
#include "framework/screen.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

CScreen gScreen;

void CScreen::Init(const char *title, int w, int h)
{
    gSDL.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    width = w;
    height = h;
    window = gSDL.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                               SDL_WINDOW_SHOWN);
    renderer = gSDL.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

void CScreen::CreateBuffer()
{
    texture = gSDL.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 width, height);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels = AllocatePixels(count);
    // Zero words (transparent black), not the opaque black that CColor() gives.
    std::memset(static_cast<void *>(pixels), 0, count * sizeof(CColor));
}

void CScreen::Close()
{
    if (pixels != nullptr) {
        FreePixels(pixels);
        pixels = nullptr;
        // The texture goes before its renderer, since SDL frees a renderer's remaining textures
        // along with it.
        gSDL.DestroyTexture(texture);
        texture = nullptr;
    }
    gSDL.DestroyRenderer(renderer);
    gSDL.DestroyWindow(window);
    gSDL.Quit();
}

CColor *CScreen::AllocatePixels(size_t count)
{
    // CColor is an implicit-lifetime type: the allocation itself brings the
    // array's objects to life, and releasing the storage ends them.
    static_assert(std::is_trivially_copyable_v<CColor> && std::is_trivially_destructible_v<CColor>);
    return static_cast<CColor *>(
        ::operator new[](count * sizeof(CColor), std::align_val_t{kPixelAlignment}));
}

void CScreen::FreePixels(CColor *pixels)
{
    ::operator delete[](pixels, std::align_val_t{kPixelAlignment});
}

void CScreen::Clear(CColor color)
{
    if (pixels == nullptr) {
        gSDL.SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
        gSDL.RenderClear(renderer);
        return;
    }
    // Multiplied in 64 bits: 50000 x 50000 would already overflow int32_t.
    const int64_t count = static_cast<int64_t>(width) * height;
    if (count > 0)
        std::fill_n(pixels, count, color);
}

void CScreen::Present()
{
    if (pixels != nullptr) {
        // The pitch is one row's length in bytes; rows follow each other without padding, just as
        // Index() counts them.
        gSDL.UpdateTexture(texture, nullptr, pixels, width * static_cast<int>(sizeof(CColor)));
        gSDL.RenderCopy(renderer, texture, nullptr, nullptr);
    }
    gSDL.RenderPresent(renderer);
}
