// Scopelet drawing, independent of Windows. A frame is a list of figures
// (one filled rectangle, pen lines, single pixels) sent to a Canvas; the DLL's
// canvas turns them into GDI calls, RasterCanvas into pixels of a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace melodeck::scopelet {

constexpr int kModeCount = 9;  // 0 = off, 1..8 draw

inline int NextMode(int mode) { return mode >= kModeCount - 1 || mode < 0 ? 0 : mode + 1; }

// Coordinates as on screen: x to the right, y downward, (0, 0) top left.
// Colours are 0x00BBGGRR. Anything outside the picture is clipped.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Fills left <= x < right, top <= y < bottom.
  virtual void FillRect(int left, int top, int right, int bottom, uint32_t colour) = 0;
  // A one-pixel pen line; includes (x0, y0), excludes (x1, y1).
  virtual void Line(int x0, int y0, int x1, int y1, uint32_t colour) = 0;
  virtual void Pixel(int x, int y, uint32_t colour) = 0;
};

// State that one loaded library shares between its instances.
struct Shared {
  float fade = 1.0f;          // colour grade of mode 4, stepped per frame
  int lastPosition[4] = {};   // per instance; where mode 2 starts its line
};

// Everything a frame needs to know about its instance.
struct Frame {
  int mode = 0;
  int width = 0;
  int height = 0;
  uint32_t penColor = 0;
  uint32_t brushColor = 0;
};

// True when the frame can be drawn: mode 1..8, a non-empty picture small
// enough for non-zero scales, and enough values for every column and row the
// mode uses. Otherwise nothing may be drawn (the scales or the per-column
// counts would be 0).
bool CanDraw(const Frame& frame, const int16_t* samples, int count);

// Draws one frame: fills the picture with the brush colour, then the mode's
// figures. Updates fade (mode 4) and lastPosition. Does nothing when CanDraw
// is false.
void DrawFrame(const Frame& frame, const int16_t* samples, int count, float& fade,
               int& lastPosition, Canvas& canvas);

// The colour of mode 4 at grade j: j * (pen - brush) + brush per component,
// in single precision, truncated.
uint32_t GradedColour(uint32_t pen, uint32_t brush, float j);

// Steps a grade down by 0.05, starting over at 1.0 once it is 0.15 or less.
float NextGrade(float j);

// A canvas over a 32-bit buffer of 0x00BBGGRR values, row 0 at the top.
class RasterCanvas : public Canvas {
 public:
  RasterCanvas(int width, int height, uint32_t fill = 0);
  void FillRect(int left, int top, int right, int bottom, uint32_t colour) override;
  void Line(int x0, int y0, int x1, int y1, uint32_t colour) override;
  void Pixel(int x, int y, uint32_t colour) override;

  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const std::vector<uint32_t>& pixels() const { return pixels_; }

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
};

}  // namespace melodeck::scopelet
