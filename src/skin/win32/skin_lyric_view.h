// The lyric view: the current song's title and artist, its lyric with what
// has been sung in the highlight colour, paging on by itself while the song
// plays; a click on a word seeks to the time code before it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "skin/commands.h"
#include "skin/win32/scroll_link.h"
#include "skin/win32/skin_object.h"
#include "songinfo/lyric_view_logic.h"

namespace melodeck::skin {

class SkinLyricView : public ScrollLinkedView {
 public:
  SkinLyricView(SkinSet& set, std::string name, SkinObject* parent);

  void Build(const ObjectBlock& block) override;
  // The full draw: frame, background, header and lyric.
  void PaintContent(HDC dc) const override;

  int row_height() const { return row_height_; }
  int header_height() const { return font_height(); }
  // Lyric rows below the header (may be 0 or less for a small view).
  int visible_rows() const { return LyricVisibleRows(common_.height, font_height(), row_height_); }
  int top_line() const { return view_.top; }
  Colour highlight_colour() const { return properties_.highlight_colour; }
  LineState line_state(int line) const;

  // RefreshLyricViews: with reset the top line goes back to 0 first.
  void Refresh(LyricDrawKind kind, bool reset);
  // LYRICPAGEDOWN, LYRICPAGEUP, LYRICDOWN, LYRICUP.
  void RunCommand(Command command);
  void SyncScrollSlider();
  void ScrollFromSlider(float percent) override;
  bool OnWheel(int notches) override;

 protected:
  LRESULT OnLeftButtonDown(const forms::Message& m) override;

 private:
  // The current song's lyric; valid until the song changes.
  std::string_view Lyric() const;
  int LineCount() const { return LyricLineCount(Lyric()); }
  // Where the player stands, as a fraction of the song (0 to 1).
  double PlayFraction() const;
  void ScrollTo(int top);
  void PaintLines(HDC dc, const LyricDrawPlan& plan) const;
  LyricDrawPlan Plan(LyricDrawKind kind) const;

  LyricProperties properties_;
  int row_height_ = 1;
  // Drawing keeps the line states; a full draw from a paint message too.
  mutable LyricViewState view_;
  mutable bool paged_while_painting_ = false;
  // The line being sung as it was drawn last (its sung part's length); an
  // update that would draw it the same leaves it.
  struct DrawnSplit {
    int line = 0;
    std::size_t sung_bytes = 0;
  };
  mutable std::optional<DrawnSplit> drawn_split_;
};

}  // namespace melodeck::skin
