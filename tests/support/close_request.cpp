// close_request [TITLE] [TIMEOUT_MS]: asks the window titled TITLE (default
// "Glowpond") to close, the way a window manager's close button does.
// Exits 0 once the request is sent, 1 if there is no such window.

#include "tests/support/x11_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    const std::string title = argc > 1 ? argv[1] : "Glowpond";
    const int timeoutMs = argc > 2 ? std::atoi(argv[2]) : 5000;
    const XWindowId window = WaitForWindow(title, timeoutMs);
    if (window == 0 || !SendCloseRequest(window)) {
        std::fprintf(stderr, "close_request: no window titled \"%s\" on this display\n",
                     title.c_str());
        return 1;
    }
    return 0;
}
