/*
 * Runs the time, text, info and wave displays of a skin through one class that branches on the
 * display type. While being built, a display takes a place for its type in the set, and the free
 * functions at the end reach displays through those places to pass on texts, levels, positions and
 * sound blocks. A time drag goes the other way: moves change just the shown seconds, and the
 * release seeks the engine and then updates the time displays and sliders. Two timers drive
 * scrolling text and the blinking of a paused time display.
 */
#include "skin/win32/skin_display.h"

#include <windowsx.h>

#include "skin/commands.h"
#include "skin/geometry.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_set.h"
#include "skin/win32/skin_slider.h"

namespace melodeck::skin {
namespace {

// Hides the Win32 function of the same name inside this namespace, hence the :: on the inner call.
void FillRect(HDC dc, int w, int h, Colour colour) {
  forms::UniqueGdiObject brush(CreateSolidBrush(colour));
  RECT r{0, 0, w, h};
  ::FillRect(dc, &r, static_cast<HBRUSH>(brush.Get()));
}

// The picture is selected once into the set's source DC for the whole list. Without a picture,
// pieces or source DC nothing is drawn.
void CopyPicture(SkinSet& set, HDC dc, const Picture& picture, const std::vector<Blit>& blits) {
  if (!picture || blits.empty()) return;
  HDC source = set.Surfaces().Source();
  if (!source) return;
  forms::SelectedObject selected(source, picture.bitmap.Get());
  for (const Blit& b : blits) BitBlt(dc, b.dst_x, b.dst_y, b.width, b.height, source, b.src_x, b.src_y, SRCCOPY);
}

// Gives null for a display without a type, so callers test the result.
ObjectPlaces<SkinDisplay>* PlacesOf(ControlPlaces& places, DisplayType type) {
  switch (type) {
    case DisplayType::Time: return &places.time;
    case DisplayType::Text: return &places.text;
    case DisplayType::Info: return &places.info;
    case DisplayType::Wave: return &places.wave;
    case DisplayType::None: break;
  }
  return nullptr;
}

template <typename Visit>
void ForEachPlace(ObjectPlaces<SkinDisplay>& places, Visit visit) {
  for (int i = 0; i < ObjectPlaces<SkinDisplay>::kCount; ++i) {
    if (SkinDisplay* d = places.At(i)) visit(*d);
  }
}

}  // namespace

SkinDisplay::SkinDisplay(SkinSet& set, std::string name, SkinObject* parent)
    : SkinObject(set, ObjectKind::Display, std::move(name), parent) {}

SkinDisplay::~SkinDisplay() {
  if (scroll_timer_on_ && window()) KillTimer(window(), kScrollTimer);
  if (blinking_ && window()) KillTimer(window(), kBlinkTimer);
  ReleaseScrollCanvas();
  // ShowCursor counts its calls, so a hide left over from a drag must be balanced or the pointer
  // stays hidden.
  if (cursor_hidden_) ShowCursor(TRUE);
  if (plugin_) {
    // A display displaced from its place leaves the instance to its successor.
    if (HoldsWavePlace()) plugin_->Terminate(plugin_index_);
    plugin_.reset();
  }
  // Released last, because HoldsWavePlace above asks the same places whether this display may
  // terminate the plug-in.
  if (auto* places = PlacesOf(set().Places(), display_.type)) places->Release(this);
}

void SkinDisplay::Build(const ObjectBlock& block) {
  CreateObjectWindow();
  ScanDisplay(block, display_);
  RunCommonScan(block, this, common_, *this);
  // Set before Finish, which measures this text to decide on scrolling.
  text_ = display_.text;
  Finish();
  if (visible_) ShowObject();
}

void SkinDisplay::Finish() {
  // A display without a picture of its own tries a piece of the parent's background, and is drawn
  // as a bitmap only if that gave one.
  if (!picture(state_slot())) {
    CutParentBackground();
    if (picture(state_slot())) common_.draw_type = DrawType::Bitmap;
  }
  if (display_.type == DisplayType::Time) {
    under_time_ = ParentBackgroundPicture();
  }
  // Has to come before BindPlugin, which passes the place number on to the plug-in.
  TakePlace();
  if (display_.type == DisplayType::Wave) BindPlugin();
  if (common_.popup.empty()) {
    if (const char* popup = DefaultDisplayPopup(display_.type)) common_.popup = popup;
  }
  UpdateScrolling();
}

void SkinDisplay::TakePlace() {
  ObjectPlaces<SkinDisplay>* places = PlacesOf(set().Places(), display_.type);
  if (!places) return;
  const int place = places->Take(this);
  if (display_.type == DisplayType::Wave) plugin_index_ = place;
}

bool SkinDisplay::HoldsWavePlace() const {
  // The number alone proves nothing, since another display may have taken the same place later.
  return display_.type == DisplayType::Wave && set().Places().wave.Holds(plugin_index_, this);
}

void SkinDisplay::BindPlugin() {
  ControlPlaces& places = set().Places();
  // The flag belongs to the whole set: once a load has failed, further wave displays neither try
  // again nor report it again.
  if (places.plugin_failed || !window()) return;
  // The plug-in takes the client area it finds now as its drawing size.
  SetWindowPos(window(), nullptr, 0, 0, common_.width, common_.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PluginLoadError error = PluginLoadError::None;
  plugin_ = LoadChosenPlugin(host(), error);
  if (!plugin_) {
    places.plugin_failed = true;
    host().PluginFailure(error == PluginLoadError::MissingExports ? kPluginExportsText : kPluginMissingText);
    return;
  }
  const Picture& shown = picture(state_slot());
  const HBITMAP bitmap = shown ? static_cast<HBITMAP>(shown.bitmap.Get()) : nullptr;
  plugin_->Initialize(plugin_index_, window(), common_.pen_colour, common_.brush_colour, bitmap);
}

bool SkinDisplay::ProcessBlock(const short* samples, int count, int rate, int channels) {
  // Having nothing to feed counts as success, because false makes FeedWaveDisplays end the round
  // and turn the displays idle.
  if (!plugin_ || !HoldsWavePlace()) return true;
  return plugin_->Process(plugin_index_, samples, count, rate, channels);
}

LRESULT SkinDisplay::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT && display_.type == DisplayType::Info) {
    // Painted with the engine's values.
    volume_ = host().EngineFloat(pvVolume);
    pan_ = host().EngineFloat(pvPan);
    speed_ = host().EngineFloat(pvSpeed);
  }
  return SkinObject::HandleMessage(message, wparam, lparam);
}

// ---- painting ----

void SkinDisplay::PaintContent(HDC dc) const {
  switch (display_.type) {
    case DisplayType::Text:
      SkinObject::PaintContent(dc);
      PaintText(dc);
      break;
    case DisplayType::Time:
      PaintTime(dc);
      break;
    case DisplayType::Info:
      PaintInfo(dc);
      break;
    case DisplayType::Wave:
      // Paints just the idle look; the spectrum itself is the plug-in's work.
      PaintIdleWave(dc);
      break;
    case DisplayType::None:
      SkinObject::PaintContent(dc);
      break;
  }
}

void SkinDisplay::PaintBackground(HDC dc) const {
  const Picture& shown = picture(state_slot());
  if (shown) {
    CopyPicture(set(), dc, shown, CollectBlits([&](const BlitVisitor& v) {
                  BitmapBlits(shown.size, Rect{0, 0, common_.width, common_.height}, v);
                }));
  } else {
    FillRect(dc, common_.width, common_.height, common_.brush_colour);
  }
}

void SkinDisplay::PaintText(HDC dc) const {
  HGDIOBJ chosen = font() ? font() : GetStockObject(DEFAULT_GUI_FONT);
  forms::SelectedObject selected(dc, chosen);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, common_.font_colour);
  const int w = common_.width;
  const int h = common_.height;
  const int length = static_cast<int>(text_.size());
  // The running timer, not the layout, picks the scrolling path, so a text whose timer could not
  // start is drawn as still text.
  if (scroll_timer_on_) {
    // Centred by the measured height: 20 pixels of display and 14 of text give y = 3.
    const int y = (h - text_extent_.cy) / 2;
    for (int x : ScrollTextPositions(scroll_offset_, text_extent_.cx, w)) TextOutA(dc, x, y, text_.c_str(), length);
    return;
  }
  RECT box{0, 0, w, h};
  TEXTMETRICA metrics{};
  // Read after the font is selected, since the line height decides between one line with an
  // ellipsis and wrapped lines.
  GetTextMetricsA(dc, &metrics);
  const UINT lines = ShowsOneTextLine(h, metrics.tmHeight) ? DT_SINGLELINE | DT_END_ELLIPSIS
                                                          : DT_WORDBREAK | DT_EDITCONTROL | DT_WORD_ELLIPSIS;
  // DT_NOPREFIX keeps an ampersand in a title from turning into an underline. Any justify value
  // but 1 centres the text.
  DrawTextA(dc, text_.c_str(), length, &box, lines | DT_TOP | DT_NOPREFIX | (common_.justify == 1 ? DT_LEFT : DT_CENTER));
}

void SkinDisplay::PaintTime(HDC dc) const {
  // The digits stand on what the parent shows there, so whatever the skin draws
  // between them stays; without a parent picture on the brush colour.
  if (under_time_) {
    CopyPicture(set(), dc, under_time_, {Blit{0, 0, common_.width, common_.height, 0, 0}});
  } else {
    FillRect(dc, common_.width, common_.height, common_.brush_colour);
  }
  const Picture& strip = picture(state_slot());
  // The background is painted by now, so leaving here in the blink's off phase wipes the digits.
  if (!strip || time_hidden_) return;
  CopyPicture(set(), dc, strip, TimeDigitBlits(shown_seconds_, strip.size, display_.gap_a, display_.gap_b));
}

void SkinDisplay::PaintInfo(HDC dc) const {
  PaintBackground(dc);
  HGDIOBJ chosen = font() ? font() : GetStockObject(DEFAULT_GUI_FONT);
  forms::SelectedObject selected(dc, chosen);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, common_.font_colour);
  for (const InfoText& line :
       InfoLayout(volume_, pan_, speed_, display_.layout, {common_.width, common_.height})) {
    // Rect holds a width and a height while RECT wants edges: left 10 and width 30 become right
    // 40.
    RECT box{line.rect.left, line.rect.top, line.rect.Right(), line.rect.Bottom()};
    DrawTextA(dc, line.text.c_str(), static_cast<int>(line.text.size()), &box,
              DT_LEFT | DT_TOP | DT_NOPREFIX | DT_SINGLELINE | DT_END_ELLIPSIS);
  }
}

void SkinDisplay::PaintIdleWave(HDC dc) const {
  const int w = common_.width;
  const int h = common_.height;
  // Declared before the selection so that it is destroyed after it; GDI does not delete a pen that
  // is still selected.
  forms::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, common_.pen_colour));
  if (command_state() != 0) {
    FillRect(dc, w, h, common_.brush_colour);
    forms::SelectedObject p(dc, pen.Get());
    MoveToEx(dc, 0, h / 2, nullptr);
    // LineTo leaves out its end point, so aiming at w still fills the last column, w - 1.
    LineTo(dc, w, h / 2);
    return;
  }
  PaintBackground(dc);
  forms::SelectedObject p(dc, pen.Get());
  // Each mark runs through three points. At width 100 the top right one covers x 96 to 99 in row 0
  // and y 0 to 2 in column 99, as LineTo omits the final point.
  const POINT corners[4][3] = {{{3, 0}, {0, 0}, {0, 3}},
                               {{w - 4, 0}, {w - 1, 0}, {w - 1, 3}},
                               {{w - 4, h - 1}, {w - 1, h - 1}, {w - 1, h - 4}},
                               {{3, h - 1}, {0, h - 1}, {0, h - 4}}};
  for (const auto& mark : corners) {
    MoveToEx(dc, mark[0].x, mark[0].y, nullptr);
    LineTo(dc, mark[1].x, mark[1].y);
    LineTo(dc, mark[2].x, mark[2].y);
  }
}

// ---- text ----

SIZE SkinDisplay::MeasureText() const {
  forms::WindowDc screen(nullptr);
  // The same font choice as in painting, or the measured width would not fit the drawn text.
  HGDIOBJ chosen = font() ? font() : GetStockObject(DEFAULT_GUI_FONT);
  forms::SelectedObject selected(screen.Get(), chosen);
  SIZE extent{};
  GetTextExtentPoint32A(screen.Get(), text_.c_str(), static_cast<int>(text_.size()), &extent);
  return extent;
}

// Brings the timer, canvas and offset in line with the current text. Must run after a text change
// and before painting, which relies on the extent and the timer flag.
void SkinDisplay::UpdateScrolling() {
  if (display_.type != DisplayType::Text || !window()) return;
  // Measured once per text: the scroll steps reuse it.
  if (text_extent_text_ != text_ || !text_measured_) {
    // The measured flag covers a first empty text, where comparing the two strings alone would
    // show no change.
    text_extent_ = MeasureText();
    text_extent_text_ = text_;
    text_measured_ = true;
  }
  const bool scrolls = TextScrolls(display_.layout == 1, text_extent_.cx, common_.width);
  if (scrolls && !scroll_timer_on_) {
    // The flag records whether SetTimer worked, so after a failure the next call tries again.
    scroll_timer_on_ = SetTimer(window(), kScrollTimer, kScrollPeriodMs, nullptr) != 0;
  } else if (!scrolls && scroll_timer_on_) {
    KillTimer(window(), kScrollTimer);
    scroll_timer_on_ = false;
    ReleaseScrollCanvas();
  }
  if (!scrolls) scroll_offset_ = 0;
}

void SkinDisplay::ReleaseScrollCanvas() {
  if (!scroll_dc_) return;
  // The old font and bitmap go back first, because a bitmap cannot be deleted while a DC holds it.
  // They are null when the canvas was only half made.
  if (scroll_dc_font_) SelectObject(scroll_dc_.Get(), scroll_dc_font_);
  if (scroll_dc_bitmap_) SelectObject(scroll_dc_.Get(), scroll_dc_bitmap_);
  scroll_dc_font_ = nullptr;
  scroll_dc_bitmap_ = nullptr;
  scroll_dc_.Reset();
  scroll_bitmap_.Reset();
}

// Draws background and text off screen and copies the result in one go, so the window never shows
// the text missing between steps.
void SkinDisplay::PaintScrollStep() {
  const int w = common_.width;
  const int h = common_.height;
  if (w <= 0 || h <= 0) return;
  if (!scroll_dc_) {
    forms::WindowDc screen(nullptr);
    scroll_dc_.Reset(CreateCompatibleDC(screen.Get()));
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
    // with it would be monochrome too.
    scroll_bitmap_.Reset(CreateCompatibleBitmap(screen.Get(), w, h));
    if (!scroll_dc_ || !scroll_bitmap_) {
      ReleaseScrollCanvas();
      // Without a canvas the step falls back to ordinary painting, and the next step tries to
      // build one again.
      PaintObject(true);
      return;
    }
    scroll_dc_bitmap_ = SelectObject(scroll_dc_.Get(), scroll_bitmap_.Get());
    scroll_dc_font_ = SelectObject(scroll_dc_.Get(), font() ? font() : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(scroll_dc_.Get(), TRANSPARENT);
    SetTextColor(scroll_dc_.Get(), common_.font_colour);
  }
  HDC canvas = scroll_dc_.Get();
  // Covers the text of the previous step, which is still on the kept canvas.
  SkinObject::PaintContent(canvas);
  const int length = static_cast<int>(text_.size());
  const int y = (h - text_extent_.cy) / 2;
  for (int x : ScrollTextPositions(scroll_offset_, text_extent_.cx, w)) TextOutA(canvas, x, y, text_.c_str(), length);
  forms::WindowDc dc(window());
  if (dc.Get()) BitBlt(dc.Get(), 0, 0, w, h, canvas, 0, 0, SRCCOPY);
}

void SkinDisplay::SetDisplayText(const std::string& text, bool now) {
  // Setting the same text again leaves the offset alone, so a running scroll does not jump back to
  // its start.
  if (text != text_) {
    text_ = text;
    scroll_offset_ = 0;
  }
  UpdateScrolling();
  if (now) {
    PaintObject(true);
  } else if (window()) {
    InvalidateRect(window(), nullptr, FALSE);
  }
}

void SkinDisplay::ShowSongInformation(const SongText* song) { SetDisplayText(InformationPageText(song, page_), true); }

// ---- time ----

void SkinDisplay::SetShownTime(double seconds, bool from_player) {
  // The player keeps reporting during a drag; its position must not overwrite the one being
  // chosen.
  if (from_player && dragging()) return;
  if (!picture(state_slot())) return;
  const int shown = LimitShownSeconds(seconds, host().EngineFloat(pvLength));
  // Several reports can fall on the same whole second, and those after the first need no repaint.
  // Calls not from the player always paint.
  if (from_player && shown == shown_seconds_) return;
  shown_seconds_ = shown;
  PaintObject(true);
}

Point SkinDisplay::CentreOnScreen() const {
  RECT r{};
  GetWindowRect(window(), &r);
  return CentreOf(Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
}

void SkinDisplay::EndTimeDrag() {
  const Point centre = CentreOnScreen();
  SetCursorPos(centre.x, centre.y);
  // Clears the drag flag before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at
  // once, and with the flag still set OnKindMessage would end the drag and seek a second time. The
  // seek below needs it cleared too, as a dragged display ignores the position sent to it.
  SetPopupOpen(false);
  if (cursor_hidden_) {
    ShowCursor(TRUE);
    cursor_hidden_ = false;
  }
  if (GetCapture() == window()) ReleaseCapture();
  SeekFromSkin(set(), static_cast<float>(shown_seconds_));
}

// ---- info ----

void SkinDisplay::ShowLevels(float volume, float pan, float speed) {
  volume_ = volume;
  pan_ = pan;
  speed_ = speed;
  PaintObject(true);
}

// ---- wave ----

void SkinDisplay::ShowIdleWave(bool now) {
  if (now) {
    PaintObject(true);
  } else if (window()) {
    InvalidateRect(window(), nullptr, FALSE);
  }
}

// ---- mouse and timer ----

LRESULT SkinDisplay::OnLeftButtonDown(const forms::Message& m) {
  switch (display_.type) {
    case DisplayType::Time: {
      if (!picture(state_slot())) return 0;
      // The popup flag doubles as the drag flag, because dragging() returns it.
      SetPopupOpen(true);
      SetCapture(window());
      // Guarded so that one hide is matched by exactly one later show.
      if (!cursor_hidden_) {
        ShowCursor(FALSE);
        cursor_hidden_ = true;
      }
      drag_start_seconds_ = shown_seconds_;
      // From the centre: the first move then starts where the display stood.
      const Point centre = CentreOnScreen();
      SetCursorPos(centre.x, centre.y);
      return 0;
    }
    case DisplayType::Text:
      page_ = NextInformationPage(page_);
      ShowSongInformation(host().CurrentSongText());
      return 0;
    case DisplayType::Wave:
      // A failed Configure call turns all wave displays idle, not just this one.
      if (plugin_ && HoldsWavePlace() && !plugin_->Configure(plugin_index_)) ShowIdleWaves(set());
      ShowIdleWave(true);
      PurgeMouseMessages();
      return 0;
    default:
      return DefaultHandler(m);
  }
}

LRESULT SkinDisplay::OnLeftButtonDoubleClick(const forms::Message& m) {
  if (display_.type == DisplayType::Text) {
    // The first press of the double click has already turned the page forward, so this step takes
    // it back before the editor opens.
    page_ = PreviousInformationPage(page_);
    ShowSongInformation(host().CurrentSongText());
    host().OpenSongEditor();
    return 0;
  }
  // Every press counts for the other types.
  return OnLeftButtonDown(m);
}

void SkinDisplay::FollowPlayerState(int engine_state) {
  if (display_.type != DisplayType::Time || !window()) return;
  const bool blink = engine_state == kStatePaused;
  if (blink == blinking_) return;
  if (blink) {
    blinking_ = SetTimer(window(), kBlinkTimer, kBlinkPeriodMs, nullptr) != 0;
    return;
  }
  KillTimer(window(), kBlinkTimer);
  blinking_ = false;
  // If the pause ends in the off phase, the digits must be brought back, as no further tick will
  // do it.
  if (time_hidden_) {
    time_hidden_ = false;
    if (IsShown()) PaintObject(true);
  }
}

LRESULT SkinDisplay::OnMouseMove(const forms::Message& m) {
  if (display_.type != DisplayType::Time || !dragging()) return DefaultHandler(m);
  // Reckoned from the seconds at the press and the pointer's distance from the centre, not from
  // the last shown value, so rounding does not build up over many moves.
  const int seconds =
      DraggedSeconds(MessageCursor().x, CentreOnScreen().x, drag_start_seconds_, host().EngineFloat(pvLength));
  // Passing false lets the value through while dragging. The engine is not moved until the button
  // is released.
  SetShownTime(seconds, false);
  return 0;
}

LRESULT SkinDisplay::OnLeftButtonUp(const forms::Message& m) {
  if (display_.type != DisplayType::Time || !dragging()) return DefaultHandler(m);
  EndTimeDrag();
  return 0;
}

LRESULT SkinDisplay::OnKindMessage(const forms::Message& m) {
  switch (m.id) {
    case WM_TIMER:
      if (m.wparam == kBlinkTimer) {
        const bool hidden = TimeHiddenAfterBlinkTick(time_hidden_, host().EngineInt(pvState), dragging());
        if (hidden != time_hidden_) {
          time_hidden_ = hidden;
          if (IsShown()) PaintObject(true);
        }
        return 0;
      }
      if (m.wparam != kScrollTimer) break;
      // A hidden display ignores the tick, so its text goes on from the same offset once shown.
      if (scroll_timer_on_ && IsShown()) {
        scroll_offset_ = AdvanceScroll(scroll_offset_, kScrollStepPixels, text_extent_.cx);
        PaintScrollStep();
      }
      return 0;
    case WM_RBUTTONDBLCLK:
      if (display_.type != DisplayType::Text) break;
      host().OpenMusicManager();
      return 0;
    // lparam names the window that gains the capture. The release made by EndTimeDrag also lands
    // here, but finds the drag flag cleared.
    case WM_CAPTURECHANGED:
      // Capture taken away mid-drag: the drag ends as a release ends it.
      if (display_.type == DisplayType::Time && dragging() && reinterpret_cast<HWND>(m.lparam) != window()) {
        EndTimeDrag();
        return 0;
      }
      break;
    default:
      break;
  }
  return DefaultHandler(m);
}

// ---- every display of a type ----

void ShowTextInDisplays(SkinSet& set, const std::string& text) {
  ForEachPlace(set.Places().text, [&](SkinDisplay& d) { d.SetDisplayText(text, true); });
}

void ShowSongInDisplays(SkinSet& set, const SongText* song) {
  ForEachPlace(set.Places().text, [&](SkinDisplay& d) { d.ShowSongInformation(song); });
}

void ShowLevelsInDisplays(SkinSet& set, float volume, float pan, float speed) {
  ForEachPlace(set.Places().info, [&](SkinDisplay& d) { d.ShowLevels(volume, pan, speed); });
}

void ShowPositionInDisplays(SkinSet& set, double seconds, bool sliders) {
  // Marked as coming from the player, so a display being dragged keeps its own time.
  ForEachPlace(set.Places().time, [&](SkinDisplay& d) { d.SetShownTime(seconds, true); });
  if (!sliders) return;
  ObjectPlaces<SkinSlider>& position = set.Places().position;
  for (int i = 0; i < ObjectPlaces<SkinSlider>::kCount; ++i) {
    SkinSlider* s = position.At(i);
    if (s && s->IsShown()) s->SetPositionFromPlayer(seconds);
  }
}

void SeekFromSkin(SkinSet& set, float seconds) {
  set.host().SetEngineFloat(psSeek, seconds);
  set.host().FollowSeek(seconds);
  // Shows the target at once instead of waiting for the player's next report.
  ShowPositionInDisplays(set, seconds, true);
}

void ShowIdleWaves(SkinSet& set) {
  ForEachPlace(set.Places().wave, [](SkinDisplay& d) { d.ShowIdleWave(true); });
}

void FeedWaveDisplays(SkinSet& set, const WAVEHDR* header) {
  if (header == nullptr || set.host().EngineInt(pvState) != kStatePlaying) return;
  if (header->lpData == nullptr) return;
  const auto rate = static_cast<int32_t>(static_cast<INT_PTR>(header->dwUser));
  const std::optional<SampleBlock> block = ReadSampleBlock(header->dwBufferLength, rate);
  if (!block) return;
  ControlPlaces& places = set.Places();
  PlayWorkMeters& meters = set.WorkMeters();
  // Counts usable blocks, fed or skipped; ones rejected above do not appear in the meters.
  ++meters.blocks_seen;
  const DWORD started = GetTickCount();
  if (places.wave_pacer.ShouldFeed()) {
    MeteredScope metered(meters.wave_round);
    meters.fed_block_ms += block->duration_ms;
    const auto* samples = reinterpret_cast<const short*>(header->lpData);
    for (int i = 0; i < ObjectPlaces<SkinDisplay>::kCount; ++i) {
      SkinDisplay* d = places.wave.At(i);
      // Empty places, hidden displays and those without a plug-in are passed over without ending
      // the round.
      if (!d || !d->IsShown() || !d->HasPlugin()) continue;
      if (!d->ProcessBlock(samples, block->sample_count, block->rate, block->channels)) {
        // The rest of the block is dropped; the displays show they are idle.
        ShowIdleWaves(set);
        break;
      }
    }
  } else {
    ++meters.blocks_skipped;
  }
  // Reported for skipped blocks too, so the pacer hears of every usable block. The unsigned
  // difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
  places.wave_pacer.BlockDone(static_cast<long long>(GetTickCount() - started), block->duration_ms);
}

}  // namespace melodeck::skin
