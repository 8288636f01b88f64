/*
 * Draws the visible rows of the host's playlist and turns mouse, wheel, slider and command input
 * into scrolling and selection. Everything turns on first_shown_: painting starts at that row, hit
 * testing counts from it, and scrolling changes it before the view is drawn again. The rows and
 * their selected state stay with the host, while the state of the mouse selection belongs to the
 * set. A left press captures the mouse and sets selecting_; moves then extend the selection and
 * start or stop a timer that scrolls past the edges, until a release or the loss of capture ends
 * the drag.
 */
#include "skin/win32/skin_playlist_view.h"

#include <windowsx.h>

#include "skin/geometry.h"
#include "skin/slider_logic.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_set.h"

namespace melodeck::skin {
namespace {

constexpr UINT_PTR kDragScrollTimer = 1;
constexpr UINT kDragScrollMilliseconds = 60;

}  // namespace

// The playlist model as the selection logic sees it, through the host; what
// one mouse action selects is told to the views once.
class SkinPlaylistView::HostRows final : public PlaylistRows {
 public:
  // The hold lasts exactly as long as this object, so the scope it is declared in decides when the
  // host may tell the views. Code that must run after that has to close the scope first.
  explicit HostRows(SkinHost& host) : host_(host) { host_.HoldPlaylistChanges(true); }
  ~HostRows() { host_.HoldPlaylistChanges(false); }
  HostRows(const HostRows&) = delete;
  HostRows& operator=(const HostRows&) = delete;
  int EntryCount() const override { return host_.PlaylistRowCount(); }
  bool IsSelected(int index) const override { return host_.PlaylistRowSelected(index); }
  void Select(int index) override { host_.SelectPlaylistRow(index, true); }
  void Deselect(int index) override { host_.SelectPlaylistRow(index, false); }
  void DeselectAll() override { host_.ClearPlaylistSelection(); }

 private:
  SkinHost& host_;
};

SkinPlaylistView::SkinPlaylistView(SkinSet& set, std::string name, SkinObject* parent)
    : ScrollLinkedView(set, ObjectKind::Playlist, std::move(name), parent, Command::ScrollPlaylist) {
  // The host reaches PlaylistChanged through this registration, so the destructor has to take it
  // back before the view is gone.
  host().FollowPlaylist(*this);
}

SkinPlaylistView::~SkinPlaylistView() { host().StopFollowingPlaylist(*this); }

void SkinPlaylistView::Build(const ObjectBlock& block) {
  CreateObjectWindow();
  RunCommonScan(block, this, common_, *this);
  ScanPlaylist(block, properties_);
  // Needs both scans done, since the height is worked out from the script's row height and the
  // font size. Paging, hit testing and painting all count with the result.
  row_height_ = PlaylistRowHeight(properties_.row_height, common_.font_size);
  if (visible_) ShowObject();
}

int SkinPlaylistView::EntryCount() const { return host().PlaylistRowCount(); }

void SkinPlaylistView::PaintContent(HDC dc) const {
  const int w = common_.width;
  const int h = common_.height;
  {
    forms::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, common_.pen_colour));
    forms::UniqueGdiObject brush(CreateSolidBrush(common_.brush_colour));
    forms::SelectedObject p(dc, pen.Get());
    forms::SelectedObject b(dc, brush.Get());
    Rectangle(dc, 0, 0, w, h);
  }
  const int count = EntryCount();
  if (count <= 0) return;
  HGDIOBJ font = object_font() ? object_font() : GetStockObject(DEFAULT_GUI_FONT);
  forms::SelectedObject f(dc, font);
  SetBkMode(dc, OPAQUE);
  const Colour selected = selected_background();
  const int playing = host().CurrentPlaylistRow();
  // The playlist may have shrunk since first_shown_ was set. Painting is const, so it limits a
  // local copy and leaves storing the limited value to Refresh.
  int row = LimitFirstShownRow(first_shown_, count);
  // Only whole rows are drawn. With a height of 100 and rows of 16, the tops run from 0 to 80,
  // which makes six rows; a seventh would end at 112 and is left out.
  for (int y = 0; y + row_height_ <= h && row < count; y += row_height_, ++row) {
    const std::string text = PlaylistRowText(row, host().PlaylistEntryCaption(row));
    SetBkColor(dc, host().PlaylistRowSelected(row) ? selected : common_.brush_colour);
    SetTextColor(dc, row == playing ? properties_.active_colour : common_.font_colour);
    // The whole row takes the background, so a selection reads as a bar.
    const RECT box{1, y, w - 1, y + row_height_};
    // With a length of 0 no text is drawn, and ETO_OPAQUE just fills the box with the background
    // colour. The box keeps one pixel free at either side, so the frame's vertical lines survive:
    // at a width of 200 it covers columns 1 to 198.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &box, "", 0, nullptr);
    // The length stands right-aligned; a title too long for what is left
    // ends in an ellipsis before it, never mid-letter.
    const std::string length = PlaylistLengthText(host().PlaylistEntrySeconds(row));
    SIZE length_extent{};
    GetTextExtentPoint32A(dc, length.data(), static_cast<int>(length.size()), &length_extent);
    const PlaylistRowColumns columns = PlaylistRowLayout(w, length_extent.cx);
    RECT length_box{columns.length_left, y, columns.length_right, y + row_height_};
    DrawTextA(dc, length.data(), static_cast<int>(length.size()), &length_box,
              DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    RECT text_box{columns.title_left, y, columns.title_right, y + row_height_};
    // In a narrow view the length can take up all the room; the title is then left out.
    if (text_box.right > text_box.left) {
      DrawTextA(dc, text.data(), static_cast<int>(text.size()), &text_box,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
  }
}

void SkinPlaylistView::Refresh() {
  // Limited before anything else, because both the painting and the slider value start from the
  // stored row. The slider is brought up to date even while the view is hidden.
  first_shown_ = LimitFirstShownRow(first_shown_, EntryCount());
  if (IsShown()) PaintObject(true);
  SyncScrollSlider();
}

void SkinPlaylistView::SyncScrollSlider() {
  ShowInScrollSlider(PlaylistSliderValue(first_shown_, EntryCount(), rows_per_page()));
}

void SkinPlaylistView::ScrollTo(int first_shown) {
  if (first_shown == first_shown_) return;
  first_shown_ = first_shown;
  if (IsShown()) PaintObject(true);
  SyncScrollSlider();
}

void SkinPlaylistView::ScrollFromSlider(float percent) {
  const int top = ScrollTopFromValue(EntryCount(), rows_per_page(), percent);
  // Unlike ScrollTo, this does not write back to the slider, which is where the value came from. A
  // value rounded to a whole row could shift it while the user is dragging.
  if (top == first_shown_) return;
  first_shown_ = top;
  if (IsShown()) PaintObject(true);
}

bool SkinPlaylistView::OnWheel(int notches) {
  ScrollTo(FirstRowAfterWheel(first_shown_, notches, EntryCount(), rows_per_page()));
  return true;
}

void SkinPlaylistView::MoveSelection(int step) {
  const int moved = host().MovePlaylistSelection(step);
  if (moved == 0) return;
  const int count = EntryCount();
  const int rows = rows_per_page();
  // A single step follows the edge of the selection that leads the move. If rows 3, 5 and 8 are
  // selected after the move, a step down passes on 8 and a step up passes on 3. A page move in a
  // view that fits one row also arrives as 1 or -1 and takes this branch.
  if (step == 1 || step == -1) {
    int first_selected = -1;
    int last_selected = -1;
    for (int i = 0; i < count; ++i) {
      if (!host().PlaylistRowSelected(i)) continue;
      if (first_selected < 0) first_selected = i;
      last_selected = i;
    }
    if (step == 1) {
      first_shown_ = FirstRowAfterMoveDown(first_shown_, count, rows, last_selected);
    } else {
      first_shown_ = FirstRowAfterMoveUp(first_shown_, rows, first_selected);
    }
  } else {
    // Scrolls by the distance the host reports, not by the step that was asked for.
    first_shown_ = FirstRowAfterPageMove(first_shown_, moved);
  }
  Refresh();
}

void SkinPlaylistView::RunCommand(Command command) {
  const int count = EntryCount();
  const int rows = rows_per_page();
  switch (command) {
    case Command::PlaylistPageDown:
      ScrollTo(PageDownFirstRow(first_shown_, count, rows));
      break;
    case Command::PlaylistPageUp:
      ScrollTo(PageUpFirstRow(first_shown_, rows));
      break;
    case Command::PlaylistDown:
      ScrollTo(RowDownFirstRow(first_shown_, count, rows));
      break;
    case Command::PlaylistUp:
      ScrollTo(RowUpFirstRow(first_shown_));
      break;
    case Command::PlaylistMoveDown:
      MoveSelection(1);
      break;
    case Command::PlaylistMoveUp:
      MoveSelection(-1);
      break;
    case Command::PlaylistMovePageDown:
      MoveSelection(rows);
      break;
    case Command::PlaylistMovePageUp:
      MoveSelection(-rows);
      break;
    default:
      break;
  }
}

LRESULT SkinPlaylistView::OnLeftButtonDown(const forms::Message& m) {
  // Capture keeps the moves and the release coming here when the cursor leaves the window, which
  // scrolling past the edges depends on.
  SetCapture(window());
  selecting_ = true;
  const int row = RowAtY(GET_Y_LPARAM(m.lparam), row_height_, first_shown_);
  HostRows rows(host());
  set().PlaylistMouseSelection().Press(rows, row, (m.wparam & MK_SHIFT) != 0, (m.wparam & MK_CONTROL) != 0);
  return 0;
}

LRESULT SkinPlaylistView::OnMouseMove(const forms::Message& m) {
  if (!selecting_) return 0;
  const int y = GET_Y_LPARAM(m.lparam);
  // Past an edge the view scrolls a row per timer step while the button is held.
  const bool outside = DragScrollAt(y, row_height_, rows_per_page()) != DragScroll::None;
  // The timer is started once per stay outside. Calling SetTimer again with the same id restarts
  // its countdown, so a steadily moving mouse would keep putting the scroll step off. If SetTimer
  // fails, the flag stays false and the next move tries again.
  if (outside && !scroll_timer_) {
    scroll_timer_ = SetTimer(window(), kDragScrollTimer, kDragScrollMilliseconds, nullptr) != 0;
  } else if (!outside && scroll_timer_) {
    KillTimer(window(), kDragScrollTimer);
    scroll_timer_ = false;
  }
  HostRows rows(host());
  set().PlaylistMouseSelection().DragTo(rows, RowAtY(y, row_height_, first_shown_), (m.wparam & MK_CONTROL) != 0);
  return 0;
}

void SkinPlaylistView::DragScrollStepNow() {
  // A timer message carries neither position nor keys, and a mouse held still sends no moves, so
  // the cursor and the Ctrl key are asked for directly.
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(window(), &cursor);
  const DragScroll direction = DragScrollAt(cursor.y, row_height_, rows_per_page());
  const int next = DragScrollStep(direction, first_shown_, EntryCount(), rows_per_page());
  if (next == first_shown_) {
    // At an end, or back inside: nothing more to scroll.
    KillTimer(window(), kDragScrollTimer);
    scroll_timer_ = false;
    return;
  }
  // Set before the hit test below, so that the drag extends to the row now under the cursor and
  // not to the one that was there before the scroll.
  first_shown_ = next;
  {
    HostRows rows(host());
    set().PlaylistMouseSelection().DragTo(rows, RowAtY(cursor.y, row_height_, first_shown_),
                                          GetKeyState(VK_CONTROL) < 0);
  }
  // Scrolled: drawn again even when the selection stayed.
  Refresh();
}

void SkinPlaylistView::EndDrag() {
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED before it
  // returns, and that handler would call EndDrag again if selecting_ were still set.
  selecting_ = false;
  if (scroll_timer_) {
    KillTimer(window(), kDragScrollTimer);
    scroll_timer_ = false;
  }
  if (GetCapture() == window()) ReleaseCapture();
}

LRESULT SkinPlaylistView::OnLeftButtonUp(const forms::Message&) {
  EndDrag();
  return 0;
}

LRESULT SkinPlaylistView::OnLeftButtonDoubleClick(const forms::Message& m) {
  const int row = RowAtY(GET_Y_LPARAM(m.lparam), row_height_, first_shown_);
  // A double click in the empty space below the last row gives no valid row and plays nothing.
  if (row >= 0 && row < EntryCount()) host().PlayPlaylistRow(row);
  return 0;
}

LRESULT SkinPlaylistView::OnRightButtonDown(const forms::Message& m) {
  const int row = RowAtY(GET_Y_LPARAM(m.lparam), row_height_, first_shown_);
  {
    // The braces end the hold before the popup opens, so the views can show the new selection
    // while the menu is up.
    HostRows rows(host());
    set().PlaylistMouseSelection().PressRight(rows, row);
  }
  SkinObject* owner = parent() ? parent() : this;
  host().OpenPopup(PopupMenuPoint(set().services().CursorPosition()), "ITEM", owner);
  return 0;
}

LRESULT SkinPlaylistView::OnKindMessage(const forms::Message& m) {
  switch (m.id) {
    case WM_TIMER:
      if (m.wparam != kDragScrollTimer) break;
      // A tick that was already queued when the drag ended can still arrive; it must not scroll,
      // so it only stops the timer.
      if (selecting_) {
        DragScrollStepNow();
      } else {
        KillTimer(window(), kDragScrollTimer);
        scroll_timer_ = false;
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken away mid-drag ends the drag as a release does.
      if (reinterpret_cast<HWND>(m.lparam) != window() && selecting_) EndDrag();
      return 0;
    default:
      break;
  }
  return DefaultHandler(m);
}

}  // namespace melodeck::skin
