/*
 * Turns one audio block into a picture in two stages: ComputeColumns reduces the samples to one
 * row number per column, then the painter for the mode fills the pixels from that table. Modes 1
 * and 2 repaint the whole image, while modes 3 to 5 fade what the last frame left, so the caller
 * must keep the pixels between frames. The colours of modes 2 to 5 come from bouncers that advance
 * once per drawn frame, after the checks that can refuse it.
 */
#include "plugins/default/default_core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "plugins/columns.h"

namespace melodeck::sa_default {

Bouncers Bouncers::Initial() {
  Bouncers b;
  b.mode2Green = {100, 4, 180, 50, 4};
  b.mode3[0] = {140, 3, 250, 160, 3};
  b.mode3[1] = {150, 7, 250, 160, 7};
  b.mode3[2] = {160, 11, 250, 160, 11};
  b.mode4[0] = {40, 3, 100, 20, 3};
  b.mode4[1] = {50, 7, 100, 20, 7};
  b.mode4[2] = {60, 11, 100, 20, 11};
  // Mode 5 starts green and blue with smaller steps than they take after a turn.
  b.mode5[0] = {40, 3, 100, 20, 3};
  b.mode5[1] = {50, 5, 100, 20, 7};
  b.mode5[2] = {60, 7, 100, 20, 11};
  return b;
}

namespace {

struct Rgb {
  int r, g, b;
};

Rgb FromColorref(uint32_t c) {
  return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}

// Clips to the image, so painters may let a stroke run over an edge.
void Put(const Image& im, int x, int r, Rgb c) {
  if (x < 0 || x >= im.width || r < 0 || r >= im.height) return;
  uint8_t* p = im.row(r) + 3 * x;
  p[0] = static_cast<uint8_t>(c.b);
  p[1] = static_cast<uint8_t>(c.g);
  p[2] = static_cast<uint8_t>(c.r);
}

// Column values: average / (65535 / H) + H / 2, row 0 at the bottom.
// Returns false when the block is too short for the columns.
bool ComputeColumns(const int16_t* samples, int count, int columns, int height, int low, int high,
                    int* y) {
  const int k = sa::ValuesPerColumn(count, columns);
  if (k == 0) return false;
  const int scale = 65535 / height;
  const int offset = height / 2;
  for (int j = 0; j < columns; ++j) {
    // At height 60 the scale is 1092 and the offset 30, so an average of 20000 lands on row 48 and
    // silence on row 30.
    int v = sa::ColumnAverage(samples, k, j) / scale + offset;
    if (v > high) v = high;
    // Applied last so that low wins when a height under 5 makes mode 1's high smaller than its
    // low.
    if (v < low) v = low;
    y[j] = v;
  }
  return true;
}

// The colour change per row: at height 60 it is 160 / 30 = 5, or 10 in mode 5. The floor of 2
// keeps a gradient on tall displays.
int RowStep(int mode, int height) {
  const int base = 160 / (height / 2);
  return std::max(mode == 5 ? 2 * base : base, 2);
}

void FadeBytes(uint8_t* p, size_t n, uint8_t amount) {
  for (size_t i = 0; i < n; ++i) {
    // Bytes at or below amount stay as they are instead of wrapping: with 8, a 20 goes to 12, then
    // 4, and remains there.
    if (p[i] > amount) p[i] = static_cast<uint8_t>(p[i] - amount);
  }
}

void DrawShadedTrace(const Image& im, Rgb pen, Rgb brush, int columns, int* y) {
  const int h = im.height;
  for (int r = 0; r < h; ++r) {
    for (int x = 0; x < im.width; ++x) Put(im, x, r, brush);
  }
  if (columns <= 0) return;
  // Writes one entry past the trace, so the table must hold columns + 1 values.
  y[columns] = y[columns - 1];
  for (int i = 0; i < columns; ++i) {
    const int a = y[i];
    const int b = y[i + 1];
    const int n = std::abs(b - a) + 1;
    const int dir = b >= a ? 1 : -1;
    // Splits the vertical stroke between neighbours: from row 30 to 33, rows 30 and 31 go in
    // column i, 32 and 33 in column i + 1.
    const int inFirst = n - n / 2;
    for (int t = 0; t < n; ++t) Put(im, t < inFirst ? i : i + 1, a + dir * t, pen);
    // The shade runs one column right and two rows down per step, over about a third of the
    // height, and is shortened near the bottom. For a = 12 at height 60, m becomes 5 and the last
    // pixel is on row 0.
    int m = a - h / 3 > 2 ? h / 3 : a - 2;
    m /= 2;
    for (int t = 0; t <= m; ++t) Put(im, i + 1 + t, a - 2 - 2 * t, pen);
  }
}

void DrawSplitGradient(const Image& im, Bouncers& bouncers, int columns, const int* y, int d) {
  std::memset(im.pixels, 0, im.size());
  bouncers.mode2Green.Advance();
  const uint8_t g = bouncers.mode2Green.value;
  const int h = im.height;
  for (int x = 0; x < columns; ++x) {
    for (int r = y[x]; r >= 0; --r) {
      uint8_t* p = im.row(r) + 3 * x;
      // Blue fades downward from the trace and red, below, upward from it; the cleared image
      // leaves the other one at 0 on each side.
      p[0] = static_cast<uint8_t>(255 - d * (y[x] - r));
      p[1] = g;
    }
    for (int r = y[x] + 1; r < h; ++r) {
      uint8_t* p = im.row(r) + 3 * x;
      p[2] = static_cast<uint8_t>(255 - d * (r - y[x] - 1));
      p[1] = g;
    }
  }
}

Rgb AdvanceAll(Bouncer (&set)[3]) {
  for (Bouncer& b : set) b.Advance();
  return {set[0].value, set[1].value, set[2].value};
}

void DrawRisingFlames(const Image& im, Bouncers& bouncers, int columns, const int* y, int d) {
  const int h = im.height;
  FadeBytes(im.row(h / 2), static_cast<size_t>(h - h / 2) * static_cast<size_t>(im.stride()), 40);
  const int rise = h / 8;
  if (rise > 0) {
    // Copies from the top down so that no row is overwritten before it has moved. At height 60
    // rise is 7, and rows 16 to 52 move to 23 to 59.
    for (int r = h - rise - 1; r >= std::max(h - 2 * rise - h / 2, 0); --r) {
      std::memcpy(im.row(r + rise), im.row(r), static_cast<size_t>(im.stride()));
    }
  }
  const Rgb start = AdvanceAll(bouncers.mode3);
  for (int x = 0; x < columns; ++x) {
    Rgb c = start;
    for (int r = y[x]; r >= 0; --r) {
      Put(im, x, r, c);
      c = {std::max(c.r - d, 0), std::max(c.g - d, 0), std::max(c.b - d, 0)};
    }
  }
}

void DrawGlowingBars(const Image& im, Bouncers& bouncers, int columns, const int* y, int d) {
  FadeBytes(im.pixels, im.size(), 8);
  const Rgb start = AdvanceAll(bouncers.mode4);
  for (int x = 0; x < columns; ++x) {
    Rgb c = start;
    for (int r = y[x]; r >= 0; --r) {
      Put(im, x, r, c);
      // Brightens toward the bottom, each channel stopping at 200.
      c = {std::min(c.r + d, 200), std::min(c.g + d, 200), std::min(c.b + d, 200)};
    }
  }
}

void DrawBandedBars(const Image& im, Bouncers& bouncers, int columns, const int* y, int d) {
  FadeBytes(im.pixels, im.size(), 8);
  const Rgb start = AdvanceAll(bouncers.mode5);
  for (int x = 0; x < columns; ++x) {
    Rgb c = start;
    for (int r = y[x]; r >= 0; --r) {
      Put(im, x, r, c);
      c = {c.r + d, c.g + d, c.b + d};
      // Starting over makes the bands: from 43, 55, 67 with d = 10, blue reaches 197 on the 14th
      // row and the next row begins again.
      if (c.r > 200 || c.g > 200 || c.b > 200) c = start;
    }
  }
}

}  // namespace

bool DrawFrame(const Image& image, int mode, uint32_t penColor, uint32_t brushColor,
               Bouncers& bouncers, const int16_t* samples, int count) {
  if (mode < 1 || mode >= kModeCount || image.pixels == nullptr || samples == nullptr) return false;
  const int w = image.width;
  const int h = image.height;
  // Under 2 rows the row step divides by zero; over 65535 the scale is 0.
  if (w <= 0 || h < 2 || h > 65535) return false;

  int y[kMaxColumns];
  if (mode == 1) {
    // One column more is needed for the flat successor of the last one.
    const int columns = std::min(w - h / 4, kMaxColumns - 1);
    if (columns > 0 && !ComputeColumns(samples, count, columns, h, 2, h - 3, y)) return false;
    DrawShadedTrace(image, FromColorref(penColor), FromColorref(brushColor), columns, y);
    return true;
  }

  const int columns = std::min(w, kMaxColumns);
  // Runs before any painter, so a block that is too short changes neither the image nor the
  // bouncers.
  if (!ComputeColumns(samples, count, columns, h, 0, h - 1, y)) return false;
  const int d = RowStep(mode, h);
  switch (mode) {
    case 2: DrawSplitGradient(image, bouncers, columns, y, d); break;
    case 3: DrawRisingFlames(image, bouncers, columns, y, d); break;
    case 4: DrawGlowingBars(image, bouncers, columns, y, d); break;
    default: DrawBandedBars(image, bouncers, columns, y, d); break;
  }
  return true;
}

}  // namespace melodeck::sa_default
