// The setup window: one borderless picture with three hot zones along its
// bottom edge and the target folder written on it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "forms/handles.h"
#include "forms/window.h"
#include "setup/setup_logic.h"

namespace melodeck::setup {

// Installs Data from setup_folder into target and registers it. With owner,
// asks and tells through message boxes and starts the player as the desktop's
// user; silent, asks nothing (a question's answer is a failure) and starts
// nothing. Returns one of the kExit codes.
int InstallInto(const std::string& setup_folder, const std::string& target, HWND owner, bool silent);

class SetupWindow final : public forms::Window {
 public:
  // setup_folder: where setup.exe, its pictures and Data lie, ending with "\".
  explicit SetupWindow(std::string setup_folder);
  ~SetupWindow() override;

  // False when the window class or the window cannot be made.
  bool Create();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  enum class Repaint { kFull, kBand };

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

  std::string setup_folder_;
  std::string target_;
  HoverTracker hover_;
  forms::UniqueGdiObject normal_;
  forms::UniqueGdiObject lit_;
  forms::UniqueGdiObject font_;
};

}  // namespace melodeck::setup
