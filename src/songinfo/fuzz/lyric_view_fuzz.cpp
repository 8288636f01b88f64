// The lyric view's decisions on arbitrary lyric text. The first four bytes
// choose the play position, the shown rows, the top line and a click's x; the
// rest is the lyric. Draws go on as the view does while playing, paging on
// whenever asked, and must never loop, move the top line backward or name a
// line outside the lyric.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "songinfo/lyric_view_logic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace melodeck;
  if (size < 4) return 0;
  const double position = data[0] / 250.0;
  const int rows = static_cast<int>(data[1] % 40) - 4;  // also no or negative rows
  const int start_top = data[2];
  const int click_x = static_cast<int>(data[3]) - 20;
  const std::string_view lyric(reinterpret_cast<const char*>(data + 4), size - 4);
  const int lines = LyricLineCount(lyric);

  LyricViewState view;
  view.top = start_top;
  LyricDrawKind kind = LyricDrawKind::Full;
  for (int round = 0;; ++round) {
    if (round > 300) __builtin_trap();  // paging on must come to an end
    const int before = view.top;
    const LyricDrawPlan plan = PlanLyricDraw(view, lyric, rows, position, true, kind);
    if (view.top < 0 || (view.top >= lines && view.top != 0)) __builtin_trap();
    for (const LyricLineDraw& line : plan.lines) {
      if (line.line < view.top || line.line >= lines || line.row != line.line - view.top) __builtin_trap();
      if (line.sung.find('{') != std::string::npos || line.unsung.find('{') != std::string::npos) __builtin_trap();
      if (line.sung.size() + line.unsung.size() > kMaxLyricLineBytes) __builtin_trap();
    }
    if (!plan.page_down) break;
    if (!plan.lines.empty()) __builtin_trap();
    view.top = LyricPageDownTop(view.top, lines, rows);
    if (view.top <= before && before < lines) __builtin_trap();
    kind = LyricDrawKind::LyricArea;
  }
  // An update right after draws nothing new but the line being sung.
  for (const LyricLineDraw& line : PlanLyricDraw(view, lyric, rows, position, false, LyricDrawKind::Update).lines) {
    if (line.state != LineState::Split && line.state != LineState::Unsung) __builtin_trap();
  }

  const float slider = LyricSliderValue(view.top, lines, rows);
  if (slider < 0.0f) __builtin_trap();
  if (LyricTopFromSlider(lines, rows, slider) < 0) __builtin_trap();
  if (LyricPageUpTop(view.top, rows) < 0 || LyricLineUpTop(view.top) < 0) __builtin_trap();

  for (int line = -1; line <= lines; ++line) {
    auto width = [](std::string_view text) { return static_cast<int>(text.size()) * 7; };
    if (auto code = LyricCodeAtX(lyric, line, click_x, width)) {
      if (line < 0 || line >= lines) __builtin_trap();
      const double seconds = LyricSeekSeconds(*code, 100.0);
      if (!(seconds >= 0.0 && seconds <= 100.0)) __builtin_trap();
    }
  }
  return 0;
}
