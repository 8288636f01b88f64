/*
 * Draws the song header and the lyric, and moves through the lyric by wheel, command, scroll
 * slider and playing position. Refresh is the entry while a song plays: an update draws just its
 * planned lines straight into the window, while a page change or another kind of refresh repaints
 * the whole view through PaintContent. Both ways use Plan and PaintLines, which share the top
 * line, the line states and the last drawn split; these are mutable because painting is const.
 * Apart from moves made by the slider itself, a new top line is passed on to the slider.
 */
#include "skin/win32/skin_lyric_view.h"

#include <windowsx.h>

#include <algorithm>

#include "skin/win32/skin_display.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_set.h"

namespace melodeck::skin {
namespace {

// Text keeps clear of the frame.
constexpr int kTextMargin = 3;
// DT_NOPREFIX keeps an ampersand in a lyric as a plain character instead of underlining the next
// letter.
constexpr UINT kTextFormat = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX | DT_NOCLIP;

int TextWidth(HDC dc, std::string_view text) {
  if (text.empty()) return 0;
  RECT box{0, 0, 0, 0};
  // DT_CALCRECT only measures. The other flags match those used for drawing, tabs included, so the
  // unsung part starts where the sung part really ends.
  DrawTextA(dc, text.data(), static_cast<int>(text.size()), &box, kTextFormat | DT_CALCRECT);
  return box.right - box.left;
}

}  // namespace

SkinLyricView::SkinLyricView(SkinSet& set, std::string name, SkinObject* parent)
    : ScrollLinkedView(set, ObjectKind::Lyric, std::move(name), parent, Command::ScrollLyric) {}

void SkinLyricView::Build(const ObjectBlock& block) {
  CreateObjectWindow();
  RunCommonScan(block, this, common_, *this);
  ScanLyric(block, properties_);
  // Comes after both scans, since it combines the row height read for the lyric with the object's
  // font height.
  row_height_ = LyricRowHeight(properties_.row_height, font_height());
  if (visible_) ShowObject();
}

LineState SkinLyricView::line_state(int line) const {
  // The states may cover fewer lines than asked for, for instance before anything was planned;
  // such a line counts as not drawn.
  if (line < 0 || line >= static_cast<int>(view_.states.size())) return LineState::NotDrawn;
  return view_.states[static_cast<std::size_t>(line)];
}

std::string_view SkinLyricView::Lyric() const {
  const tagMusicInformation* song = host().CurrentSong();
  return song ? std::string_view(song->LyricText) : std::string_view();
}

double SkinLyricView::PlayFraction() const {
  const double length = host().EngineFloat(pvLength);
  // Position 30 in a song of length 120 gives 0.25; an unknown length of 0 gives 0 instead of a
  // division by zero.
  return length > 0 ? host().EngineFloat(pvPosition) / length : 0.0;
}

LyricDrawPlan SkinLyricView::Plan(LyricDrawKind kind) const {
  const std::string_view lyric = Lyric();
  const int rows = visible_rows();
  const double fraction = PlayFraction();
  const bool playing = host().IsPlaying();
  LyricDrawPlan plan = PlanLyricDraw(view_, lyric, rows, fraction, playing, kind);
  // Paging on by itself moves the top forward each time, so this ends.
  while (plan.page_down) {
    // After a page every row shows another line, so the new plan covers the whole lyric area
    // whatever kind was asked for. The flag tells Refresh that an update of single lines is no
    // longer enough.
    view_.top = LyricPageDownTop(view_.top, LyricLineCount(lyric), rows);
    paged_while_painting_ = true;
    plan = PlanLyricDraw(view_, lyric, rows, fraction, playing, LyricDrawKind::LyricArea);
  }
  return plan;
}

void SkinLyricView::PaintLines(HDC dc, const LyricDrawPlan& plan) const {
  const int fs = font_height();
  const int w = common_.width;
  SetBkMode(dc, TRANSPARENT);
  for (const LyricLineDraw& line : plan.lines) {
    // The header takes three font heights. With a font height of 16 and rows of 20, row 2 starts
    // at 48 + 40 = 88.
    const int y = 3 * fs + line.row * row_height_;
    RECT sung{kTextMargin, y, w, y + row_height_};
    // Kept for Refresh, which skips this line as long as the sung part has the same length.
    if (line.state == LineState::Split) drawn_split_ = DrawnSplit{line.line, line.sung.size()};
    int sung_width = 0;
    if (!line.sung.empty()) {
      SetTextColor(dc, properties_.highlight_colour);
      // Without DT_NOCLIP the text is cut at its row's box and cannot run into the next row.
      DrawTextA(dc, line.sung.data(), static_cast<int>(line.sung.size()), &sung, kTextFormat & ~DT_NOCLIP);
      sung_width = TextWidth(dc, line.sung);
    }
    if (!line.unsung.empty()) {
      RECT rest{kTextMargin + sung_width, y, w, y + row_height_};
      SetTextColor(dc, common_.font_colour);
      DrawTextA(dc, line.unsung.data(), static_cast<int>(line.unsung.size()), &rest, kTextFormat & ~DT_NOCLIP);
    }
  }
}

void SkinLyricView::PaintContent(HDC dc) const {
  const int w = common_.width;
  const int h = common_.height;
  const int fs = font_height();
  // The background is about to cover the old text, so the record of the split line no longer
  // holds.
  drawn_split_.reset();
  {
    forms::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, common_.pen_colour));
    forms::UniqueGdiObject brush(CreateSolidBrush(common_.brush_colour));
    forms::SelectedObject p(dc, pen.Get());
    forms::SelectedObject b(dc, brush.Get());
    Rectangle(dc, 0, 0, w, h);
  }
  HGDIOBJ font = object_font() ? object_font() : GetStockObject(DEFAULT_GUI_FONT);
  forms::SelectedObject f(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const tagMusicInformation* song = host().CurrentSong();
  if (song) {
    const std::string header = LyricHeaderText(song->Title, song->Artist);
    SetTextColor(dc, common_.font_colour);
    // Its two lines are spaced as the lyric rows are, within the header's three font heights.
    const int pitch = std::max(fs, std::min(row_height_, 3 * fs / 2));
    // With a font height of 16 and rows of 30 the pitch is 24, so the two lines just fill the 48
    // pixels above the lyric.
    std::string_view rest = header;
    for (int line = 0; line < 2 && !rest.empty(); ++line) {
      const std::size_t end = rest.find("\r\n");
      // Without a line break end is npos and substr takes all that is left.
      const std::string_view text = rest.substr(0, end);
      RECT box{kTextMargin, line * pitch, w, line * pitch + pitch};
      DrawTextA(dc, text.data(), static_cast<int>(text.size()), &box,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX | DT_END_ELLIPSIS);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
    }
  }
  PaintLines(dc, Plan(LyricDrawKind::Full));
}

void SkinLyricView::Refresh(LyricDrawKind kind, bool reset) {
  // Done before the check below, so a hidden view also starts at the top when it is shown again.
  if (reset) view_.top = 0;
  if (!window() || !IsShown()) return;
  paged_while_painting_ = false;
  if (kind == LyricDrawKind::Update) {
    LyricDrawPlan plan = Plan(LyricDrawKind::Update);
    // The line being sung comes in every update; drawn again as it stands it
    // would change nothing, so it is left until its sung part grows.
    std::erase_if(plan.lines, [&](const LyricLineDraw& line) {
      return line.state == LineState::Split && drawn_split_ &&
             drawn_split_->line == line.line && drawn_split_->sung_bytes == line.sung.size();
    });
    if (paged_while_painting_) {
      PaintObject(true);  // the page changed: the lyric area is drawn anew
    } else if (!plan.lines.empty()) {
      forms::WindowDc dc(window());
      if (!dc.Get()) return;
      HGDIOBJ font = object_font() ? object_font() : GetStockObject(DEFAULT_GUI_FONT);
      forms::SelectedObject f(dc.Get(), font);
      // The old background is not cleared here, so the text must land exactly where the full draw
      // put it; sharing PaintLines ensures that.
      PaintLines(dc.Get(), plan);
    }
  } else {
    PaintObject(true);
  }
  // Tested after painting, because the full draw can page on as well.
  if (reset || paged_while_painting_) SyncScrollSlider();
}

void SkinLyricView::SyncScrollSlider() {
  ShowInScrollSlider(LyricSliderValue(view_.top, LineCount(), visible_rows()));
}

void SkinLyricView::ScrollTo(int top) {
  // Nothing is clamped here; callers pass a top line already worked out from the line and row
  // counts.
  view_.top = top;
  if (window() && IsShown()) PaintObject(true);
  SyncScrollSlider();
}

bool SkinLyricView::OnWheel(int notches) {
  const int top = FirstRowAfterWheel(view_.top, notches, LineCount(), visible_rows());
  if (top != view_.top) ScrollTo(top);
  // Also true when the top line did not move, so the wheel counts as handled at either end of the
  // lyric.
  return true;
}

void SkinLyricView::RunCommand(Command command) {
  const int lines = LineCount();
  const int rows = visible_rows();
  switch (command) {
    case Command::LyricPageDown:
      ScrollTo(LyricPageDownTop(view_.top, lines, rows));
      break;
    case Command::LyricPageUp:
      ScrollTo(LyricPageUpTop(view_.top, rows));
      break;
    case Command::LyricDown:
      ScrollTo(LyricLineDownTop(view_.top, lines, rows));
      break;
    case Command::LyricUp:
      ScrollTo(LyricLineUpTop(view_.top));
      break;
    default:
      break;
  }
}

void SkinLyricView::ScrollFromSlider(float percent) {
  const int top = LyricTopFromSlider(LineCount(), visible_rows(), percent);
  if (top == view_.top) return;
  // The slider is not set from here, as the new place came from it.
  view_.top = top;
  if (window() && IsShown()) PaintObject(true);
}

LRESULT SkinLyricView::OnLeftButtonDown(const forms::Message& m) {
  const std::string_view lyric = Lyric();
  const auto line = LyricLineAtY(GET_Y_LPARAM(m.lparam), view_.top, font_height(), row_height_, LyricLineCount(lyric));
  if (!line) return 0;
  forms::WindowDc dc(window());
  if (!dc.Get()) return 0;
  HGDIOBJ font = object_font() ? object_font() : GetStockObject(DEFAULT_GUI_FONT);
  // The measuring below uses the font selected in this device context, so it must be the one the
  // lyric was drawn with.
  forms::SelectedObject f(dc.Get(), font);
  // Text starts at the margin, so a click at x 43 is looked up 40 pixels into the line.
  const auto code =
      LyricCodeAtX(lyric, *line, GET_X_LPARAM(m.lparam) - kTextMargin, [&](std::string_view text) { return TextWidth(dc.Get(), text); });
  if (!code) return 0;
  // The lyric views follow the seek with an update.
  SeekFromSkin(set(), static_cast<float>(LyricSeekSeconds(*code, host().EngineFloat(pvLength))));
  return 0;
}

}  // namespace melodeck::skin
