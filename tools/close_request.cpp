// close_request [TITLE] [TIMEOUT_MS]: asks the window titled TITLE (default
// "Glowpond") to close, the way a window manager's close button does. Waits up
// to TIMEOUT_MS (default 5000) for the display and again for the window.
// Exits 0 once the request is sent, 1 if there is no such window and 2 if the
// display cannot be reached; the message says which.

#include "tools/x11_display.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    const std::string title = argc > 1 ? argv[1] : "Glowpond";
    const int timeoutMs = argc > 2 ? std::atoi(argv[2]) : 5000;
    const CX11Display display(timeoutMs);
    if (!display.Connected()) {
        std::fprintf(stderr, "close_request: %s\n", display.Error().c_str());
        return 2;
    }
    const XWindowId window = display.WaitForWindow(title, timeoutMs);
    if (window == 0 || !display.SendCloseRequest(window)) {
        std::fprintf(stderr, "close_request: no window titled \"%s\" on this display\n",
                     title.c_str());
        return 1;
    }
    return 0;
}
