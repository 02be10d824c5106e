// The facade's view of the display connection under SDL's video driver. Apart
// from sdl.cpp because SDL_syswm.h brings in Xlib, whose macros (None, Bool,
// Status) would collide with other names there.

#include "framework/sdl.h"

#if defined(SDL_VIDEO_DRIVER_WAYLAND) && defined(__unix__) && !defined(__EMSCRIPTEN__)
#define GLOWPOND_WAYLAND_DISPLAY 1
#include <SDL_syswm.h>

#include <cstring>
#include <dlfcn.h>
#endif

bool CSDL::DisplayLost([[maybe_unused]] SDL_Window *window)
{
#ifdef GLOWPOND_WAYLAND_DISPLAY
    // When the compositor goes away SDL 2 (and SDL 3 under sdl2-compat) sends
    // a quit request and keeps the dead connection until SDL_Quit. libwayland
    // remembers why a connection died: ask it, through the library SDL has
    // already loaded (never loading one of our own, nor linking it: where no
    // libwayland-client is loaded, no display is Wayland's).
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    void *wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (wayland == nullptr)
        return false;
    using GetError = int (*)(wl_display *);
    const auto getError = reinterpret_cast<GetError>(dlsym(wayland, "wl_display_get_error"));
    const int error = getError != nullptr ? getError(info.info.wl.display) : 0;
    // Drops only the reference that dlopen took just now.
    dlclose(wayland);
    if (error == 0)
        return false;
    SDL_SetError("The connection to the Wayland display was lost (%s)", std::strerror(error));
    return true;
#else
    return false;
#endif
}
