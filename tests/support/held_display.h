#pragma once

// The display that tests opening real windows need. On X it is connected
// before the program under test (or SDL) connects and held for the whole
// test: while it is open the X server cannot reset under them, as it does
// when its last client leaves, refusing connections meanwhile. On Windows it
// is the desktop, which is always there.

#ifdef _WIN32
#include "tests/support/windows_desktop.h"
using CDisplayConnection = CWindowsDesktop;
using CWindowId = WindowsWindowId;
#else
#include "tools/x11_display.h"
using CDisplayConnection = CX11Display;
using CWindowId = XWindowId;
#endif

#include <gtest/gtest.h>

class CHeldDisplay : public CDisplayConnection {
public:
    static constexpr int kTimeoutMs = 10000;

    CHeldDisplay() : CDisplayConnection(kTimeoutMs) {}

    // Success, or why the display cannot be reached, for ASSERT_TRUE.
    testing::AssertionResult Reachable() const
    {
        if (Connected())
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << Error()
                                           << " (these tests open real windows: scripts/test.sh "
                                              "runs them on a virtual display)";
    }
};
