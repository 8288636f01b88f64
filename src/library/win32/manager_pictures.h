// The Music Manager's pictures at the window's DPI: the file-kind icons of
// both lists and the glyphs of the playlist's toolbar and move buttons.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace melodeck {

enum class ManagerGlyph : int { kAdd, kRemove, kSave, kUp, kDown, kPageUp, kPageDown };

class ManagerPictures {
 public:
  ManagerPictures() = default;
  ~ManagerPictures();
  ManagerPictures(const ManagerPictures&) = delete;
  ManagerPictures& operator=(const ManagerPictures&) = delete;

  // Drawn again for dpi; the lists and bars take the new ones from their page.
  void Make(UINT dpi);
  HIMAGELIST KindIcons() const { return kind_icons_; }
  HIMAGELIST Glyphs() const { return glyphs_; }

 private:
  void Release();

  HIMAGELIST kind_icons_ = nullptr;
  HIMAGELIST glyphs_ = nullptr;
};

// An owner-drawn push button showing one glyph (the move buttons).
void DrawGlyphButton(const DRAWITEMSTRUCT& item, HIMAGELIST glyphs, ManagerGlyph glyph);

}  // namespace melodeck
