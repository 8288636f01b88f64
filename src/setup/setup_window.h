// The setup window: one borderless picture with three hot zones along its
// bottom edge and the target folder written on it.
#pragma once

#include <windows.h>

#include <string>

#include "forms/handles.h"
#include "setup/setup_logic.h"

namespace melodeck::setup {

class SetupWindow {
 public:
  // setup_folder: where setup.exe, its pictures and Data lie, ending with "\".
  explicit SetupWindow(std::string setup_folder);
  ~SetupWindow();
  SetupWindow(const SetupWindow&) = delete;
  SetupWindow& operator=(const SetupWindow&) = delete;

  // False when the window class or the window cannot be made.
  bool Create();
  HWND Handle() const { return window_; }

 private:
  enum class Repaint { kFull, kBand };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);

  void OnPaint();
  void OnMouseMove(LPARAM lparam);
  void OnLeftButtonDown(LPARAM lparam);
  void OnKeyDown(WPARAM key);

  void Paint(HDC dc, Repaint mode);
  void PaintPictures(HDC dc, Repaint mode);
  void PaintPlainFace(HDC dc, Repaint mode);
  void PaintTarget(HDC dc);
  bool HasPictures() const { return normal_ && lit_; }

  void ChooseFolder();
  void Install();
  // Undoes a failed install: the entry, and the target folder when the copy made it.
  void RollBack(bool target_existed);

  std::string setup_folder_;
  std::string target_;
  HoverTracker hover_;
  forms::UniqueGdiObject normal_;
  forms::UniqueGdiObject lit_;
  forms::UniqueGdiObject font_;
  HWND window_ = nullptr;
};

}  // namespace melodeck::setup
