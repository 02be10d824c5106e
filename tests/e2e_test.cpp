// The real glowpond binary on an X display: its window, its output, the frames
// it shows and how it ends.

#include "demo/ball.h"
#include "demo/field.h"
#include "demo/palette.h"
#include "tests/support/child_process.h"
#include "tests/support/x11_window.h"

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
// How long to wait for the window or for frame lines before failing. Generous,
// as emulated on a busy machine a frame can take a second.
constexpr int kPatienceMs = 120000;

class Glowpond : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr)
            << "these tests open real windows: run them with an X display (scripts/test.sh "
               "starts a virtual one)";
        ASSERT_FALSE(WindowExists(kTitle)) << "another Glowpond window is already open";
        firstSecond = std::time(nullptr);
        child = std::make_unique<CChildProcess>(std::vector<std::string>{GLOWPOND_BINARY});
        ASSERT_NE(WaitForWindow(kTitle, kPatienceMs), 0u) << "no window titled " << kTitle;
        // SDL may replace the window it first made when it sets up the
        // renderer; by the first frame the window is the one that stays.
        WaitForLines(1);
        lastSecond = std::time(nullptr);
        window = WaitForWindow(kTitle, kPatienceMs);
        ASSERT_NE(window, 0u) << "no window titled " << kTitle << " after the first frame";
    }

    // Reads output until at least `count` complete lines have arrived.
    void WaitForLines(size_t count)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        while (child->Lines().size() < count && std::chrono::steady_clock::now() < deadline)
            child->ReadAvailable(50);
        ASSERT_GE(child->Lines().size(), count) << "frame lines so far: " << child->Output();
    }

    // Ends with the given request and checks a clean exit and well-formed output.
    void ExpectCleanEnd(const std::function<void()> &request)
    {
        WaitForLines(5);
        request();
        const int status = child->Wait(10000);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "expected exit 0, saw " << DescribeStatus(status);
        const std::string &out = child->Output();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), '\n') << "the last line is complete";
        const std::regex frameLine(R"(\d+\.\d{6})");
        for (const std::string &line : child->Lines())
            ASSERT_TRUE(std::regex_match(line, frameLine)) << "not a \"%f\" line: '" << line << "'";
        EXPECT_FALSE(WindowExists(kTitle)) << "the window is gone";
    }

    std::unique_ptr<CChildProcess> child;
    XWindowId window = 0;
    std::time_t firstSecond = 0;
    std::time_t lastSecond = 0;
};

TEST_F(Glowpond, OpensTheTitledWindowAtItsSize)
{
    int width = 0;
    int height = 0;
    ASSERT_TRUE(WindowSize(window, width, height));
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 600);
}

TEST_F(Glowpond, CloseRequestEndsWithStatusZero)
{
    ExpectCleanEnd([&] { ASSERT_TRUE(SendCloseRequest(window)); });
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
    WaitForLines(30);
    child->Signal(SIGSTOP);
    std::vector<uint32_t> shown;
    for (int attempt = 0; attempt < 3; ++attempt) {
        child->ReadAvailable(100);
        shown = ReadWindowPixels(window, kFieldSize, kFieldSize);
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
    ExpectCleanEnd([&] { SendCloseRequest(window); });
}

} // namespace
