// The start-up picture with one line of text over it, painted into any DC.
#pragma once

#include <windows.h>

#include <string>

#include "forms/handles.h"

namespace melodeck::forms {

class SplashPicture {
 public:
  // Reads a .bmp file; false when it is missing or not a picture.
  bool Load(const std::string& path);
  bool Loaded() const { return static_cast<bool>(bitmap_); }
  SIZE Size() const { return size_; }

  // Where the text goes, in client coordinates of a window the picture's size.
  RECT TextArea() const;
  void Paint(HDC dc, const std::string& text) const;

 private:
  UniqueGdiObject bitmap_;
  UniqueGdiObject font_;
  SIZE size_{};
};

}  // namespace melodeck::forms
