#pragma once

#include "framework/color.h"

#include <array>

constexpr int kPaletteSize = 256;

// Entry i colours field value i.
using CPalette = std::array<CColor, kPaletteSize>;

// Three sines a third of a turn apart, over an angle that grows as i^0.64.
CPalette BuildPalette();
