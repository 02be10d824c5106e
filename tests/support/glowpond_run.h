#pragma once

// The real glowpond as the tests of its window run it, on any display: its
// frame lines, how it ends, and which of its frames a window shows.

#include "tests/support/child_process.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// How long to wait for glowpond's window or frame lines before failing:
// generous, as emulated on a busy machine a frame can take a second.
constexpr int kPatienceMs = 120000;

// Reads the child's output until at least `count` complete lines have arrived,
// or it ends; a fatal failure if fewer came.
void WaitForLines(CChildProcess &child, size_t count);

// Lets the child print a few frames, ends it with the given request and
// checks a clean exit and well-formed output: exit 0, "%f" lines only.
void ExpectCleanExit(CChildProcess &child, const std::function<void()> &request);

// Whether every line is a frame line ("%f"); else the first that is not.
bool AllFrameLines(const std::vector<std::string> &lines, std::string &notOne);

// What a stopped glowpond's window shows: `read` returns it (0xRRGGBB words,
// row by row; empty when it cannot), and `printed` is how many lines the
// process had printed when it stopped.
struct CStoppedFrame {
    std::vector<uint32_t> shown;
    size_t printed = 0;
    bool settled = false;
    std::string why; // when not settled
};

// Stops every thread of the child and reads its window until two reads in a
// row agree (what it sent before it stopped may still be on its way to the
// display), taking in what it printed meanwhile; then lets it go on.
CStoppedFrame ReadStoppedFrame(CChildProcess &child,
                               const std::function<std::vector<uint32_t>()> &read);

// The balls are seeded from the clock, so the seed is one of the seconds from
// firstSecond to lastSecond, around the start. A window that a stopped glowpond
// left shows one of its last frames computed: with `printed` lines out, the
// frame after printed - 1 moves, or one a little older if the last picture had
// not reached the display when the process stopped. Finds the (seed, frame)
// pair that reproduces every pixel of `shown` (kFieldWidth x kFieldHeight words 0xRRGGBB, row by
// row): "seed S, M moves", or "" with `searched` saying what was tried.
std::string FindComputedFrame(const std::vector<uint32_t> &shown, std::time_t firstSecond,
                              std::time_t lastSecond, size_t printed, std::string &searched);
