// The real glowpond binary on an X display: its window, its output, the frames
// it shows and how it ends.

#include "demo/ball.h"
#include "demo/field.h"
#include "demo/palette.h"
#include "tests/support/child_process.h"
#include "tests/support/held_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <regex>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr const char *kTitle = "Glowpond";
// How long to wait for glowpond's window or frame lines before failing:
// generous, as emulated on a busy machine a frame can take a second.
constexpr int kPatienceMs = 120000;

// Reads the child's output until at least `count` complete lines have arrived,
// or it ends.
void WaitForLines(CChildProcess &child, size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (child.Lines().size() < count && std::chrono::steady_clock::now() < deadline &&
           child.ReadAvailable(50)) {
    }
    ASSERT_GE(child.Lines().size(), count) << "output so far: " << child.Output();
}

// Lets the child print a few frames, ends it with the given request and
// checks a clean exit and well-formed output.
void ExpectCleanExit(CChildProcess &child, const std::function<void()> &request)
{
    ASSERT_NO_FATAL_FAILURE(WaitForLines(child, 5));
    request();
    const int status = child.Wait(10000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "expected exit 0, saw " << DescribeStatus(status);
    const std::string &out = child.Output();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n') << "the last line is complete";
    const std::regex frameLine(R"(\d+\.\d{6})");
    for (const std::string &line : child.Lines())
        ASSERT_TRUE(std::regex_match(line, frameLine)) << "not a \"%f\" line: '" << line << "'";
}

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
    XWindowId window = 0;
    std::time_t firstSecond = 0;
    std::time_t lastSecond = 0;
};

TEST_F(Glowpond, OpensTheTitledWindowAtItsSize)
{
    int width = 0;
    int height = 0;
    ASSERT_TRUE(display.WindowSize(window, width, height));
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 600);
}

TEST_F(Glowpond, CloseRequestEndsWithStatusZero)
{
    ExpectCleanEnd([&] { ASSERT_TRUE(display.SendCloseRequest(window)); });
}

TEST_F(Glowpond, TerminationSignalsEndWithStatusZero)
{
    ExpectCleanEnd([&] { child->Signal(SIGTERM); });
}

TEST_F(Glowpond, InterruptEndsWithStatusZero)
{
    ExpectCleanEnd([&] { child->Signal(SIGINT); });
}

// The balls are seeded from the clock, so the seed is one of the seconds around
// the start. With the process stopped, the window shows one of its last frames:
// exactly one (seed, frame) pair must reproduce every pixel.
TEST_F(Glowpond, ShowsExactlyTheComputedFrames)
{
    ASSERT_NO_FATAL_FAILURE(WaitForLines(*child, 30));
    child->Signal(SIGSTOP);
    std::vector<uint32_t> shown;
    for (int attempt = 0; attempt < 3; ++attempt) {
        child->ReadAvailable(100);
        shown = display.ReadWindowPixels(window, kFieldSize, kFieldSize);
    }
    const size_t printed = child->Lines().size();
    child->Signal(SIGCONT);
    ASSERT_EQ(shown.size(), static_cast<size_t>(kFieldSize * kFieldSize));

    const CPalette palette = BuildPalette();
    std::vector<CColor> frame(kFieldSize * kFieldSize);
    bool matched = false;
    for (std::time_t seed = firstSecond; seed <= lastSecond && !matched; ++seed) {
        std::srand(static_cast<unsigned>(seed));
        std::vector<CBall> balls(kBallCount);
        // A frame's line is printed just before it is shown, so with n lines out
        // the window holds the frame after n - 1 moves, or one a little older
        // if the last picture had not reached the X server yet.
        const size_t newest = printed - 1;
        const size_t oldest = printed >= 3 ? printed - 3 : 0;
        for (size_t moves = 0; moves <= newest && !matched; ++moves) {
            if (moves >= oldest) {
                RenderFieldReference(balls, palette, frame.data());
                matched = std::equal(
                    shown.begin(), shown.end(), frame.begin(),
                    [](uint32_t seen, CColor c) { return seen == (c.Packed() & 0xFFFFFFu); });
            }
            for (CBall &ball : balls)
                ball.Move();
        }
    }
    EXPECT_TRUE(matched) << "the window shows no frame of seeds " << firstSecond << " to "
                         << lastSecond << " near frame " << printed;
    ExpectCleanEnd([&] { display.SendCloseRequest(window); });
}

// Without a display glowpond will not fall back to a video driver that shows
// nothing (see the fatal tests), but one asked for by name is the one it runs on.
TEST(GlowpondWithoutDisplay, RunsOnTheVideoDriverAskedFor)
{
    CChildProcess child({GLOWPOND_BINARY},
                        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen"});
    ExpectCleanExit(child, [&] { child.Signal(SIGTERM); });
}

} // namespace
