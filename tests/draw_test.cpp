#include "framework/draw.h"

#include "framework/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Point {
    int32_t x;
    int32_t y;
    friend bool operator==(const Point &, const Point &) = default;
};

std::string Describe(const std::vector<Point> &points)
{
    if (points.empty())
        return "{}";
    std::ostringstream out;
    out << '{';
    for (size_t i = 0; i < points.size(); ++i)
        out << (i == 0 ? "" : " ") << '(' << points[i].x << ',' << points[i].y << ')';
    out << '}';
    return out.str();
}

// Every pixel of the corner-to-corner block, corners included.
std::vector<Point> Block(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    std::vector<Point> points;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            points.push_back({x, y});
    return points;
}

// The border pixels of the same block.
std::vector<Point> Outline(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    std::vector<Point> points;
    for (const Point p : Block(left, top, right, bottom))
        if (p.x == left || p.x == right || p.y == top || p.y == bottom)
            points.push_back(p);
    return points;
}

// Lets a test point gScreen at a buffer of its own, and gives the screen its
// own fields back afterwards.
class ScreenBufferTest : public testing::Test {
protected:
    static constexpr CColor kBackground{0x10, 0x20, 0x30, 0x40};
    static constexpr CColor kInk{0xf0, 0x80, 0x01, 0xff};

    void SetUp() override
    {
        savedWidth = gScreen.width;
        savedHeight = gScreen.height;
        savedPixels = gScreen.pixels;
    }

    void TearDown() override { UseBuffer(savedWidth, savedHeight, savedPixels); }

    static void UseBuffer(int32_t width, int32_t height, CColor *pixels)
    {
        gScreen.width = width;
        gScreen.height = height;
        gScreen.pixels = pixels;
    }

private:
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
    CColor *savedPixels = nullptr;
};

// Points gScreen at a buffer the test owns, filled with kBackground.
class DrawTest : public ScreenBufferTest {
protected:
    void SetUp() override
    {
        ScreenBufferTest::SetUp();
        // Not square, so that a stride taken from the wrong field shows.
        Attach(17, 13);
    }

    void Attach(int32_t width, int32_t height)
    {
        buffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kBackground);
        UseBuffer(width, height, buffer.data());
    }

    void Erase() { std::fill(buffer.begin(), buffer.end(), kBackground); }

    // The pixels that no longer hold kBackground, in row-major order; any of
    // them that holds something other than kInk is a failure of its own.
    std::vector<Point> Changed() const
    {
        std::vector<Point> points;
        for (int32_t y = 0; y < gScreen.height; ++y) {
            for (int32_t x = 0; x < gScreen.width; ++x) {
                const CColor seen = buffer[static_cast<size_t>(gScreen.Index(x, y))];
                if (seen == kBackground)
                    continue;
                EXPECT_EQ(seen.Packed(), kInk.Packed())
                    << "pixel (" << x << ", " << y << ") holds neither background nor ink";
                points.push_back({x, y});
            }
        }
        return points;
    }

    std::vector<CColor> buffer;
};

enum class Shape { kLine, kRect, kFill };

struct ShapeCase {
    const char *name;
    Shape shape;
    int32_t x1, y1, x2, y2;
    std::vector<Point> expected;
};

std::string CallText(const ShapeCase &c)
{
    static const char *const kNames[] = {"DrawLine", "DrawRect", "FillRect"};
    std::ostringstream out;
    out << kNames[static_cast<int>(c.shape)] << '(' << c.x1 << ", " << c.y1 << ", " << c.x2 << ", "
        << c.y2 << ')';
    return out.str();
}

void PrintTo(const ShapeCase &c, std::ostream *out)
{
    *out << CallText(c);
}

const ShapeCase kShapeCases[] = {
    {"LineRight", Shape::kLine, 0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {"LineLeft", Shape::kLine, 3, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
    {"LineDown", Shape::kLine, 1, 0, 1, 3, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
    {"LineUp", Shape::kLine, 1, 3, 1, 0, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
    {"LineZeroLength", Shape::kLine, 2, 2, 2, 2, {{2, 2}}},
    {"LineXMajor", Shape::kLine, 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
    {"LineXMajorReversed", Shape::kLine, 4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
    {"LineXMajorRising", Shape::kLine, 0, 2, 4, 0, {{0, 2}, {1, 1}, {2, 1}, {3, 0}, {4, 0}}},
    {"LineYMajor", Shape::kLine, 0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
    {"LineYMajorReversed", Shape::kLine, 2, 4, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
    {"LineTie", Shape::kLine, 0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
    {"LineTieReversed", Shape::kLine, 2, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}}},
    // One tie, halfway: the step at x = 5 goes toward the end point either way.
    {"LineShallow", Shape::kLine, 0, 0, 10, 1,
     [] {
         auto p = Block(0, 0, 4, 0);
         const auto more = Block(5, 1, 10, 1);
         p.insert(p.end(), more.begin(), more.end());
         return p;
     }()},
    {"LineShallowReversed", Shape::kLine, 10, 1, 0, 0,
     [] {
         auto p = Block(0, 0, 5, 0);
         const auto more = Block(6, 1, 10, 1);
         p.insert(p.end(), more.begin(), more.end());
         return p;
     }()},
    {"LineDiagonal", Shape::kLine, 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"LineDiagonalReversed", Shape::kLine, 3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"LineAntiDiagonal", Shape::kLine, 3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
    {"LineAntiDiagonalReversed", Shape::kLine, 0, 3, 3, 0, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},

    {"RectOnePixel", Shape::kRect, 2, 2, 2, 2, {{2, 2}}},
    {"RectTwoByTwo", Shape::kRect, 0, 0, 1, 1, Block(0, 0, 1, 1)},
    {"RectEleven", Shape::kRect, 1, 1, 11, 11, Outline(1, 1, 11, 11)},
    {"RectWide", Shape::kRect, 2, 3, 15, 6, Outline(2, 3, 15, 6)},
    {"RectOneRow", Shape::kRect, 1, 3, 4, 3, Block(1, 3, 4, 3)},
    {"RectOneColumn", Shape::kRect, 3, 1, 3, 5, Block(3, 1, 3, 5)},
    // Reversed corners are not swapped: what is left is part of the outline.
    {"RectReversedX", Shape::kRect, 5, 1, 1, 4, {{1, 2}, {5, 2}, {1, 3}, {5, 3}}},
    {"RectReversedY", Shape::kRect, 1, 4, 5, 1,
     [] {
         auto p = Block(1, 1, 5, 1);
         const auto more = Block(1, 4, 5, 4);
         p.insert(p.end(), more.begin(), more.end());
         return p;
     }()},
    {"RectReversedBoth", Shape::kRect, 5, 4, 1, 1, {}},

    {"FillTen", Shape::kFill, 1, 1, 11, 11, Block(1, 1, 10, 10)},
    {"FillWide", Shape::kFill, 2, 3, 16, 7, Block(2, 3, 15, 6)},
    {"FillOnePixel", Shape::kFill, 4, 4, 5, 5, {{4, 4}}},
    {"FillZeroWidth", Shape::kFill, 5, 5, 5, 9, {}},
    {"FillZeroHeight", Shape::kFill, 5, 5, 9, 5, {}},
    {"FillReversedX", Shape::kFill, 9, 5, 5, 9, {}},
    {"FillReversedY", Shape::kFill, 5, 9, 9, 5, {}},
};

class ShapeTest : public DrawTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTest, SetsExactlyTheExpectedPixels)
{
    const ShapeCase &c = GetParam();
    switch (c.shape) {
    case Shape::kLine:
        DrawLine(c.x1, c.y1, c.x2, c.y2, kInk);
        break;
    case Shape::kRect:
        DrawRect(c.x1, c.y1, c.x2, c.y2, kInk);
        break;
    case Shape::kFill:
        FillRect(c.x1, c.y1, c.x2, c.y2, kInk);
        break;
    }
    std::vector<Point> expected = c.expected;
    std::sort(expected.begin(), expected.end(),
              [](Point a, Point b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    const std::vector<Point> seen = Changed();
    EXPECT_EQ(seen, expected) << CallText(c) << ": expected " << Describe(expected) << ", saw "
                              << Describe(seen);
}

INSTANTIATE_TEST_SUITE_P(Draw, ShapeTest, testing::ValuesIn(kShapeCases),
                         [](const testing::TestParamInfo<ShapeCase> &info) {
                             return std::string(info.param.name);
                         });

// Checks one drawn line against what any line from (x1, y1) to (x2, y2) must
// be, and against the rounding it is built on: at major step i the minor
// coordinate is the ideal one rounded to nearest, halves toward the end point.
// Returns what went wrong, or nothing.
std::string CheckLine(const std::vector<Point> &seen, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2)
{
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int32_t major1 = xMajor ? x1 : y1;
    const int32_t major2 = xMajor ? x2 : y2;
    const int32_t minor1 = xMajor ? y1 : x1;
    const int32_t minor2 = xMajor ? y2 : x2;
    const int32_t length = std::abs(major2 - major1);
    const int32_t rise = std::abs(minor2 - minor1);
    const int32_t majorStep = major2 >= major1 ? 1 : -1;
    const int32_t minorStep = minor2 >= minor1 ? 1 : -1;
    const char *const majorName = xMajor ? "x" : "y";
    const char *const minorName = xMajor ? "y" : "x";
    std::ostringstream out;

    if (seen.size() != static_cast<size_t>(length) + 1)
        out << "expected " << length + 1 << " pixels, saw " << seen.size() << "; ";

    // minorAt[i]: the minor coordinate of the pixel i major steps from the start.
    std::vector<int32_t> minorAt(static_cast<size_t>(length) + 1, -1);
    for (const Point p : seen) {
        if (p.x < std::min(x1, x2) || p.x > std::max(x1, x2) || p.y < std::min(y1, y2) ||
            p.y > std::max(y1, y2)) {
            out << "pixel (" << p.x << ", " << p.y << ") outside the bounding box; ";
            continue;
        }
        const int32_t major = xMajor ? p.x : p.y;
        const int32_t minor = xMajor ? p.y : p.x;
        int32_t &slot = minorAt[static_cast<size_t>(std::abs(major - major1))];
        if (slot != -1)
            out << "two pixels at " << majorName << " = " << major << "; ";
        slot = minor;
    }
    if (minorAt.front() != minor1)
        out << "start (" << x1 << ", " << y1 << ") not set; ";
    if (minorAt.back() != minor2)
        out << "end (" << x2 << ", " << y2 << ") not set; ";
    for (int32_t i = 0; i <= length; ++i) {
        const int32_t minor = minorAt[static_cast<size_t>(i)];
        const int32_t major = major1 + i * majorStep;
        if (minor == -1) {
            out << "no pixel at " << majorName << " = " << major << "; ";
            continue;
        }
        if (i > 0 && minorAt[static_cast<size_t>(i - 1)] != -1 &&
            std::abs(minor - minorAt[static_cast<size_t>(i - 1)]) > 1)
            out << "not 8-connected at " << majorName << " = " << major << "; ";
        if (length > 0) {
            const int32_t ideal = minor1 + minorStep * ((2 * rise * i + length) / (2 * length));
            if (minor != ideal)
                out << "at " << majorName << " = " << major << " expected " << minorName << " = "
                    << ideal << ", saw " << minorName << " = " << minor << "; ";
        }
    }
    return out.str();
}

TEST_F(DrawTest, RandomLinesMeetTheLineModel)
{
    constexpr int32_t kWidth = 61;
    constexpr int32_t kHeight = 47;
    constexpr int kLines = 4000;
    Attach(kWidth, kHeight);
    std::mt19937 random(20240603);
    std::uniform_int_distribution<int32_t> anyX(0, kWidth - 1);
    std::uniform_int_distribution<int32_t> anyY(0, kHeight - 1);
    // A narrow range now and then, so that short lines, straight runs and
    // coinciding end points come up often.
    std::uniform_int_distribution<int32_t> nearby(-2, 2);
    for (int line = 0; line < kLines; ++line) {
        const int32_t x1 = anyX(random);
        const int32_t y1 = anyY(random);
        int32_t x2 = anyX(random);
        int32_t y2 = anyY(random);
        if (line % 4 == 0) {
            x2 = std::clamp(x1 + nearby(random), 0, kWidth - 1);
            y2 = std::clamp(y1 + nearby(random), 0, kHeight - 1);
        }
        Erase();
        DrawLine(x1, y1, x2, y2, kInk);
        const std::string fault = CheckLine(Changed(), x1, y1, x2, y2);
        ASSERT_TRUE(fault.empty())
            << "DrawLine(" << x1 << ", " << y1 << ", " << x2 << ", " << y2 << "): " << fault;
    }
}

// --- Clipping ----------------------------------------------------------------
//
// A shape that runs past the buffer's edges plots, inside the buffer, exactly
// the pixels it would plot there if the buffer were large enough to hold all
// of it, and nothing outside the buffer.

// The shape as the documented loops draw it without any clipping, one pixel at
// a time, kept where it falls inside width x height. Only for shapes short
// enough to walk.
std::vector<Point> WalkedShape(Shape shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t width, int32_t height)
{
    std::vector<Point> points;
    const auto plot = [&](int64_t x, int64_t y) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            points.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
    };
    switch (shape) {
    case Shape::kLine: {
        const int64_t dx = int64_t{x2} - x1;
        const int64_t dy = int64_t{y2} - y1;
        const int64_t sx = (dx > 0) - (dx < 0);
        const int64_t sy = (dy > 0) - (dy < 0);
        const int64_t adx = std::abs(dx);
        const int64_t ady = std::abs(dy);
        if (dy == 0) {
            for (int64_t x = x1;; x += sx) {
                plot(x, y1);
                if (x == x2)
                    break;
            }
        } else if (dx == 0) {
            for (int64_t y = y1;; y += sy) {
                plot(x1, y);
                if (y == y2)
                    break;
            }
        } else if (adx >= ady) {
            int64_t err = -adx;
            int64_t y = y1;
            for (int64_t x = x1;; x += sx) {
                err += 2 * ady;
                plot(x, y);
                if (err >= 0) {
                    y += sy;
                    err -= 2 * adx;
                }
                if (x == x2)
                    break;
            }
        } else {
            int64_t err = -ady;
            int64_t x = x1;
            for (int64_t y = y1;; y += sy) {
                err += 2 * adx;
                plot(x, y);
                if (err >= 0) {
                    x += sx;
                    err -= 2 * ady;
                }
                if (y == y2)
                    break;
            }
        }
        break;
    }
    case Shape::kRect:
        if (x1 <= x2) {
            for (int64_t x = x1; x <= x2; ++x) {
                plot(x, y1);
                plot(x, y2);
            }
        }
        for (int64_t y = static_cast<int64_t>(y1) + 1; y < y2; ++y) {
            plot(x1, y);
            plot(x2, y);
        }
        break;
    case Shape::kFill:
        for (int64_t y = y1; y < y2; ++y)
            for (int64_t x = x1; x < x2; ++x)
                plot(x, y);
        break;
    }
    std::sort(points.begin(), points.end(),
              [](Point a, Point b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// 128 bits: the products of line lengths below reach 2^65.
__extension__ typedef __int128 Wide;

// Whether pixel (x, y) belongs to the unclipped shape, decided from the
// shape's definition at that one pixel, for any coordinates. A sloped line
// holds, at major step i, the one pixel whose minor coordinate is the ideal
// one rounded to nearest, halves toward the end point.
bool OnShape(Shape shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y)
{
    switch (shape) {
    case Shape::kRect:
        return (x1 <= x2 && x1 <= x && x <= x2 && (y == y1 || y == y2)) ||
               (y1 < y && y < y2 && (x == x1 || x == x2));
    case Shape::kFill:
        return x1 <= x && x < x2 && y1 <= y && y < y2;
    case Shape::kLine:
        break;
    }
    if (y1 == y2)
        return y == y1 && std::min(x1, x2) <= x && x <= std::max(x1, x2);
    if (x1 == x2)
        return x == x1 && std::min(y1, y2) <= y && y <= std::max(y1, y2);
    const auto distance = [](Wide a, Wide b) { return a > b ? a - b : b - a; };
    const bool xMajor = distance(x1, x2) >= distance(y1, y2);
    const Wide major1 = xMajor ? x1 : y1, major2 = xMajor ? x2 : y2;
    const Wide minor1 = xMajor ? y1 : x1, minor2 = xMajor ? y2 : x2;
    const Wide major = xMajor ? x : y, minor = xMajor ? y : x;
    const Wide length = distance(major1, major2);
    const Wide rise = distance(minor1, minor2);
    const Wide i = major2 > major1 ? major - major1 : major1 - major;
    if (i < 0 || i > length)
        return false;
    const Wide steps = (2 * rise * i + length) / (2 * length);
    return minor == (minor2 > minor1 ? minor1 + steps : minor1 - steps);
}

std::vector<Point> ShapeByDefinition(Shape shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                     int32_t width, int32_t height)
{
    std::vector<Point> points;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (OnShape(shape, x1, y1, x2, y2, x, y))
                points.push_back({x, y});
    return points;
}

void Draw(Shape shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColor color)
{
    switch (shape) {
    case Shape::kLine:
        DrawLine(x1, y1, x2, y2, color);
        break;
    case Shape::kRect:
        DrawRect(x1, y1, x2, y2, color);
        break;
    case Shape::kFill:
        FillRect(x1, y1, x2, y2, color);
        break;
    }
}

std::string CallText(Shape shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return CallText(ShapeCase{"", shape, x1, y1, x2, y2, {}});
}

// A buffer with guard rows above and below it: gScreen sees only the middle, and
// a store outside the buffer lands in a guard, or, for one in a row above or
// below, shows as a pixel that the shape does not have.
class ClipTest : public ScreenBufferTest {
protected:
    static constexpr int32_t kGuardRows = 64;
    // Not square, so that a clip against the wrong side shows.
    static constexpr int32_t kWidth = 17;
    static constexpr int32_t kHeight = 13;

    void SetUp() override
    {
        ScreenBufferTest::SetUp();
        Attach(kWidth, kHeight);
    }

    void Attach(int32_t width, int32_t height)
    {
        guarded.assign(static_cast<size_t>(width) * static_cast<size_t>(height + 2 * kGuardRows),
                       kBackground);
        UseBuffer(width, height, guarded.data() + static_cast<size_t>(width) * kGuardRows);
    }

    void Erase() { std::fill(guarded.begin(), guarded.end(), kBackground); }

    // The changed pixels of the buffer, in row-major order, with a note in
    // fault of every changed guard pixel and every pixel that holds neither
    // background nor ink.
    std::vector<Point> Changed(std::string &fault) const
    {
        std::vector<Point> points;
        const int32_t width = gScreen.width;
        for (size_t index = 0; index < guarded.size(); ++index) {
            const CColor seen = guarded[index];
            if (seen == kBackground)
                continue;
            const int64_t row =
                static_cast<int64_t>(index / static_cast<size_t>(width)) - kGuardRows;
            const auto column = static_cast<int32_t>(index % static_cast<size_t>(width));
            if (row < 0 || row >= gScreen.height) {
                fault += "stored outside the buffer, " +
                         std::to_string(row < 0 ? -row : row - gScreen.height + 1) +
                         (row < 0 ? " rows above it; " : " rows below it; ");
                continue;
            }
            if (seen != kInk)
                fault += "a pixel holds neither background nor ink; ";
            points.push_back({column, static_cast<int32_t>(row)});
        }
        return points;
    }

    // What the shape plots on a buffer with margin more pixels on every side,
    // cut to this buffer.
    std::vector<Point> DrawnOnLargerBuffer(Shape shape, int32_t x1, int32_t y1, int32_t x2,
                                           int32_t y2, int32_t margin)
    {
        const int32_t width = gScreen.width;
        const int32_t height = gScreen.height;
        const int32_t largeWidth = width + 2 * margin;
        std::vector<CColor> large(static_cast<size_t>(largeWidth) *
                                      static_cast<size_t>(height + 2 * margin),
                                  kBackground);
        CColor *const pixels = gScreen.pixels;
        UseBuffer(largeWidth, height + 2 * margin, large.data());
        Draw(shape, x1 + margin, y1 + margin, x2 + margin, y2 + margin, kInk);
        UseBuffer(width, height, pixels);
        std::vector<Point> points;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (large[static_cast<size_t>(x + margin) +
                          static_cast<size_t>(y + margin) * static_cast<size_t>(largeWidth)] !=
                    kBackground)
                    points.push_back({x, y});
        return points;
    }

    std::vector<CColor> guarded;
};

struct ClipCase {
    std::string name;
    Shape shape;
    int32_t x1, y1, x2, y2;
};

void PrintTo(const ClipCase &c, std::ostream *out)
{
    *out << CallText(c.shape, c.x1, c.y1, c.x2, c.y2);
}

// Shapes that cross, touch or just miss each of the four edges and four corners
// of the 17 x 13 buffer, from points inside it, in both directions.
std::vector<ClipCase> ClipCases()
{
    constexpr int32_t w = 17;
    constexpr int32_t h = 13;
    struct Place {
        const char *name;
        int dx, dy; // -1 left / top, 1 right / bottom, 0 along the middle
    };
    const Place places[] = {{"Left", -1, 0},       {"Right", 1, 0},      {"Top", 0, -1},
                            {"Bottom", 0, 1},      {"TopLeft", -1, -1},  {"TopRight", 1, -1},
                            {"BottomLeft", -1, 1}, {"BottomRight", 1, 1}};
    // The coordinate d pixels past the edge on side s (s = 0: the given middle).
    const auto past = [](int s, int32_t size, int32_t d, int32_t middle) {
        return s < 0 ? -d : s > 0 ? size - 1 + d : middle;
    };
    std::vector<ClipCase> cases;
    const auto add = [&](std::string name, Shape shape, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2) {
        cases.push_back({std::move(name), shape, x1, y1, x2, y2});
    };
    for (const Place &p : places) {
        const std::string place = p.name;
        // To far past the edge, to the pixels on it and to one pixel past it,
        // from three points inside, so that slopes vary.
        for (const auto &[anchorName, ax, ay] :
             {std::tuple<const char *, int32_t, int32_t>{"", 6, 5},
              {"Steep", 9, 7},
              {"Near", 2, 10}}) {
            const int32_t farX = past(p.dx, w, 9, 3), farY = past(p.dy, h, 23, 8);
            const int32_t onX = past(p.dx, w, 0, 14), onY = past(p.dy, h, 0, 2);
            const int32_t offX = past(p.dx, w, 1, 11), offY = past(p.dy, h, 1, 1);
            const std::string suffix = place + anchorName;
            add("LineCrosses" + suffix, Shape::kLine, ax, ay, farX, farY);
            add("LineCrossesInto" + suffix, Shape::kLine, farX, farY, ax, ay);
            add("LineTouches" + suffix, Shape::kLine, ax, ay, onX, onY);
            add("LineStopsPast" + suffix, Shape::kLine, ax, ay, offX, offY);
            add("RectCrosses" + suffix, Shape::kRect, ax, ay, farX, farY);
            add("RectCrossesReversed" + suffix, Shape::kRect, farX, farY, ax, ay);
            add("RectTouches" + suffix, Shape::kRect, ax, ay, onX, onY);
            add("FillCrosses" + suffix, Shape::kFill, ax, ay, farX, farY);
            add("FillCrossesReversed" + suffix, Shape::kFill, farX, farY, ax, ay);
            add("FillTouches" + suffix, Shape::kFill, ax, ay, onX + 1, onY + 1);
            add("FillStopsShort" + suffix, Shape::kFill, ax, ay, onX, onY);
        }
        // Wholly outside, one pixel away, running along the edge.
        const int32_t nearX = past(p.dx, w, 1, -3), nearY = past(p.dy, h, 1, -2);
        const int32_t alongX = past(p.dx, w, 1, w + 2), alongY = past(p.dy, h, 1, h + 2);
        add("LineMisses" + place, Shape::kLine, nearX, nearY, alongX, alongY);
        add("RectMisses" + place, Shape::kRect, std::min(nearX, alongX) - (p.dx < 0 ? 4 : 0),
            std::min(nearY, alongY) - (p.dy < 0 ? 4 : 0),
            std::max(nearX, alongX) + (p.dx > 0 ? 4 : 0),
            std::max(nearY, alongY) + (p.dy > 0 ? 4 : 0));
        // A line from far outside to far outside through the buffer.
        add("LineThrough" + place, Shape::kLine, past(p.dx, w, 30, -20), past(p.dy, h, 25, -9),
            past(-p.dx, w, 7, w + 30), past(-p.dy, h, 12, h + 11));
    }
    // The corner pixel decided by a tie, and so by the line's direction: from
    // (-3, 1) to (1, -1) the line passes (0, -1); reversed, it passes (0, 0).
    add("LineTieMissesCorner", Shape::kLine, -3, 1, 1, -1);
    add("LineTieTouchesCorner", Shape::kLine, 1, -1, -3, 1);
    add("LineTieMissesFarCorner", Shape::kLine, w + 2, h - 2, w - 2, h);
    add("LineTieTouchesFarCorner", Shape::kLine, w - 2, h, w + 2, h - 2);
    // Just outside a corner on the diagonal.
    add("LineDiagonalMissesCorner", Shape::kLine, -2, 1, 1, -2);
    // Around the whole buffer: the outline shows nothing, the fill everything.
    add("RectAround", Shape::kRect, -1, -1, w, h);
    add("RectOnTheEdges", Shape::kRect, 0, 0, w - 1, h - 1);
    add("RectReversedAround", Shape::kRect, w, -3, -1, h + 3);
    add("FillAround", Shape::kFill, -40, -40, w + 40, h + 40);
    add("FillExactly", Shape::kFill, 0, 0, w, h);
    add("LineAcrossShallow", Shape::kLine, -35, 2, w + 35, h - 3);
    add("LineAcrossSteep", Shape::kLine, 3, -30, w - 5, h + 30);
    return cases;
}

class ClipShapeTest : public ClipTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(ClipShapeTest, PlotsTheUnclippedShapeInsideTheBuffer)
{
    const ClipCase &c = GetParam();
    Draw(c.shape, c.x1, c.y1, c.x2, c.y2, kInk);
    std::string fault;
    const std::vector<Point> seen = Changed(fault);
    EXPECT_TRUE(fault.empty()) << CallText(c.shape, c.x1, c.y1, c.x2, c.y2) << ": " << fault;

    const std::vector<Point> onLarger = DrawnOnLargerBuffer(c.shape, c.x1, c.y1, c.x2, c.y2, 48);
    EXPECT_EQ(seen, onLarger)
        << CallText(c.shape, c.x1, c.y1, c.x2, c.y2)
        << ": expected what it draws on a buffer 48 pixels larger on every side, "
        << Describe(onLarger) << ", saw " << Describe(seen);
    const std::vector<Point> walked = WalkedShape(c.shape, c.x1, c.y1, c.x2, c.y2, kWidth, kHeight);
    EXPECT_EQ(seen, walked) << CallText(c.shape, c.x1, c.y1, c.x2, c.y2)
                            << ": expected the pixels of the unclipped shape, pixel by pixel, "
                            << Describe(walked) << ", saw " << Describe(seen);
}

INSTANTIATE_TEST_SUITE_P(Draw, ClipShapeTest, testing::ValuesIn(ClipCases()),
                         [](const testing::TestParamInfo<ClipCase> &info) {
                             return info.param.name;
                         });

// Random lines with end points anywhere around the buffer, now and then one of
// them far away, against the unclipped line walked pixel by pixel.
TEST_F(ClipTest, RandomLinesAroundTheBufferKeepTheirPixels)
{
    constexpr int32_t kLargeWidth = 61;
    constexpr int32_t kLargeHeight = 47;
    constexpr int kLines = 10000;
    Attach(kLargeWidth, kLargeHeight);
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int32_t> aroundX(-2 * kLargeWidth, 3 * kLargeWidth);
    std::uniform_int_distribution<int32_t> aroundY(-2 * kLargeHeight, 3 * kLargeHeight);
    std::uniform_int_distribution<int32_t> far(-100000, 100000);
    std::uniform_int_distribution<int32_t> nearby(-3, 3);
    for (int line = 0; line < kLines; ++line) {
        const int32_t x1 = aroundX(random);
        const int32_t y1 = aroundY(random);
        int32_t x2 = aroundX(random);
        int32_t y2 = aroundY(random);
        if (line % 8 == 0) {
            x2 = x1 + nearby(random);
            y2 = y1 + nearby(random);
        } else if (line % 8 == 1) {
            x2 = far(random);
            y2 = far(random);
        }
        Erase();
        DrawLine(x1, y1, x2, y2, kInk);
        std::string fault;
        const std::vector<Point> seen = Changed(fault);
        const std::vector<Point> walked =
            WalkedShape(Shape::kLine, x1, y1, x2, y2, kLargeWidth, kLargeHeight);
        ASSERT_TRUE(fault.empty() && seen == walked)
            << CallText(Shape::kLine, x1, y1, x2, y2) << ": " << fault << "expected "
            << Describe(walked) << ", saw " << Describe(seen);
    }
}

// Every combination of coordinates at and near the ends of int32_t's range and
// the buffer's edges, for each shape: no store outside the buffer, no overflow
// (the sanitized build reports any), and inside exactly the shape's pixels.
TEST_F(ClipTest, ExtremeCoordinatesDrawTheShapeInside)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const int32_t values[] = {kMin,        kMin + 1,   -kHeight, -1,       0,   1,
                              kHeight - 1, kWidth - 1, kWidth,   kMax - 1, kMax};
    int drawnSomething = 0;
    for (const Shape shape : {Shape::kLine, Shape::kRect, Shape::kFill})
        for (const int32_t x1 : values)
            for (const int32_t y1 : values)
                for (const int32_t x2 : values)
                    for (const int32_t y2 : values) {
                        Erase();
                        Draw(shape, x1, y1, x2, y2, kInk);
                        std::string fault;
                        const std::vector<Point> seen = Changed(fault);
                        const std::vector<Point> expected =
                            ShapeByDefinition(shape, x1, y1, x2, y2, kWidth, kHeight);
                        ASSERT_TRUE(fault.empty() && seen == expected)
                            << CallText(shape, x1, y1, x2, y2) << ": " << fault << "expected "
                            << Describe(expected) << ", saw " << Describe(seen);
                        drawnSomething += !seen.empty();
                    }
    // The table must reach into the buffer, not only pass by it.
    EXPECT_GT(drawnSomething, 1000);
}

// Long lines whose ends lie far apart beyond the buffer, at every slope the
// random end points give, against the shape's definition at each pixel.
TEST_F(ClipTest, RandomLongLinesMeetTheirDefinition)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> any(std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max());
    std::uniform_int_distribution<int32_t> inside(-2, kWidth + 2);
    for (int line = 0; line < 3000; ++line) {
        // One end anywhere, the other through a point near the buffer, extended
        // so that the line passes it.
        const int32_t x1 = any(random);
        const int32_t y1 = any(random);
        const int64_t px = inside(random);
        const int64_t py = inside(random) * kHeight / kWidth;
        const int64_t x2 = std::clamp<int64_t>(px + (px - x1), std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max());
        const int64_t y2 = std::clamp<int64_t>(py + (py - y1), std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max());
        Erase();
        DrawLine(x1, y1, static_cast<int32_t>(x2), static_cast<int32_t>(y2), kInk);
        std::string fault;
        const std::vector<Point> seen = Changed(fault);
        const std::vector<Point> expected =
            ShapeByDefinition(Shape::kLine, x1, y1, static_cast<int32_t>(x2),
                              static_cast<int32_t>(y2), kWidth, kHeight);
        ASSERT_TRUE(fault.empty() && seen == expected)
            << CallText(Shape::kLine, x1, y1, static_cast<int32_t>(x2), static_cast<int32_t>(y2))
            << ": " << fault << "expected " << Describe(expected) << ", saw " << Describe(seen);
    }
}

} // namespace
