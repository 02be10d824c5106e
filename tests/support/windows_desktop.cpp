/*
 * Finds desktop windows by title, measures them, copies their pixels and asks them to close,
 * through plain Win32 calls. WaitForWindow yields the id that the other calls take, an HWND
 * carried as an integer. Nothing is cached between calls, so a window that has gone shows up as a
 * failed call.
 */
#include "tests/support/windows_desktop.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace {

HWND Handle(WindowsWindowId window)
{
    return reinterpret_cast<HWND>(window);
}

} // namespace

WindowsWindowId CWindowsDesktop::WaitForWindow(const std::string &title, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // The search comes before the deadline check, so a timeout of 0 still looks once.
        if (HWND window = FindWindowA(nullptr, title.c_str()))
            return reinterpret_cast<WindowsWindowId>(window);
        if (std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool CWindowsDesktop::WindowExists(const std::string &title) const
{
    return FindWindowA(nullptr, title.c_str()) != nullptr;
}

bool CWindowsDesktop::WindowSize(WindowsWindowId window, int &width, int &height) const
{
    RECT client;
    // On failure width and height keep the caller's values.
    if (!GetClientRect(Handle(window), &client))
        return false;
    width = client.right - client.left;
    height = client.bottom - client.top;
    return true;
}

// Copies from the screen, not from the window, so whatever covers the client area is in the result
// too.
std::vector<uint32_t> CWindowsDesktop::ReadWindowPixels(WindowsWindowId window, int width,
                                                        int height) const
{
    POINT origin{0, 0};
    if (!ClientToScreen(Handle(window), &origin))
        return {};
    // A top-down 32-bit bitmap: its words are 0x00RRGGBB, row by row.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory != nullptr && bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY)) {
            // GDI may batch drawing; the flush completes the copy before the bitmap's memory is
            // read directly.
            GdiFlush();
            const uint32_t *words = static_cast<const uint32_t *>(bits);
            pixels.assign(words, words + static_cast<size_t>(width) * static_cast<size_t>(height));
            // Clears the unused top byte, so that 0xFF102030 and 0x00102030 compare equal.
            for (uint32_t &word : pixels)
                word &= 0xFFFFFFu;
        }
        // A bitmap must be deselected before DeleteObject can free it.
        SelectObject(memory, previous);
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    if (memory != nullptr)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

bool CWindowsDesktop::SendCloseRequest(WindowsWindowId window) const
{
    // Success means the message was queued, not that the window has closed.
    return PostMessageA(Handle(window), WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
}
