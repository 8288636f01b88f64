// A display: the play time in digit pictures (dragged to seek), song texts,
// help texts and slider read-outs, the volume, pan and speed line, or a wave
// display that hosts a spectrum plug-in and feeds it the sound.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "skin/display_logic.h"
#include "skin/script_reader.h"
#include "skin/win32/skin_object.h"
#include "skin/win32/spectrum_host.h"

namespace melodeck::skin {

class SkinDisplay : public SkinObject {
 public:
  // The scrolling text's own timer, and its pace.
  static constexpr UINT_PTR kScrollTimer = 7;
  // 25 pixels a second in steps of two: half the wake-ups of single-pixel steps.
  static constexpr UINT kScrollPeriodMs = 80;
  static constexpr int kScrollStepPixels = 2;
  // A time display blinks while the player is paused, at this pace; its timer
  // runs only then.
  static constexpr UINT_PTR kBlinkTimer = 9;
  static constexpr UINT kBlinkPeriodMs = 500;

  SkinDisplay(SkinSet& set, std::string name, SkinObject* parent);
  ~SkinDisplay() override;

  void Build(const ObjectBlock& block) override;
  void PaintContent(HDC dc) const override;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

  DisplayType type() const { return display_.type; }
  const DisplayProperties& properties() const { return display_; }

  // Text displays.
  void SetDisplayText(const std::string& text, bool now);
  const std::string& text() const { return text_; }
  void ShowSongInformation(const SongText* song);
  int page() const { return page_; }
  bool scrolling() const { return scroll_timer_on_; }
  int scroll_offset() const { return scroll_offset_; }

  // Time displays; an update from the player is ignored while dragged.
  void SetShownTime(double seconds, bool from_player);
  int shown_seconds() const { return shown_seconds_; }
  bool dragging() const { return popup_open(); }
  // Told by the skin set when the engine's state changes: a time display
  // blinks while paused and shows steadily otherwise.
  void FollowPlayerState(int engine_state);
  bool blinking() const { return blinking_; }

  // Info displays.
  void ShowLevels(float volume, float pan, float speed);

  // Wave displays.
  void ShowIdleWave(bool now);
  int plugin_index() const { return plugin_index_; }
  bool HasPlugin() const { return plugin_ != nullptr; }
  // Whether the display still holds its wave place (a fifth display takes
  // the fourth's, and the one displaced stops calling the plug-in).
  bool HoldsWavePlace() const;
  // One block to the plug-in; false when the call raised an error.
  bool ProcessBlock(const short* samples, int count, int rate, int channels);

 protected:
  LRESULT OnLeftButtonDown(const forms::Message& m) override;
  LRESULT OnLeftButtonDoubleClick(const forms::Message& m) override;
  LRESULT OnMouseMove(const forms::Message& m) override;
  LRESULT OnLeftButtonUp(const forms::Message& m) override;
  LRESULT OnKindMessage(const forms::Message& m) override;
  bool KeepsSkinFont() const override { return display_.type == DisplayType::Info; }

 private:
  void Finish();
  void BindPlugin();
  void TakePlace();
  void PaintText(HDC dc) const;
  void PaintTime(HDC dc) const;
  void PaintInfo(HDC dc) const;
  void PaintIdleWave(HDC dc) const;
  void PaintBackground(HDC dc) const;
  SIZE MeasureText() const;
  // One step of the scrolling text, drawn through a canvas of its own that
  // keeps the font selected, so a step selects and allocates nothing.
  void PaintScrollStep();
  void ReleaseScrollCanvas();
  void UpdateScrolling();
  void EndTimeDrag();
  Point CentreOnScreen() const;

  DisplayProperties display_;
  // text
  std::string text_;
  int page_ = 0;
  bool scroll_timer_on_ = false;
  int scroll_offset_ = 0;
  // The text's drawn size, kept while the text stays.
  SIZE text_extent_{};
  std::string text_extent_text_;
  bool text_measured_ = false;
  forms::UniqueMemoryDc scroll_dc_;
  forms::UniqueGdiObject scroll_bitmap_;
  HGDIOBJ scroll_dc_bitmap_ = nullptr;  // what the canvas held before, put back at release
  HGDIOBJ scroll_dc_font_ = nullptr;
  // time
  int shown_seconds_ = 0;
  bool blinking_ = false;     // the blink timer runs
  bool time_hidden_ = false;  // the blink's off phase
  // What the parent shows under the digits (a separator between them, say).
  Picture under_time_;
  int drag_start_seconds_ = 0;
  bool cursor_hidden_ = false;
  // info
  float volume_ = 0.0f;
  float pan_ = 0.0f;
  float speed_ = 0.0f;
  // wave
  int plugin_index_ = -1;
  std::unique_ptr<SpectrumPlugin> plugin_;
};

// What the interface core and the sliders show in every display of a type.
// All text displays show a text (help, read-outs).
void ShowTextInDisplays(SkinSet& set, const std::string& text);
// All text displays show a song's information on their page.
void ShowSongInDisplays(SkinSet& set, const SongText* song);
// All info displays show the levels.
void ShowLevelsInDisplays(SkinSet& set, float volume, float pan, float speed);
// All time displays (and, with `sliders`, the shown POSITION sliders) show a
// position in seconds.
void ShowPositionInDisplays(SkinSet& set, double seconds, bool sliders);
// A seek from the skin (a time display dragged, a lyric word clicked): the
// engine goes there, the lyric views follow, and the time displays and
// POSITION sliders show it.
void SeekFromSkin(SkinSet& set, float seconds);
// All wave displays show their idle picture at once.
void ShowIdleWaves(SkinSet& set);
// One played block from the engine's block message: every shown wave display
// with a plug-in draws it, unless the last rounds ran late. The header is
// read only while the engine plays.
void FeedWaveDisplays(SkinSet& set, const WAVEHDR* header);

}  // namespace melodeck::skin
