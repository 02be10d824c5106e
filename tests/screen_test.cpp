/*
 * Checks gScreen against a real window by what SDL and the X server report back. The fixture opens
 * the window before each test and closes it afterwards; gScreen is one global, so a test that
 * closes it itself must set `closed`. Pixels are checked in the render target before presenting,
 * or in the window after it, where they may take a while to arrive. CreateBuffer divides the
 * cases: before it Clear and Present work on the render target, after it on the pixel buffer.
 */
#include "framework/screen.h"
#include "tests/support/held_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Not square, so that a swapped width and height shows.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr const char *kTitle = "Screen test";

// A real window on the X display (Xvfb in CI).
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL would take a refused connection for no display at all.
        ASSERT_TRUE(display.Reachable());
        gScreen.Init(kTitle, kWidth, kHeight);
        // The window is read back through X, so one opened by another SDL video driver would not
        // be found there.
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    }

    void TearDown() override
    {
        if (!closed)
            gScreen.Close();
    }

    // The render target as ARGB8888 words, read back before any present.
    static std::vector<uint32_t> ReadRenderer()
    {
        std::vector<uint32_t> words(size_t{kWidth} * kHeight);
        // A null rectangle reads the whole target, and a pitch of 160 * 4 = 640 bytes packs the
        // rows without gaps, as the vector holds them.
        EXPECT_EQ(SDL_RenderReadPixels(gScreen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       words.data(), kWidth * 4),
                  0)
            << SDL_GetError();
        return words;
    }

    // What the X server shows in the window, as 0xRRGGBB words.
    std::vector<uint32_t> ReadWindow() const
    {
        const XWindowId window = display.WaitForWindow(kTitle, 2000);
        EXPECT_NE(window, 0u) << "no window titled " << kTitle;
        return display.ReadWindowPixels(window, kWidth, kHeight);
    }

    // The window's contents once they equal `expected`, or the last ones seen.
    std::vector<uint32_t> WaitForWindowContents(const std::vector<uint32_t> &expected) const
    {
        std::vector<uint32_t> seen;
        // The server shows a presented frame in its own time, so a mismatch is retried: 50 reads,
        // each followed by 20 ms of sleep, allow at least a second.
        for (int attempt = 0; attempt < 50; ++attempt) {
            seen = ReadWindow();
            if (seen == expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // window's whole life.
    const CHeldDisplay display;
    bool closed = false;
};

// Index of the first differing word, for messages.
std::string FirstDifference(const std::vector<uint32_t> &expected,
                            const std::vector<uint32_t> &seen)
{
    // Unequal sizes are reported first, which keeps the loop's index valid in both vectors.
    if (expected.size() != seen.size())
        return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(seen.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != seen[i]) {
            char text[128];
            // Rows follow one another, so index 323 is pixel (3, 2): 323 % 160 = 3 and 323 / 160 =
            // 2.
            std::snprintf(text, sizeof text, "pixel (%zu, %zu): expected %06X, seen %06X",
                          i % kWidth, i / kWidth, expected[i], seen[i]);
            return text;
        }
    return "none";
}

TEST_F(ScreenTest, InitOpensShownWindowWithAcceleratedRenderer)
{
    EXPECT_EQ(gScreen.width, kWidth);
    EXPECT_EQ(gScreen.height, kHeight);
    EXPECT_EQ(gScreen.pixels, nullptr);
    // SDL_WasInit returns those of the requested subsystems that are up, so only equality with the
    // mask proves both.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_VIDEO), SDL_INIT_TIMER | SDL_INIT_VIDEO);

    EXPECT_STREQ(SDL_GetWindowTitle(gScreen.window), kTitle);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(gScreen.window, &w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    const uint32_t flags = SDL_GetWindowFlags(gScreen.window);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    EXPECT_FALSE(flags & (SDL_WINDOW_RESIZABLE | SDL_WINDOW_FULLSCREEN));

    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(gScreen.renderer, &info), 0) << SDL_GetError();
    EXPECT_TRUE(info.flags & SDL_RENDERER_ACCELERATED) << "renderer " << info.name;
    EXPECT_FALSE(info.flags & SDL_RENDERER_PRESENTVSYNC) << "the loop is never throttled";
}

TEST_F(ScreenTest, CreateBufferMakesZeroWordsAndStaticArgbTexture)
{
    gScreen.CreateBuffer();
    ASSERT_NE(gScreen.pixels, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gScreen.pixels) % CScreen::kPixelAlignment, 0u);
    // The zero word has alpha 0 too, so a buffer filled with opaque black, 0xFF000000, would fail
    // here.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(gScreen.GetPixel(x, y).Packed(), 0u)
                << "pixel (" << x << ", " << y << ") is not the zero word";

    uint32_t format = 0;
    int access = -1;
    int w = 0;
    int h = 0;
    ASSERT_EQ(SDL_QueryTexture(gScreen.texture, &format, &access, &w, &h), 0) << SDL_GetError();
    EXPECT_EQ(format, static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(access, SDL_TEXTUREACCESS_STATIC);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
}

TEST_F(ScreenTest, ClearWithoutBufferClearsTheRenderTarget)
{
    gScreen.Clear(CColor(10, 20, 30, 255));
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E, under an alpha of 0xFF in the top byte.
    const std::vector<uint32_t> expected(size_t{kWidth} * kHeight, 0xFF0A141Eu);
    const std::vector<uint32_t> seen = ReadRenderer();
    EXPECT_EQ(seen, expected) << "first difference: " << FirstDifference(expected, seen);
}

TEST_F(ScreenTest, ClearWithBufferFillsItAndLeavesTheRendererAlone)
{
    // This colour has to be set before CreateBuffer to reach the render target; the black Clear
    // after it must change the buffer alone.
    gScreen.Clear(CColor(200, 100, 50, 255));
    gScreen.CreateBuffer();
    gScreen.Clear(CColor(0, 0, 0, 255));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(gScreen.GetPixel(x, y).Packed(), 0xFF000000u)
                << "pixel (" << x << ", " << y << ")";

    const std::vector<uint32_t> expected(size_t{kWidth} * kHeight, 0xFFC86432u);
    const std::vector<uint32_t> seen = ReadRenderer();
    EXPECT_EQ(seen, expected) << "the render target changed: " << FirstDifference(expected, seen);
}

TEST_F(ScreenTest, PixelAccessIsRowMajor)
{
    gScreen.CreateBuffer();
    EXPECT_EQ(gScreen.Index(3, 2), 3 + 2 * kWidth);
    EXPECT_EQ(gScreen.Index(kWidth - 1, kHeight - 1), kWidth * kHeight - 1);

    const CColor color(0x12345678u);
    gScreen.SetPixel(3, 2, color);
    EXPECT_EQ(gScreen.pixels[3 + 2 * kWidth], color);
    EXPECT_EQ(gScreen.GetPixel(3, 2), color);
    // With x and y swapped, the write would have gone to 2 + 3 * 160 = 482, which is this pixel,
    // instead of 323.
    EXPECT_EQ(gScreen.GetPixel(2, 3).Packed(), 0u) << "x and y are not swapped";
    gScreen.SetPixel(kWidth - 1, kHeight - 1, color);
    EXPECT_EQ(gScreen.pixels[kWidth * kHeight - 1], color);
}

TEST_F(ScreenTest, PresentShowsTheBufferInTheWindow)
{
    gScreen.CreateBuffer();
    std::vector<uint32_t> expected;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // x * 3 passes 255 from x = 86 on; the expected word is taken from the same CColor, so
            // both sides agree on what the constructor makes of it.
            const CColor color(x * 3, y * 2, (x ^ y) & 0xFF, 255);
            gScreen.SetPixel(x, y, color);
            // Alpha is dropped because the window is read back as 0xRRGGBB words.
            expected.push_back(color.Packed() & 0xFFFFFF);
        }
    gScreen.Present();
    const std::vector<uint32_t> seen = WaitForWindowContents(expected);
    EXPECT_EQ(seen, expected) << "first difference: " << FirstDifference(expected, seen);
}

TEST_F(ScreenTest, PresentWithoutBufferShowsTheClearedTarget)
{
    gScreen.Clear(CColor(0, 128, 255, 255));
    gScreen.Present();
    const std::vector<uint32_t> expected(size_t{kWidth} * kHeight, 0x0080FF);
    const std::vector<uint32_t> seen = WaitForWindowContents(expected);
    EXPECT_EQ(seen, expected) << "first difference: " << FirstDifference(expected, seen);
}

TEST_F(ScreenTest, CloseReleasesTheWindowAndShutsSdlDown)
{
    gScreen.CreateBuffer();
    gScreen.Present();
    gScreen.Close();
    closed = true;
    EXPECT_EQ(gScreen.pixels, nullptr);
    // A mask of 0 asks for every initialised subsystem, so a result of 0 means none is left.
    EXPECT_EQ(SDL_WasInit(0), 0u) << "SDL is shut down";

    EXPECT_FALSE(display.WindowExists(kTitle)) << "the window is gone";
}

} // namespace
