#pragma once

// The Windows form of tools/x11_display.h, for the tests: the requests they
// make of the desktop their windows open on. Find a window by title, read
// its size and what it shows, ask it to close as its close button does.

#include <cstdint>
#include <string>
#include <vector>

// A top-level window (its HWND).
using WindowsWindowId = std::uintptr_t;

class CWindowsDesktop {
public:
    // The desktop is there as long as the program runs: nothing to wait for.
    explicit CWindowsDesktop(int /*timeoutMs*/) {}

    bool Connected() const { return true; }
    const std::string &Error() const { return error; }

    // Waits up to timeoutMs for a top-level window titled title; 0 if none appears.
    WindowsWindowId WaitForWindow(const std::string &title, int timeoutMs) const;
    bool WindowExists(const std::string &title) const;
    // The size of the window's client area, what the program draws into.
    bool WindowSize(WindowsWindowId window, int &width, int &height) const;
    // What the screen shows in the window's client area, as 0xRRGGBB words,
    // row by row; empty on failure.
    std::vector<uint32_t> ReadWindowPixels(WindowsWindowId window, int width, int height) const;
    // Sends what the window's close button sends: WM_SYSCOMMAND with SC_CLOSE.
    bool SendCloseRequest(WindowsWindowId window) const;

private:
    std::string error;
};
