/*
 * Checks that a CColor's channels, its packed word and its raw bytes in memory agree, which for
 * the byte order expected here needs a little-endian machine.
 */
#include "framework/color.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

std::array<uint8_t, 4> MemoryBytes(CColor color)
{
    std::array<uint8_t, 4> bytes;
    // The length comes from CColor, so the type must not outgrow the four-byte array.
    std::memcpy(bytes.data(), &color, sizeof color);
    return bytes;
}

TEST(Color, ChannelArgumentsAreStoredAsLittleEndianArgb)
{
    const CColor color(1, 2, 3, 4);
    EXPECT_EQ(MemoryBytes(color), (std::array<uint8_t, 4>{3, 2, 1, 4}))
        << "memory order is blue, green, red, alpha";
    EXPECT_EQ(color.Packed(), 0x04010203u);
}

TEST(Color, DefaultIsOpaqueBlack)
{
    const CColor color;
    EXPECT_EQ(color.Packed(), 0xFF000000u);
}

TEST(Color, PackedWordIsStoredUnchanged)
{
    const CColor color(0x80FF0000u);
    EXPECT_EQ(color.a, 128);
    EXPECT_EQ(color.r, 255);
    EXPECT_EQ(color.g, 0);
    EXPECT_EQ(color.b, 0);
    uint32_t word;
    std::memcpy(&word, &color, sizeof word);
    EXPECT_EQ(word, 0x80FF0000u) << "the buffer word is the packed value itself";
}

TEST(Color, OnlyTheLowEightBitsOfEachChannelAreKept)
{
    // Masking with 0xFF turns 0x1FF into 0xFF, 256 into 0 and 0x2AB into 0xAB; -1 has all bits
    // set, so it gives 0xFF.
    const CColor color(0x1FF, -1, 256, 0x2AB);
    EXPECT_EQ(color.r, 0xFF);
    EXPECT_EQ(color.g, 0xFF);
    EXPECT_EQ(color.b, 0x00);
    EXPECT_EQ(color.a, 0xAB);
}

} // namespace
