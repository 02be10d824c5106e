#pragma once

// The headless sway of scripts/lib/wayland.sh as the Wayland tests reach it:
// its window tree through swaymsg, its picture through grim (wlroots'
// screencopy), and a compositor of a test's own that it can take away.

#include "tests/support/child_process.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A window as sway's tree has it.
struct CSwayWindow {
    bool found = false;
    std::string appId;
    std::string shell; // "xdg_shell" for a native Wayland window
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The compositor that SWAYSOCK (for swaymsg) and WAYLAND_DISPLAY in
// XDG_RUNTIME_DIR (for grim and the programs under test) name.
class CSway {
public:
    CSway();

    // Empty when swaymsg and grim are there and the compositor answers; else why not.
    std::string Unreachable() const;

    // The window titled title, whose `found` says whether there is one.
    CSwayWindow FindWindow(const std::string &title) const;
    CSwayWindow WaitForWindow(const std::string &title, int timeoutMs) const;
    // What the window shows, as 0xRRGGBB words, row by row; empty on failure.
    std::vector<uint32_t> ReadWindowPixels(const CSwayWindow &window) const;
    // What a compositor's close button sends: xdg_toplevel's close event,
    // through swaymsg's kill. The title is matched whole, as it stands.
    bool SendCloseRequest(const std::string &title) const;

private:
    std::string swaymsg;
    std::string grim;
};

// A headless compositor started for one test by a function of
// scripts/lib/wayland.sh (run_compositor: sway; run_seatless_compositor:
// weston), in a runtime directory of its own; stopped and removed with this
// object.
class CPrivateCompositor {
public:
    // Starts it and waits up to timeoutMs for its sockets (sway's IPC one too).
    CPrivateCompositor(const std::string &waylandLibrary, int timeoutMs,
                       const std::string &function = "run_compositor");
    ~CPrivateCompositor();
    CPrivateCompositor(const CPrivateCompositor &) = delete;
    CPrivateCompositor &operator=(const CPrivateCompositor &) = delete;

    // Empty once its sockets are there; else why not, with its log.
    const std::string &Error() const { return error; }
    // What a client needs to reach it: XDG_RUNTIME_DIR, WAYLAND_DISPLAY, and
    // SWAYSOCK for sway.
    std::vector<std::string> Environment() const;
    // Sends the compositor process a signal (SIGKILL: it dies; SIGTERM: it ends).
    bool Signal(int signal) const;
    // Waits up to timeoutMs for it to end (killing it then); its raw status.
    int Wait(int timeoutMs);

private:
    std::string dir;
    std::string socket;
    std::string ipc;
    std::string error;
    std::unique_ptr<CChildProcess> process;
    bool ended = false; // waited for: its process id may be another's now
};

// The program's path from PATH, or "" when no directory of PATH has it.
std::string FindProgram(const std::string &name);
