// The real glowpond binary on an X display: its window, its output, the frames
// it shows and how it ends.

#include "demo/field/field.h"
#include "tests/support/child_process.h"
#include "tests/support/glowpond_run.h"
#include "tests/support/held_display.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char *kTitle = "Glowpond";

class Glowpond : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.Reachable());
        ASSERT_FALSE(display.WindowExists(kTitle)) << "another Glowpond window is already open";
        firstSecond = std::time(nullptr);
        child = std::make_unique<CChildProcess>(std::vector<std::string>{GLOWPOND_BINARY});
        // SDL may replace the window it first made when it sets up the
        // renderer; by the first frame the window is the one that stays.
        ASSERT_NO_FATAL_FAILURE(WaitForLines(*child, 1));
        lastSecond = std::time(nullptr);
        window = display.WaitForWindow(kTitle, kPatienceMs);
        ASSERT_NE(window, 0u) << "no window titled " << kTitle
                              << " after the first line of output: " << child->Output();
    }

    // Ends the run with the given request: exit 0, frame lines only, no window.
    void ExpectCleanEnd(const std::function<void()> &request)
    {
        ExpectCleanExit(*child, request);
        EXPECT_FALSE(display.WindowExists(kTitle)) << "the window is gone";
    }

    const CHeldDisplay display;
    std::unique_ptr<CChildProcess> child;
    CWindowId window = 0;
    std::time_t firstSecond = 0;
    std::time_t lastSecond = 0;
};

TEST_F(Glowpond, OpensTheTitledWindowAtItsSize)
{
    int width = 0;
    int height = 0;
    ASSERT_TRUE(display.WindowSize(window, width, height));
    EXPECT_EQ(width, kFieldWidth);
    EXPECT_EQ(height, kFieldHeight);
}

// The ways to end a run: each must end it after the frame in flight, with
// status 0. The window's close request, and each of this platform's console
// stop requests.
struct CEnding {
    std::string name;
    const CConsoleStop *consoleStop; // nullptr for the close request
};

std::vector<CEnding> Endings()
{
    std::vector<CEnding> endings{{"CloseRequest", nullptr}};
    for (const CConsoleStop &stop : kConsoleStops)
        endings.push_back({stop.name, &stop});
    return endings;
}

// Test names and ctest's list show the ending by name.
void PrintTo(const CEnding &ending, std::ostream *os)
{
    *os << ending.name;
}

class GlowpondEnding : public Glowpond, public testing::WithParamInterface<CEnding> {};

TEST_P(GlowpondEnding, EndsWithStatusZero)
{
    const CConsoleStop *stop = GetParam().consoleStop;
    if (stop != nullptr && stop->notUnderWine != nullptr && RunsUnderWine())
        GTEST_SKIP() << "Left out under Wine: " << stop->notUnderWine;
    ExpectCleanEnd([&] {
        const bool sent = GetParam().consoleStop != nullptr
                              ? child->RequestStop(*GetParam().consoleStop)
                              : display.SendCloseRequest(window);
        ASSERT_TRUE(sent) << "could not send " << GetParam().name;
    });
}

INSTANTIATE_TEST_SUITE_P(Requests, GlowpondEnding, testing::ValuesIn(Endings()),
                         [](const testing::TestParamInfo<CEnding> &info) {
                             return info.param.name;
                         });

// The balls are seeded from the clock, so the seed is one of the seconds around
// the start. Once the process is stopped and the window has settled, it shows
// one of the last frames computed: some (seed, frame) pair among those seconds
// and the last few frames printed must reproduce every pixel.
TEST_F(Glowpond, ShowsExactlyTheComputedFrames)
{
    ASSERT_NO_FATAL_FAILURE(WaitForLines(*child, 30));
    const CStoppedFrame stopped = ReadStoppedFrame(
        *child, [&] { return display.ReadWindowPixels(window, kFieldWidth, kFieldHeight); });
    ASSERT_TRUE(stopped.settled) << "the window of the stopped glowpond " << stopped.why;
    ASSERT_EQ(stopped.shown.size(), size_t{kFieldWidth} * kFieldHeight);

    std::string searched;
    const std::string match =
        FindComputedFrame(stopped.shown, firstSecond, lastSecond, stopped.printed, searched);
    EXPECT_FALSE(match.empty()) << "the window shows no frame of " << searched;
    ExpectCleanEnd([&] { ASSERT_TRUE(display.SendCloseRequest(window)); });
}

// Without a display glowpond will not fall back to a video driver that shows
// nothing (see the fatal tests), but one asked for by name is the one it runs on.
TEST(GlowpondWithoutDisplay, RunsOnTheVideoDriverAskedFor)
{
    CChildProcess child({GLOWPOND_BINARY},
                        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen"});
    ExpectCleanExit(child, [&] {
        ASSERT_TRUE(child.RequestStop(kConsoleStops.front())) << kConsoleStops.front().name;
    });
}

} // namespace
