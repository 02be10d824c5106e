#pragma once

// Plain X11 requests for close_request and the tests. Xlib stays out of this
// header: its macros (None, Bool, Status) collide with other libraries' names.

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay; // NOLINT(bugprone-reserved-identifier): Xlib's own name for its Display

using XWindowId = unsigned long;

// One connection to the X display that DISPLAY names, held until destroyed.
//
// An X server started with its defaults (as xvfb-run starts it) resets when its
// last client disconnects, and refuses connections while it does. So connecting
// tries again until a deadline, and a program that another one depends on (a
// test and the binary it runs) holds its connection for as long as that runs:
// while it does, the server cannot reset under the other.
class CX11Display {
public:
    // Connects, trying again for up to timeoutMs.
    explicit CX11Display(int timeoutMs);
    ~CX11Display();
    CX11Display(const CX11Display &) = delete;
    CX11Display &operator=(const CX11Display &) = delete;

    bool Connected() const { return display != nullptr; }
    // Why there is no connection, naming the display; empty when connected.
    const std::string &Error() const { return error; }

    // Waits up to timeoutMs for a window whose WM_NAME is title; 0 if none appears.
    XWindowId WaitForWindow(const std::string &title, int timeoutMs) const;
    // Whether a window with that title exists right now.
    bool WindowExists(const std::string &title) const;
    // The window's size as the X server has it.
    bool WindowSize(XWindowId window, int &width, int &height) const;
    // What the window shows, as 0xRRGGBB words, row by row; empty on failure.
    std::vector<uint32_t> ReadWindowPixels(XWindowId window, int width, int height) const;
    // Sends what a window manager's close button sends: a WM_PROTOCOLS client
    // message carrying WM_DELETE_WINDOW.
    bool SendCloseRequest(XWindowId window) const;

private:
    _XDisplay *display = nullptr;
    std::string error;
};
