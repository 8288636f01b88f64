// The decisions of the skin's lyric view: its rows, which lines to draw in
// which colours and when to page on by itself, the scroll operations and the
// scroll slider's value, and what a click seeks to. The Win32 view draws the
// returned lines and measures text for clicks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "songinfo/time_code.h"

namespace melodeck {

// Row height: ROW_HEIGHT, or the font size when it is 0 or smaller; at least 1.
int LyricRowHeight(int scripted_row_height, int font_size);
// Lyric rows below the header: (height - 3 x font size) / row height; may be 0 or less.
int LyricVisibleRows(int height, int font_size, int row_height);
// Lines of a lyric as the view counts them: 1 + its line feeds, at most the line table's.
int LyricLineCount(std::string_view lyric);
// The header: title and artist on two lines, tab-separated labels.
std::string LyricHeaderText(std::string_view title, std::string_view artist);

// Scrolling. A page is the shown rows less two, and at least one line, so a
// small view still pages on.
int LyricPageDownTop(int top, int lines, int rows);
int LyricPageUpTop(int top, int rows);
int LyricLineDownTop(int top, int lines, int rows);
int LyricLineUpTop(int top);
// The scroll slider's value for a top line, and the top line a slider value asks for.
float LyricSliderValue(int top, int lines, int rows);
int LyricTopFromSlider(int lines, int rows, float value);

enum class LyricDrawKind { Full, LyricArea, Update };
enum class LineState : std::uint8_t { NotDrawn = 0, Sung = 1, Unsung = 2, Split = 3 };

// What the view keeps between draws.
struct LyricViewState {
  int top = 0;
  std::array<LineState, kMaxLyricLines + 1> states{};
};

// One line to draw: `sung` in the highlight colour from the left edge, then
// `unsung` in the font colour from the sung part's width on. Time codes and
// the line end are taken out.
struct LyricLineDraw {
  int line = 0;
  int row = 0;
  LineState state = LineState::NotDrawn;
  std::string sung;
  std::string unsung;
  friend bool operator==(const LyricLineDraw&, const LyricLineDraw&) = default;
};

struct LyricDrawPlan {
  std::vector<LyricLineDraw> lines;
  // The view pages on by itself: nothing is drawn, the caller pages down
  // (LyricPageDownTop), draws the lyric area anew and sets the slider.
  bool page_down = false;
};

// Plans one draw. position: the play position as a fraction of the song.
// Full and lyric-area draws clear the line states first; an update returns
// only lines whose state changes and the line being sung. A top line past the
// lyric's end is reset to 0.
LyricDrawPlan PlanLyricDraw(LyricViewState& view, std::string_view lyric, int rows, double position, bool playing,
                            LyricDrawKind kind);

// The line under a click at client y; nullopt in the header or past the lyric.
std::optional<int> LyricLineAtY(int y, int top, int font_size, int row_height, int lines);
// The code a click at x on a line seeks to. `width` measures the drawn width
// of a piece of the line's visible text. The character under the pointer is
// the one after the longest beginning narrower than x; a click left of the
// line hits its first character.
std::optional<TimeCode> LyricCodeAtX(std::string_view lyric, int line, int x,
                                     const std::function<int(std::string_view)>& width);
// The seconds a code seeks to, within the song.
double LyricSeekSeconds(TimeCode code, double song_seconds);

}  // namespace melodeck
