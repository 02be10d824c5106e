// Drives the framework into SDL failures that the demo itself cannot reach.
//   fatal_probe texture   a texture wider than any renderer allows

#include "framework/screen.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc != 2 || std::strcmp(argv[1], "texture") != 0) {
        std::fprintf(stderr, "usage: fatal_probe texture\n");
        return 2;
    }
    gScreen.Init("Fatal probe", 64, 64);
    gSDL.CreateTexture(gScreen.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                       1 << 20, 16);
    std::printf("no failure\n");
    gScreen.Close();
    return 0;
}
