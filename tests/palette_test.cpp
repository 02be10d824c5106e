#include "demo/palette.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Palette, KnownEntries)
{
    struct Entry {
        int index;
        int r, g, b;
    };
    // Rounding to nearest instead of truncating would give 88 for entry 0's red
    // (87.76...) and move most entries; these four pin the whole construction.
    const Entry entries[] = {
        {0, 87, 251, 42}, {64, 245, 28, 106}, {128, 120, 20, 239}, {255, 11, 230, 139}};
    const CPalette palette = BuildPalette();
    for (const Entry &e : entries) {
        SCOPED_TRACE("entry " + std::to_string(e.index));
        EXPECT_EQ(palette[e.index], CColor(e.r, e.g, e.b, 255))
            << "seen (" << int(palette[e.index].r) << ", " << int(palette[e.index].g) << ", "
            << int(palette[e.index].b) << ", " << int(palette[e.index].a) << ")";
    }
}

TEST(Palette, EveryEntryIsOpaqueAndWithinTheSineRange)
{
    const CPalette palette = BuildPalette();
    int highest = 0;
    for (int i = 0; i < kPaletteSize; ++i) {
        EXPECT_EQ(palette[i].a, 255) << "entry " << i;
        highest = std::max({highest, int(palette[i].r), int(palette[i].g), int(palette[i].b)});
    }
    EXPECT_EQ(highest, 253) << "(sin + 1) * 127 truncated peaks at 253 over this angle range";
}

} // namespace
