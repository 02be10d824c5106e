// The facade's view of the display connection under SDL's video driver. Apart
// from sdl.cpp because SDL_syswm.h brings in Xlib, whose macros (None, Bool,
// Status) would collide with other names there.

#include "framework/sdl.h"

#if defined(SDL_VIDEO_DRIVER_WAYLAND) && defined(__unix__) && !defined(__EMSCRIPTEN__)
#define GLOWPOND_WAYLAND_DISPLAY 1
#include <SDL_syswm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>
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
    using DisplayQuery = int (*)(wl_display *);
    const auto getError = reinterpret_cast<DisplayQuery>(dlsym(wayland, "wl_display_get_error"));
    const auto getFd = reinterpret_cast<DisplayQuery>(dlsym(wayland, "wl_display_get_fd"));
    const int error = getError != nullptr ? getError(info.info.wl.display) : 0;
    // libwayland keeps no error when only writing failed on a closed socket
    // (EPIPE), as when SDL 3 flushes its requests first: the socket itself
    // then says that the compositor's end is gone.
    bool hungUp = false;
    if (error == 0 && getFd != nullptr) {
        pollfd socket{getFd(info.info.wl.display), POLLIN, 0};
        hungUp = poll(&socket, 1, 0) == 1 && (socket.revents & (POLLHUP | POLLERR)) != 0;
    }
    // Drops only the reference that dlopen took just now.
    dlclose(wayland);
    if (error == 0 && !hungUp)
        return false;
    SDL_SetError("The connection to the Wayland display was lost (%s)",
                 error != 0 ? std::strerror(error) : "the compositor closed it");
    return true;
#else
    return false;
#endif
}

#ifdef GLOWPOND_WAYLAND_DISPLAY
namespace {

// libwayland-client's own interface, as far as the seat's question needs it,
// reached through dlsym: the library is SDL's to load (or not), never linked.
struct wl_proxy;
struct wl_interface;
struct wl_registry;
struct CRegistryListener {
    void (*global)(void *data, wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version);
    void (*globalRemove)(void *data, wl_registry *registry, uint32_t name);
};
constexpr uint32_t kGetRegistry = 1; // wl_display's get_registry request

extern "C" void NoteSeat(void *data, wl_registry * /*registry*/, uint32_t /*name*/,
                         const char *interface, uint32_t /*version*/)
{
    if (std::strcmp(interface, "wl_seat") == 0)
        *static_cast<bool *>(data) = true;
}

extern "C" void IgnoreRemoval(void * /*data*/, wl_registry * /*registry*/, uint32_t /*name*/) {}

} // namespace
#endif

bool CSDL::WaylandWithoutSeat()
{
#ifdef GLOWPOND_WAYLAND_DISPLAY
    SDL_version linked;
    SDL_GetVersion(&linked);
    if (SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) >= SDL_VERSIONNUM(2, 30, 0))
        return false;
    // Where libwayland would find no display it would also say so on standard
    // error (no XDG_RUNTIME_DIR for a relative name): then SDL finds none either.
    const char *name = std::getenv("WAYLAND_DISPLAY");
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if ((runtime == nullptr || *runtime == '\0') && (name == nullptr || *name != '/'))
        return false;
    void *wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (wayland == nullptr)
        return false;
    const auto symbol = [&](const char *symbolName) { return dlsym(wayland, symbolName); };
    const auto connect =
        reinterpret_cast<wl_display *(*)(const char *)>(symbol("wl_display_connect"));
    const auto disconnect =
        reinterpret_cast<void (*)(wl_display *)>(symbol("wl_display_disconnect"));
    const auto roundtrip = reinterpret_cast<int (*)(wl_display *)>(symbol("wl_display_roundtrip"));
    const auto marshal =
        reinterpret_cast<wl_proxy *(*)(wl_proxy *, uint32_t, const wl_interface *, ...)>(
            symbol("wl_proxy_marshal_constructor"));
    const auto addListener =
        reinterpret_cast<int (*)(wl_proxy *, void (**)(), void *)>(symbol("wl_proxy_add_listener"));
    const auto destroy = reinterpret_cast<void (*)(wl_proxy *)>(symbol("wl_proxy_destroy"));
    const auto *registryInterface =
        static_cast<const wl_interface *>(symbol("wl_registry_interface"));
    bool answered = false;
    bool seat = false;
    if (connect != nullptr && disconnect != nullptr && roundtrip != nullptr && marshal != nullptr &&
        addListener != nullptr && destroy != nullptr && registryInterface != nullptr) {
        if (wl_display *display = connect(nullptr)) {
            auto *displayProxy = reinterpret_cast<wl_proxy *>(display);
            if (wl_proxy *registry =
                    marshal(displayProxy, kGetRegistry, registryInterface, nullptr)) {
                static const CRegistryListener listener{NoteSeat, IgnoreRemoval};
                // The listener is read as the array of functions that libwayland takes it for.
                addListener(
                    registry,
                    reinterpret_cast<void (**)()>(const_cast<CRegistryListener *>(&listener)),
                    &seat);
                answered = roundtrip(display) >= 0;
                destroy(registry);
            }
            disconnect(display);
        }
    }
    dlclose(wayland);
    return answered && !seat;
#else
    return false;
#endif
}
