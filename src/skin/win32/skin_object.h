// The base of every skin object: one window of class OBJECT per object, made
// and bound through the forms layer like every window of the program, and
// painted from the object's pictures by the portable geometry. Each kind
// (panel, window, button, ...) has a header of its own and answers the
// messages it cares about through the named handlers.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/handles.h"
#include "forms/window.h"
#include "skin/geometry.h"
#include "skin/script_reader.h"
#include "skin/skin_types.h"

namespace melodeck::skin {

class SkinSet;
class SkinHost;

inline constexpr const char* kObjectClassName = "OBJECT";
inline constexpr std::size_t kMaxObjects = 512;
inline constexpr int kPictureSlots = 8;

// A loaded picture: a DIB section with its size.
struct Picture {
  forms::UniqueGdiObject bitmap;
  Size size;
  explicit operator bool() const { return static_cast<bool>(bitmap); }
};

// The device contexts every repaint of a set reuses: an off-screen canvas
// (grown to the largest object painted) and a context for source pictures.
// Made on first use; nothing is allocated per repaint after that.
class PaintSurfaces {
 public:
  PaintSurfaces() = default;
  ~PaintSurfaces();
  PaintSurfaces(const PaintSurfaces&) = delete;
  PaintSurfaces& operator=(const PaintSurfaces&) = delete;
  // A canvas of at least w x h; null when none could be made.
  HDC Canvas(int w, int h);
  // A memory context for selecting source pictures into (one at a time).
  HDC Source();

 private:
  forms::UniqueMemoryDc canvas_dc_;
  forms::UniqueGdiObject canvas_bitmap_;
  HGDIOBJ canvas_original_ = nullptr;
  Size canvas_size_;
  forms::UniqueMemoryDc source_dc_;
};

// Loads a bitmap file as a DIB section and tints it; empty on failure.
Picture LoadPicture(const std::string& path, const TintPercent& tint);

// The cursor, in screen coordinates, as it was when the message being
// handled was sent (a knob that moves under it keeps the client point from
// meaning anything).
Point MessageCursor();

class SkinObject : public forms::Window, public ScriptNode, protected CommonScanHost {
 public:
  SkinObject(SkinSet& set, ObjectKind kind, std::string name, SkinObject* parent);
  ~SkinObject() override;
  SkinObject(const SkinObject&) = delete;
  SkinObject& operator=(const SkinObject&) = delete;

  ObjectKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  // The skin the object was built from (its saved values are named after it).
  const std::string& skin_name() const { return skin_name_; }
  SkinObject* parent() const { return parent_; }
  void DetachFromParent() { parent_ = nullptr; }
  HWND window() const { return Handle(); }
  const CommonProperties& common() const { return common_; }
  const std::string& function() const { return common_.function; }
  Rect rect() const { return {common_.left, common_.top, common_.width, common_.height}; }
  void SetRect(const Rect& r);
  bool visible() const { return visible_; }
  int state_slot() const { return common_.state_slot; }
  void SetStateSlot(int slot);
  uint32_t value() const { return value_; }
  int command_state() const { return command_state_; }
  void SetCommand(uint32_t value, int state) {
    value_ = value;
    command_state_ = state;
  }
  bool popup_open() const { return popup_open_; }
  void SetPopupOpen(bool open) { popup_open_ = open; }
  const Picture& picture(int slot) const { return pictures_[slot]; }

  // The build steps the script reader's factory runs for the kind.
  virtual void Build(const ObjectBlock& block);

  // A child of the parent's window, or a top-level pop-up without a parent.
  void CreateObjectWindow();
  // Paints the whole object into dc (object coordinates); no window needed.
  virtual void PaintContent(HDC dc) const;
  // With now: at once into the window's DC; otherwise a repaint is queued.
  void PaintObject(bool now);
  virtual void ShowObject();
  virtual void HideObject();
  virtual void MinimizeObject();
  SkinObject* RootObject();
  bool IsShown() const;
  void PurgeMouseMessages() const;
  SkinObject* ResolveTarget(TargetPath& path, SkinObject*& resolved);
  SkinObject* Target();
  void CutParentBackground();
  // The part of the parent's picture that lies under the object; empty when
  // the parent shows no picture there.
  Picture ParentBackgroundPicture() const;

  // Wheel notches over the object (positive: turned away from the user);
  // false when the object does nothing with them, so its parent may.
  virtual bool OnWheel(int /*notches*/) { return false; }
  // The same with the pointer's screen point, for objects that hand the
  // wheel on to a child by where the pointer is.
  virtual bool OnWheelAt(int notches, POINT /*screen*/) { return OnWheel(notches); }

  // Hands each message to its named handler; a panel passes its mouse
  // messages on to its window through here.
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 protected:
  SkinSet& set() const { return set_; }
  SkinHost& host() const;
  // The object's font (null when the script made none) and its cell height.
  HGDIOBJ object_font() const { return font_.Get(); }
  int font_height() const { return font_height_; }
  void CreateObjectWindow(DWORD style);
  // A picture the kind makes itself (a slider's work picture).
  void SetPicture(int slot, Picture picture) {
    if (slot >= 0 && slot < kPictureSlots) pictures_[slot] = std::move(picture);
  }
  HGDIOBJ font() const { return font_.Get(); }

  // The handlers. Each returns the message's result; one that leaves the
  // message to the system returns DefaultHandler(m).
  virtual LRESULT OnSize(const forms::Message& m);
  virtual LRESULT OnMouseMove(const forms::Message& m);
  virtual LRESULT OnLeftButtonDown(const forms::Message& m);
  virtual LRESULT OnLeftButtonDoubleClick(const forms::Message& m);
  virtual LRESULT OnLeftButtonUp(const forms::Message& m);
  virtual LRESULT OnRightButtonDown(const forms::Message& m);
  virtual LRESULT OnRightButtonUp(const forms::Message& m);
  // The wheel goes to the focused window; it is handed to the object under
  // the pointer, then to its parents until one takes it.
  LRESULT RouteWheel(const forms::Message& m);
  // Messages only some kinds answer (moves, timers, system commands, ...).
  virtual LRESULT OnKindMessage(const forms::Message& m);
  // INFO displays keep the skin's font whatever the interface font is.
  virtual bool KeepsSkinFont() const { return false; }

  // CommonScanHost
  void LoadBitmapFile(int slot, const std::string& path) override;
  void LoadCursorFile(const std::string& path) override;
  void LoadIconFile(const std::string& path) override;
  Size BitmapSize(int slot) const override;
  void CreateObjectFont(const CommonProperties& properties) override;

  CommonProperties common_;
  bool visible_ = true;

 private:
  LRESULT OnPaint();
  LRESULT OnShowWindow(const forms::Message& m);
  LRESULT OnSetCursor(const forms::Message& m);
  void ShowHelp();
  // The top-level window that shows the object's icon.
  HWND IconWindow() const;
  void PaintPicture(HDC dc, const Picture& picture, const std::vector<Blit>& blits) const;

  SkinSet& set_;
  ObjectKind kind_;
  std::string name_;
  std::string skin_name_;
  SkinObject* parent_;
  HWND parent_window_ = nullptr;
  std::array<Picture, kPictureSlots> pictures_;
  forms::UniqueGdiObject font_;
  int font_height_ = 0;
  forms::UniqueGdiObject region_;
  forms::UniqueCursor cursor_;
  forms::UniqueIcon icon_;
  SkinObject* target_ = nullptr;
  uint32_t value_ = 0;
  int command_state_ = 0;
  bool popup_open_ = false;
  friend class SkinWindow;
};

}  // namespace melodeck::skin
