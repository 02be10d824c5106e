/*
 * Finds windows by title on an X display, reads their size and pixels, and asks them to close. The
 * constructor makes the connection the other methods work on; without one they return 0, false or
 * an empty vector and leave Xlib alone. Title lookups share one search of the window tree, run
 * once or repeated until a deadline. The error handler set here is process-wide, so it covers
 * other Xlib connections in the program too.
 */
#include "tools/x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Xlib's default handler ends the process on any protocol error, such as a
// request for a window that has just been destroyed. A test would then die
// without cleaning up (leaving a stopped child behind, for one); instead the
// request fails and the caller sees that.
int IgnoreError(Display *, XErrorEvent *)
{
    return 0;
}

// Walks the tree depth first from the root window, with an explicit stack. A window destroyed
// during the walk makes its queries return 0 and is skipped, which relies on IgnoreError being
// installed.
Window FindWindow(Display *display, const std::string &title)
{
    std::vector<Window> pending{DefaultRootWindow(display)};
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        char *name = nullptr;
        if (XFetchName(display, window, &name) != 0 && name != nullptr) {
            // Compared before XFree, since name is gone afterwards.
            const bool match = title == name;
            XFree(name);
            if (match)
                return window;
        }
        Window root = 0;
        Window parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children) {
            pending.insert(pending.end(), children, children + count);
            XFree(children);
        }
    }
    return 0;
}

} // namespace

CX11Display::CX11Display(int timeoutMs)
{
    const char *name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        error = "DISPLAY is not set: there is no X display to connect to";
        return;
    }
    XSetErrorHandler(IgnoreError);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The deadline is checked only after a failed attempt, so even a timeout of 0 tries once.
    while ((display = XOpenDisplay(name)) == nullptr) {
        if (std::chrono::steady_clock::now() >= deadline) {
            error = "cannot reach the X display \"" + std::string(name) + "\" (DISPLAY): no " +
                    "connection accepted within " + std::to_string(timeoutMs) + " ms";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

CX11Display::~CX11Display()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

XWindowId CX11Display::WaitForWindow(const std::string &title, int timeoutMs) const
{
    if (display == nullptr)
        return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Searches at least once, whatever the timeout. With 50 ms, searches start at about 0, 20 and
    // 40 ms at best; the sleep after the third passes the deadline.
    do {
        if (const Window window = FindWindow(display, title))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

bool CX11Display::WindowExists(const std::string &title) const
{
    return display != nullptr && FindWindow(display, title) != 0;
}

// On false, width and height keep the caller's values.
bool CX11Display::WindowSize(XWindowId window, int &width, int &height) const
{
    XWindowAttributes attributes;
    if (display == nullptr || XGetWindowAttributes(display, window, &attributes) == 0)
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

std::vector<uint32_t> CX11Display::ReadWindowPixels(XWindowId window, int width, int height) const
{
    std::vector<uint32_t> words;
    if (display == nullptr)
        return words;
    // An area reaching outside the window is a protocol error, which arrives here as a null image.
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return words;
    words.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            words.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return words;
}

bool CX11Display::SendCloseRequest(XWindowId window) const
{
    if (display == nullptr)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    // XSendEvent only queues the request; XSync flushes it and waits until the server has
    // processed it.
    XSync(display, False);
    return sent;
}
