// The playlist view: numbered rows of the playlist, the current song in its
// own colour, selection with the mouse (Shift, Ctrl, drags that scroll past
// the edges), a double click plays a row, a right click opens the item menu.
#pragma once

#include "skin/commands.h"
#include "skin/playlist_view_logic.h"
#include "skin/win32/scroll_link.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_object.h"

namespace melodeck::skin {

class SkinPlaylistView : public ScrollLinkedView, private PlaylistFollower {
 public:
  SkinPlaylistView(SkinSet& set, std::string name, SkinObject* parent);
  ~SkinPlaylistView() override;

  void Build(const ObjectBlock& block) override;
  void PaintContent(HDC dc) const override;

  int row_height() const { return row_height_; }
  int rows_per_page() const { return RowsPerPage(common_.height, row_height_); }
  int first_shown() const { return first_shown_; }
  Colour selected_background() const { return SelectedBackground(properties_.selected_colour, common_.brush_colour); }
  bool dragging() const { return selecting_; }

  // The rows are read again and drawn, the slider follows.
  void Refresh();
  // PLAYLISTPAGEDOWN ... PLAYLISTMOVEPAGEUP.
  void RunCommand(Command command);
  // The linked scroll slider shows the first shown row.
  void SyncScrollSlider();
  void ScrollFromSlider(float percent) override;
  bool OnWheel(int notches) override;

 protected:
  LRESULT OnMouseMove(const forms::Message& m) override;
  LRESULT OnLeftButtonDown(const forms::Message& m) override;
  LRESULT OnLeftButtonUp(const forms::Message& m) override;
  LRESULT OnLeftButtonDoubleClick(const forms::Message& m) override;
  LRESULT OnRightButtonDown(const forms::Message& m) override;
  LRESULT OnKindMessage(const forms::Message& m) override;

 private:
  class HostRows;
  void PlaylistChanged() override { Refresh(); }
  int EntryCount() const;
  void ScrollTo(int first_shown);
  void MoveSelection(int step);
  void EndDrag();
  void DragScrollStepNow();

  PlaylistProperties properties_;
  int row_height_ = 1;
  int first_shown_ = 0;
  bool selecting_ = false;
  bool scroll_timer_ = false;
};

}  // namespace melodeck::skin
