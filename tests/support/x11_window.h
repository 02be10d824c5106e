#pragma once

// Plain X11 requests for tests and scripts. Xlib stays out of this header: its
// macros (None, Bool, Status) collide with other libraries' names.

#include <cstdint>
#include <string>
#include <vector>

using XWindowId = unsigned long;

// Waits up to timeoutMs for a window whose WM_NAME is title; 0 if none appears.
XWindowId WaitForWindow(const std::string &title, int timeoutMs);

// Whether a window with that title exists right now.
bool WindowExists(const std::string &title);

// The window's size as the X server has it.
bool WindowSize(XWindowId window, int &width, int &height);

// What the window shows, as 0xRRGGBB words, row by row; empty on failure.
std::vector<uint32_t> ReadWindowPixels(XWindowId window, int width, int height);

// Sends what a window manager's close button sends: a WM_PROTOCOLS client
// message carrying WM_DELETE_WINDOW.
bool SendCloseRequest(XWindowId window);
