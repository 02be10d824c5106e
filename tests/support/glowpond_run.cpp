/*
 * Drives the program under test as a child process and judges it by its printed lines and its
 * picture. The line helpers wait for output and check its form around a requested stop. For
 * pictures, ReadStoppedFrame takes a steady one from the paused child with the count of lines
 * printed by then, the two things FindComputedFrame needs to replay the animation from candidate
 * seeds and look for the same frame.
 */
#include "tests/support/glowpond_run.h"

#include "demo/ball.h"
#include "demo/field/field.h"
#include "demo/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

// Stops at the wanted count, at the deadline or when the output closes. The ASSERT leaves only
// this function, so callers need ASSERT_NO_FATAL_FAILURE to stop as well.
void WaitForLines(CChildProcess &child, size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (child.Lines().size() < count && std::chrono::steady_clock::now() < deadline &&
           child.ReadAvailable(50)) {
    }
    ASSERT_GE(child.Lines().size(), count) << "output so far: " << child.Output();
}

bool AllFrameLines(const std::vector<std::string> &lines, std::string &notOne)
{
    // The whole line must match: "0.016667" passes, "0.5" and "-0.016667" do not.
    const std::regex frameLine(R"(\d+\.\d{6})");
    for (const std::string &line : lines)
        if (!std::regex_match(line, frameLine)) {
            notOne = line;
            return false;
        }
    return true;
}

void ExpectCleanExit(CChildProcess &child, const std::function<void()> &request)
{
    // Five lines show that the child is up and printing before it is asked to stop.
    ASSERT_NO_FATAL_FAILURE(WaitForLines(child, 5));
    request();
    const int status = child.Wait(10000);
    EXPECT_TRUE(ExitedWith(status, 0)) << "expected exit 0, saw " << DescribeStatus(status);
    const std::string &out = child.Output();
    ASSERT_FALSE(out.empty());
    // Lines() leaves out an unfinished last line, so the pattern check below could not notice one.
    EXPECT_EQ(out.back(), '\n') << "the last line is complete";
    std::string notOne;
    ASSERT_TRUE(AllFrameLines(child.Lines(), notOne)) << "not a \"%f\" line: '" << notOne << "'";
}

// Pauses the child and reads the picture until two successive reads agree, since a frame sent
// before the pause may still be on its way to the window. An empty read never counts as settled.
CStoppedFrame ReadStoppedFrame(CChildProcess &child,
                               const std::function<std::vector<uint32_t>()> &read)
{
    constexpr int kSettleAttempts = 50;
    constexpr int kSettleStepMs = 100;
    CStoppedFrame stopped;
    child.Pause();
    stopped.shown = read();
    for (int attempt = 0; attempt < kSettleAttempts && !stopped.settled; ++attempt) {
        // Drains the pipe until one wait of 100 ms brings nothing new; SIZE_MAX makes the first
        // pass certain. That wait also gives the window time to change before the next read.
        for (size_t before = SIZE_MAX; child.Output().size() != before;) {
            before = child.Output().size();
            child.ReadAvailable(kSettleStepMs);
        }
        std::vector<uint32_t> again = read();
        stopped.settled = !again.empty() && again == stopped.shown;
        stopped.shown = std::move(again);
    }
    // Counted before Resume, so that no line of a later frame is included.
    stopped.printed = child.Lines().size();
    child.Resume();
    if (!stopped.settled)
        stopped.why = "still changed after " + std::to_string(kSettleAttempts * kSettleStepMs) +
                      " ms, or could not be read";
    return stopped;
}

// Returns the seed and move count whose computed frame equals `shown`, or an empty string with the
// details in `searched`. Needs printed >= 1, as newest is printed - 1.
std::string FindComputedFrame(const std::vector<uint32_t> &shown, std::time_t firstSecond,
                              std::time_t lastSecond, size_t printed, std::string &searched)
{
    const CPalette palette = BuildPalette();
    std::vector<CColor> frame(size_t{kFieldWidth} * kFieldHeight);
    const size_t newest = printed - 1;
    // With 10 lines printed, the frames after 7, 8 and 9 moves qualify; with 2, those after 0 and
    // 1.
    const size_t oldest = printed >= 3 ? printed - 3 : 0;
    searched = "seeds " + std::to_string(firstSecond) + " to " + std::to_string(lastSecond) +
               " after " + std::to_string(oldest) + " to " + std::to_string(newest) + " moves";
    if (shown.size() != frame.size())
        return "";
    // First the frames it may show; failing that, every frame of those seeds,
    // for the closest one, which the failure's message names.
    size_t fewestDiffering = SIZE_MAX;
    std::string closest;
    // The second pass starts at move 0 only to find the closest frame: an exact match older than
    // `oldest` is recorded with 0 differing pixels but not returned.
    for (const size_t first : {oldest, size_t{0}}) {
        for (std::time_t seed = firstSecond; seed <= lastSecond; ++seed) {
            // Seeding comes right before the balls are made, so that each seed is replayed from
            // its start.
            std::srand(static_cast<unsigned>(seed));
            std::vector<CBall> balls(kBallCount);
            for (size_t moves = 0; moves <= newest; ++moves) {
                if (moves >= first) {
                    RenderFieldReference(balls, palette, frame.data());
                    size_t differing = 0;
                    // The computed words lose their alpha here, since the shown ones are compared
                    // as 0xRRGGBB.
                    for (size_t i = 0; i < shown.size(); ++i)
                        differing += shown[i] != (frame[i].Packed() & 0xFFFFFFu) ? 1 : 0;
                    std::string which = "seed " + std::to_string(seed) + ", ";
                    which += std::to_string(moves) + " moves";
                    if (differing == 0 && moves >= oldest)
                        return which;
                    if (differing < fewestDiffering) {
                        fewestDiffering = differing;
                        closest = which;
                    }
                }
                // Moves are made for skipped frames too, because each position follows from the
                // one before.
                for (CBall &ball : balls)
                    ball.Move();
            }
        }
    }
    searched += "; the closest frame of those seeds, " + closest + ", differs in " +
                std::to_string(fewestDiffering) + " of " + std::to_string(shown.size()) + " pixels";
    // What the window shows instead: its colours, and the picture itself.
    std::vector<uint32_t> colours(shown);
    // std::unique drops only neighbouring duplicates, hence the sort.
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    char corner[16];
    std::snprintf(corner, sizeof corner, "%06X", static_cast<unsigned>(shown.front()));
    searched += "; it shows " + std::to_string(colours.size()) + " colours, 0x" + corner +
                " at its top left corner";
    const std::string picture = (std::filesystem::temp_directory_path() /
                                 ("glowpond-shown-" + std::to_string(firstSecond) + ".ppm"))
                                    .string();
    std::ofstream out(picture, std::ios::binary);
    out << "P6\n" << kFieldWidth << " " << kFieldHeight << "\n255\n";
    // Binary PPM takes three bytes a pixel, red first: 0x123456 is written as 12 34 56.
    for (uint32_t word : shown)
        out << static_cast<char>(word >> 16) << static_cast<char>(word >> 8)
            << static_cast<char>(word);
    if (out)
        searched += " (the picture: " + picture + ")";
    return "";
}
