// The real glowpond binary on an X display: its window, its output, the frames
// it shows and how it ends.

#include "demo/ball.h"
#include "demo/field/field.h"
#include "demo/palette.h"
#include "tests/support/child_process.h"
#include "tests/support/held_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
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
    EXPECT_TRUE(ExitedWith(status, 0)) << "expected exit 0, saw " << DescribeStatus(status);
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
    constexpr int kSettleAttempts = 50;
    constexpr int kSettleStepMs = 100;
    ASSERT_NO_FATAL_FAILURE(WaitForLines(*child, 30));
    child->Pause();
    // What the stopped process had sent may still be on its way to the X
    // server: read the window until two reads in a row agree. Each step also
    // takes in what it printed before it stopped.
    std::vector<uint32_t> shown = display.ReadWindowPixels(window, kFieldWidth, kFieldHeight);
    bool settled = false;
    for (int attempt = 0; attempt < kSettleAttempts && !settled; ++attempt) {
        for (size_t before = SIZE_MAX; child->Output().size() != before;) {
            before = child->Output().size();
            child->ReadAvailable(kSettleStepMs);
        }
        std::vector<uint32_t> again = display.ReadWindowPixels(window, kFieldWidth, kFieldHeight);
        settled = !again.empty() && again == shown;
        shown = std::move(again);
    }
    const size_t printed = child->Lines().size();
    child->Resume();
    ASSERT_TRUE(settled) << "the window of the stopped glowpond still changed after "
                         << kSettleAttempts * kSettleStepMs << " ms, or could not be read";
    ASSERT_EQ(shown.size(), size_t{kFieldWidth} * kFieldHeight);

    const CPalette palette = BuildPalette();
    std::vector<CColor> frame(size_t{kFieldWidth} * kFieldHeight);
    // A frame's line is printed just before it is shown, so with n lines out
    // the window holds the frame after n - 1 moves, or one a little older if
    // the last picture had not reached the X server when the process stopped.
    const size_t newest = printed - 1;
    const size_t oldest = printed >= 3 ? printed - 3 : 0;
    std::string match;
    for (std::time_t seed = firstSecond; seed <= lastSecond && match.empty(); ++seed) {
        std::srand(static_cast<unsigned>(seed));
        std::vector<CBall> balls(kBallCount);
        for (size_t moves = 0; moves <= newest && match.empty(); ++moves) {
            if (moves >= oldest) {
                RenderFieldReference(balls, palette, frame.data());
                if (std::equal(
                        shown.begin(), shown.end(), frame.begin(),
                        [](uint32_t seen, CColor c) { return seen == (c.Packed() & 0xFFFFFFu); }))
                    match =
                        "seed " + std::to_string(seed) + ", " + std::to_string(moves) + " moves";
            }
            for (CBall &ball : balls)
                ball.Move();
        }
    }
    EXPECT_FALSE(match.empty()) << "the window shows no frame of seeds " << firstSecond << " to "
                                << lastSecond << " after " << oldest << " to " << newest
                                << " moves";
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
