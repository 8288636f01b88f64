// One page of the Music Manager: it makes its own controls on the panel the
// window gives it, lays them out, and handles their commands and
// notifications. The window hands each page what it shares through PageFrame.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>

#include "forms/controls.h"
#include "forms/dpi.h"
#include "library/music_manager_host.h"
#include "library/music_manager_logic.h"
#include "library/win32/manager_pictures.h"

namespace melodeck {

// What the window that holds the pages gives them.
class PageFrame {
 public:
  // The owner of the pages' dialogs, menus and message boxes.
  virtual HWND Window() const = 0;
  virtual UINT Dpi() const = 0;
  // The caption of a control, tab or menu item, as the language set it.
  virtual std::string Caption(const std::string& name) const = 0;
  virtual MusicManagerHost& Host() const = 0;
  virtual const ManagerPictures& Pictures() const = 0;
  virtual void RefreshStatus() = 0;
  virtual void ShowPage(ManagerPage page) = 0;
  virtual ManagerPage CurrentPage() const = 0;

  int Scale(int design) const { return forms::ScaleForDpi(design, Dpi()); }

 protected:
  ~PageFrame() = default;
};

class MusicManagerPage {
 public:
  MusicManagerPage(const MusicManagerPage&) = delete;
  MusicManagerPage& operator=(const MusicManagerPage&) = delete;
  virtual ~MusicManagerPage() = default;

  // The page's controls, made on panel.
  virtual void Create(HWND panel) = 0;
  virtual void Layout() = 0;
  // The page became the one shown.
  virtual void Shown() {}
  // False for a command or notification of another page's control.
  virtual bool Command(int id, int code) = 0;
  virtual bool Notify(const NMHDR& header, LRESULT& result) = 0;
  virtual bool DrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
  // The brush a static or edit control of the page is drawn on; null for the default.
  virtual HBRUSH ControlColor(HWND /*control*/, HDC /*dc*/) { return nullptr; }
  // Alt and a letter that no control took, while the page is shown.
  virtual bool AccessKey(char /*key*/) { return false; }
  // The status bar's panels while the page is shown.
  virtual std::string StatusText(int panel) const = 0;
  // A caption the language set, for a control or list column of this page
  // (the list columns as "PlayList:5"); false when it names none of them.
  virtual bool SetCaption(const std::string& name, const std::string& caption) = 0;
  // After the window's font changed.
  virtual void FontsChanged() {}
  // After the window moved to a screen of another DPI (the frame answers the new one).
  virtual void DpiChanged(UINT /*old_dpi*/) {}
  virtual void ReadSettings() {}
  virtual void WriteSettings() {}

  HWND ControlHandle(const std::string& name) const;

 protected:
  explicit MusicManagerPage(PageFrame& frame) : frame_(frame) {}

  PageFrame& frame_;
  // The controls tests and the language files reach by name.
  std::map<std::string, HWND> controls_;
};

// "PlayList:3": a list column's name for the language files.
std::string ColumnKey(const char* list, int column);
// Column widths are kept at 96 DPI, so a move to another screen keeps the look.
void ApplyColumnLayout(forms::ReportList& list, const ColumnLayout& layout, UINT dpi);
ColumnLayout CurrentColumnLayout(const forms::ReportList& list, UINT dpi);
// The process's current folder: where the page's dialogs start before a setting says otherwise.
std::string CurrentFolder();

}  // namespace melodeck
