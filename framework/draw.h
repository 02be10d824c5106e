#pragma once

#include "framework/color.h"

#include <cstdint>

// Shape primitives that draw straight into gScreen's pixel buffer. Any
// coordinates are allowed, to the limits of int32_t: each call draws the part of
// its shape that lies inside the buffer (0 <= x < width, 0 <= y < height) and
// nothing else, exactly the pixels the shape would have there on a buffer large
// enough to hold all of it. A shape wholly outside draws nothing. Reversed
// corners are never swapped.

// Outline whose corner pixels (x1, y1) and (x2, y2) are both included. With
// x1 > x2 only the side columns are drawn, with y1 > y2 only the top and bottom
// rows.
void DrawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColor color);

// Columns x1 .. x2 - 1 of rows y1 .. y2 - 1: the far column and row are left
// out, so FillRect(0, 0, 10, 10) covers 10 x 10 pixels where DrawRect covers 11 x 11.
void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColor color);

// Bresenham line from (x1, y1) to (x2, y2), both end points included, so a
// zero-length line plots its one point. The end points are never reordered:
// where the ideal line passes exactly halfway between two pixels the step goes
// toward (x2, y2), and a line and its reverse can differ there. A clipped line
// keeps the pixels of the whole line: it is not redrawn between the points where
// it crosses the buffer's edges.
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColor color);
