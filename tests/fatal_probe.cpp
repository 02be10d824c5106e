// Drives the framework into SDL failures that the demo itself cannot reach.
//   fatal_probe sdl3        prints 1 where SDL 2's interface runs over SDL 3
//                           (sdl2-compat), else 0, and exits 0
//   fatal_probe sdl-version prints the version of the SDL 2 it runs on
//                           (sdl2-compat's own under sdl2-compat), and exits 0
//   fatal_probe window      a window for Metal, which only Apple's systems have
//   fatal_probe texture-limit  prints the renderer's largest texture size,
//                              "WIDTHxHEIGHT" (0x0 for none), and exits 0
//   fatal_probe texture     a texture one pixel wider than the renderer allows
//   fatal_probe draw-color  a screen cleared before Init: it has no renderer yet
//   fatal_probe clear       a renderer cleared before Init created it
//   fatal_probe update      a texture updated before CreateBuffer created it
//   fatal_probe copy        a texture copied onto another window's renderer

#include "framework/screen.h"
#include "framework/system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
// The module look-up alone: <windows.h> would rename CreateWindow.
#include <windef.h>

#include <libloaderapi.h>
#else
#include <dlfcn.h>
#endif

namespace {

void Sdl3()
{
    // sdl2-compat loads SDL 3 as it is loaded itself.
#if defined(_WIN32)
    const bool loaded = GetModuleHandleA("SDL3.dll") != nullptr;
#else
    void *const sdl3 = dlopen("libSDL3.so.0", RTLD_NOW | RTLD_NOLOAD);
    const bool loaded = sdl3 != nullptr;
    if (loaded)
        dlclose(sdl3);
#endif
    std::printf("%d\n", loaded ? 1 : 0);
    std::exit(0);
}

void SdlVersion()
{
    SDL_version linked;
    SDL_GetVersion(&linked);
    std::printf("%d.%d.%d\n", linked.major, linked.minor, linked.patch);
    std::exit(0);
}

void Window()
{
    // SDL 2.26, 2.32 and SDL 3 under sdl2-compat refuse it with the same
    // words, where the largest window each takes differs.
    gSDL.Init(SDL_INIT_VIDEO);
    gSDL.CreateWindow("Fatal probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                      SDL_WINDOW_METAL);
}

void TextureLimit()
{
    gScreen.Init("Fatal probe", 64, 64);
    const SDL_RendererInfo info = gSDL.GetRendererInfo(gScreen.renderer);
    std::printf("%dx%d\n", info.max_texture_width, info.max_texture_height);
    gScreen.Close();
    std::exit(0);
}

void Texture()
{
    gScreen.Init("Fatal probe", 64, 64);
    const SDL_RendererInfo info = gSDL.GetRendererInfo(gScreen.renderer);
    gSDL.CreateTexture(gScreen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                       info.max_texture_width + 1, 16);
}

void DrawColor()
{
    gScreen.Clear(CColor(0, 0, 0, 255));
}

void Clear()
{
    gSDL.RenderClear(gScreen.renderer);
}

void Update()
{
    gScreen.Init("Fatal probe", 64, 64);
    const CColor pixels[64 * 64] = {};
    gSDL.UpdateTexture(gScreen.texture, nullptr, pixels, 64 * static_cast<int>(sizeof(CColor)));
}

void Copy()
{
    gScreen.Init("Fatal probe", 64, 64);
    gScreen.CreateBuffer();
    SDL_Window *other = gSDL.CreateWindow("Fatal probe, second window", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 64, 64, SDL_WINDOW_SHOWN);
    SDL_Renderer *otherRenderer = gSDL.CreateRenderer(other, -1, SDL_RENDERER_ACCELERATED);
    gSDL.RenderCopy(otherRenderer, gScreen.texture, nullptr, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    gSystem.StreamStdoutByLine();
    const struct {
        const char *name;
        void (*run)();
    } probes[] = {
        {"sdl3", Sdl3},       {"sdl-version", SdlVersion},
        {"window", Window},   {"texture-limit", TextureLimit},
        {"texture", Texture}, {"draw-color", DrawColor},
        {"clear", Clear},     {"update", Update},
        {"copy", Copy},
    };
    for (const auto &probe : probes) {
        if (argc == 2 && std::strcmp(argv[1], probe.name) == 0) {
            probe.run();
            // Reached only if SDL accepted what it should have refused.
            std::printf("no failure\n");
            return 0;
        }
    }
    std::fprintf(stderr,
                 "usage: fatal_probe "
                 "sdl3|sdl-version|window|texture-limit|texture|draw-color|clear|update|copy\n");
    return 2;
}
