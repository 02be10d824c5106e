#pragma once

#include <bit>
#include <cstdint>

// One pixel. The fields are declared blue first so that in memory a CColor is
// the little-endian word 0xAARRGGBB, SDL's ARGB8888: the pixel buffer goes to
// the texture unchanged.
struct CColor {
    uint8_t b;
    uint8_t g;
    uint8_t r;
    uint8_t a;

    // Opaque black.
    constexpr CColor() : b(0), g(0), r(0), a(255) {}

    // Channels in reading order; only the low 8 bits of each argument are kept.
    constexpr CColor(int red, int green, int blue, int alpha)
        : b(static_cast<uint8_t>(blue)), g(static_cast<uint8_t>(green)),
          r(static_cast<uint8_t>(red)), a(static_cast<uint8_t>(alpha))
    {
    }

    // The whole word 0xAARRGGBB.
    constexpr explicit CColor(uint32_t packed)
        : b(static_cast<uint8_t>(packed)), g(static_cast<uint8_t>(packed >> 8)),
          r(static_cast<uint8_t>(packed >> 16)), a(static_cast<uint8_t>(packed >> 24))
    {
    }

    constexpr uint32_t Packed() const
    {
        return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 |
               static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(a) << 24;
    }

    friend constexpr bool operator==(CColor, CColor) = default;
};

static_assert(sizeof(CColor) == 4, "a CColor is exactly one ARGB8888 word");
// Blue first in memory is the low byte of the word only on a little-endian target.
static_assert(std::endian::native == std::endian::little,
              "a CColor is the word 0xAARRGGBB only on a little-endian target");
