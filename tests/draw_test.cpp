#include "framework/draw.h"

#include "framework/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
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

// Points gScreen at a buffer the test owns, filled with kBackground, and gives
// the screen its own fields back afterwards.
class DrawTest : public testing::Test {
protected:
    static constexpr CColor kBackground{0x10, 0x20, 0x30, 0x40};
    static constexpr CColor kInk{0xf0, 0x80, 0x01, 0xff};

    void SetUp() override
    {
        savedWidth = gScreen.width;
        savedHeight = gScreen.height;
        savedPixels = gScreen.pixels;
        // Not square, so that a stride taken from the wrong field shows.
        Attach(17, 13);
    }

    void TearDown() override
    {
        gScreen.width = savedWidth;
        gScreen.height = savedHeight;
        gScreen.pixels = savedPixels;
    }

    void Attach(int32_t width, int32_t height)
    {
        buffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kBackground);
        gScreen.width = width;
        gScreen.height = height;
        gScreen.pixels = buffer.data();
    }

    void Erase() { std::fill(buffer.begin(), buffer.end(), kBackground); }

    // The pixels that no longer hold kBackground, in row-major order; any of
    // them that holds something other than kInk is a failure of its own.
    std::vector<Point> Changed() const
    {
        std::vector<Point> points;
        for (int32_t y = 0; y < gScreen.height; ++y) {
            for (int32_t x = 0; x < gScreen.width; ++x) {
                const CColor seen = buffer[static_cast<size_t>(x + y * gScreen.width)];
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

private:
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
    CColor *savedPixels = nullptr;
};

enum class Shape { kLine, kRect, kFill };

struct ShapeCase {
    const char *name;
    Shape shape;
    int32_t x1, y1, x2, y2;
    std::vector<Point> expected;
};

std::string Call(const ShapeCase &c)
{
    static const char *const kNames[] = {"DrawLine", "DrawRect", "FillRect"};
    std::ostringstream out;
    out << kNames[static_cast<int>(c.shape)] << '(' << c.x1 << ", " << c.y1 << ", " << c.x2 << ", "
        << c.y2 << ')';
    return out.str();
}

void PrintTo(const ShapeCase &c, std::ostream *out)
{
    *out << Call(c);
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
         std::ranges::copy(Block(5, 1, 10, 1), std::back_inserter(p));
         return p;
     }()},
    {"LineShallowReversed", Shape::kLine, 10, 1, 0, 0,
     [] {
         auto p = Block(0, 0, 5, 0);
         std::ranges::copy(Block(6, 1, 10, 1), std::back_inserter(p));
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
         std::ranges::copy(Block(1, 4, 5, 4), std::back_inserter(p));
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
    std::ranges::sort(expected,
                      [](Point a, Point b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    const std::vector<Point> seen = Changed();
    EXPECT_EQ(seen, expected) << Call(c) << ": expected " << Describe(expected) << ", saw "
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

} // namespace
