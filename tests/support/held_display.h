#pragma once

// The X display that tests opening real windows need. Connected before the
// program under test (or SDL) connects and held for the whole test: while it
// is open the X server cannot reset under them, as it does when its last
// client leaves, refusing connections meanwhile.

#include "tools/x11_display.h"

#include <gtest/gtest.h>

class CHeldDisplay : public CX11Display {
public:
    static constexpr int kTimeoutMs = 10000;

    CHeldDisplay() : CX11Display(kTimeoutMs) {}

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
