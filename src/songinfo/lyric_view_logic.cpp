/*
 * Works out what the lyric view shows and where a scroll or click leads, without drawing anything
 * itself. PlanLyricDraw takes line starts from LineTable, compares them with the boundary from
 * HighlightBoundary and notes each line's state in LyricViewState, so that a later update returns
 * only what changed. For a click, LyricLineAtY finds the line, LyricCodeAtX the code on it and
 * LyricSeekSeconds the time.
 */
#include "songinfo/lyric_view_logic.h"

#include <algorithm>
#include <cmath>

namespace melodeck {

namespace {

// Converting a double outside the range of int is undefined in C++, so such values are pinned to
// the ends and NaN becomes 0.
int TruncToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

// A page moves by the shown rows less two, but always by one line at least.
int PageStep(int rows) { return std::max(1, rows - 2); }

// A line as the view works with it: at most kMaxLyricLineBytes bytes.
std::string_view RawLine(std::string_view lyric, const std::vector<size_t>& table, int line) {
  // The table holds one entry more than there are lines, so line + 1 is valid for the last line
  // too.
  const size_t begin = table[line];
  const size_t end = std::min(table[line + 1], begin + kMaxLyricLineBytes);
  return lyric.substr(begin, end - begin);
}

// Visible text of a piece of a line: codes and line ends taken out.
std::string Visible(std::string_view raw) {
  std::string text = StripTimeCodes(raw);
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

// Looks at the raw line: a time code or a space counts as ink, while tabs and line ends do not.
bool HasInk(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) { return c != '\r' && c != '\n' && c != '\t'; });
}

}  // namespace

int LyricRowHeight(int scripted_row_height, int font_size) {
  const int height = scripted_row_height <= 0 || scripted_row_height < font_size ? font_size : scripted_row_height;
  return std::max(1, height);
}

int LyricVisibleRows(int height, int font_size, int row_height) {
  // For example, height 200, font 12 and rows of 14 give (200 - 36) / 14 = 11 whole rows.
  const long long area = static_cast<long long>(height) - 3LL * font_size;
  const long long rows = area / std::max(1, row_height);
  return static_cast<int>(std::clamp<long long>(rows, -2147483647LL, 2147483647LL));
}

int LyricLineCount(std::string_view lyric) {
  const size_t feeds = static_cast<size_t>(std::count(lyric.begin(), lyric.end(), '\n'));
  return static_cast<int>(std::min(feeds + 1, kMaxLyricLines));
}

std::string LyricHeaderText(std::string_view title, std::string_view artist) {
  return "Title\t- " + std::string(title) + "\r\nArtist\t- " + std::string(artist);
}

int LyricPageDownTop(int top, int lines, int rows) {
  const long long last_top = static_cast<long long>(lines) - rows;
  long long next = static_cast<long long>(top) + PageStep(rows);
  // Stops where the last page is full: with 30 lines and 10 rows, top 16 moves to 20, not 24. A
  // lyric shorter than the view makes last_top negative, which the clamp turns into 0.
  if (next >= last_top) next = last_top;
  return static_cast<int>(std::clamp<long long>(next, 0, 2147483647LL));
}

int LyricPageUpTop(int top, int rows) { return std::max(0, static_cast<int>(std::max<long long>(0, static_cast<long long>(top) - PageStep(rows)))); }

int LyricLineDownTop(int top, int lines, int rows) {
  return static_cast<long long>(top) < static_cast<long long>(lines) - rows ? top + 1 : top;
}

int LyricLineUpTop(int top) { return top > 0 ? top - 1 : top; }

float LyricSliderValue(int top, int lines, int rows) {
  const long long spare = static_cast<long long>(lines) - rows;
  if (spare <= 0) return 0.0f;
  // Top 5 of 30 lines with 10 rows shown gives 5 / 20 * 100 = 25.
  return static_cast<float>(static_cast<double>(top) / static_cast<double>(spare) * 100.0);
}

int LyricTopFromSlider(int lines, int rows, float value) {
  if (std::isnan(value)) return 0;
  // Truncated, not rounded: value 33 with 20 spare lines asks for 6.6 and gives 6.
  return std::max(0, TruncToInt((static_cast<double>(lines) - rows) * value / 100.0));
}

LyricDrawPlan PlanLyricDraw(LyricViewState& view, std::string_view lyric, int rows, double position, bool playing,
                            LyricDrawKind kind) {
  LyricDrawPlan plan;
  if (kind != LyricDrawKind::Update) view.states.fill(LineState::NotDrawn);
  if (lyric.empty()) {
    view.top = 0;
    return plan;
  }

  const std::vector<size_t> table = LineTable(lyric);
  const int lines = static_cast<int>(table.size()) - 1;
  // Done before the test of rows, so a stale top is put right even when there is no room to draw.
  if (view.top < 0 || view.top >= lines) view.top = 0;
  if (rows <= 0) return plan;
  const int top = view.top;
  const int end = static_cast<int>(std::min<long long>(lines, static_cast<long long>(top) + rows));
  // Offsets in the loop count from here, since HighlightBoundary is given only the shown text.
  const size_t base = table[top];
  const std::string_view shown = lyric.substr(base, table[end] - base);

  // Ends up as the last shown line with ink, or the top line when there is none; reaching it is
  // what turns the page.
  int key = top;
  for (int i = end - 1; i >= top; --i) {
    if (HasInk(lyric.substr(table[i], table[i + 1] - table[i]))) {
      key = i;
      break;
    }
  }
  const std::string_view key_text = lyric.substr(table[key], table[key + 1] - table[key]);
  // With exactly one code the page also turns when the boundary stands at the line's start;
  // otherwise the boundary has to lie inside the line.
  const auto key_codes = std::count(key_text.begin(), key_text.end(), '{');
  const size_t boundary = HighlightBoundary(shown, position);
  const bool more_follows = end < lines;

  for (int i = top; i < end; ++i) {
    const size_t start = table[i] - base;
    const size_t stop = table[i + 1] - base;
    const bool split = start < boundary && boundary < stop;
    // Paging moves the line up to the second row; a line already in the
    // first row would be paged out of sight, so it stays.
    if (playing && i == key && key > top && more_follows && (split || (boundary == start && key_codes == 1))) {
      // Lines above may already be marked as drawn in this pass. The lyric-area draw that has to
      // follow clears those marks, or the lines dropped here would be missing from later updates.
      plan.lines.clear();
      plan.page_down = true;
      return plan;
    }
    const std::string_view raw = RawLine(lyric, table, i);
    LyricLineDraw draw;
    draw.line = i;
    draw.row = i - top;
    if (stop <= boundary) {
      draw.state = LineState::Sung;
      draw.sung = Visible(raw);
    } else if (split) {
      draw.state = LineState::Split;
      // raw is capped in length but the boundary is not, so the cut is held inside raw.
      const size_t cut = std::min(boundary - start, raw.size());
      draw.sung = Visible(raw.substr(0, cut));
      draw.unsung = Visible(raw.substr(cut));
    } else {
      draw.state = LineState::Unsung;
      draw.unsung = Visible(raw);
    }
    LineState& state = view.states[static_cast<size_t>(i)];
    // A split line is returned each time, because the boundary can move within it while its state
    // stays the same.
    if (draw.state != LineState::Split && state == draw.state) continue;
    state = draw.state;
    plan.lines.push_back(std::move(draw));
  }
  return plan;
}

std::optional<int> LyricLineAtY(int y, int top, int font_size, int row_height, int lines) {
  const long long area_top = 3LL * font_size;
  if (y < area_top) return std::nullopt;
  const long long line = static_cast<long long>(top) + (y - area_top) / std::max(1, row_height);
  if (line < 0 || line >= lines) return std::nullopt;
  return static_cast<int>(line);
}

std::optional<TimeCode> LyricCodeAtX(std::string_view lyric, int line,
                                     int x, const std::function<int(std::string_view)>& width) {
  const std::vector<size_t> table = LineTable(lyric);
  if (line < 0 || line >= static_cast<int>(table.size()) - 1) return std::nullopt;
  const std::string_view raw = RawLine(lyric, table, line);
  const std::string visible = Visible(raw);
  size_t before = 0;  // visible characters left of the pointer
  // Tries the longest beginning first. When none is narrower than x, before stays 0 and the first
  // character is asked for.
  for (size_t n = visible.size(); n > 0; --n) {
    if (width(std::string_view(visible).substr(0, n)) < x) {
      before = n;
      break;
    }
  }
  return CodeBeforeCharacter(raw, static_cast<int>(before) + 1);
}

double LyricSeekSeconds(TimeCode code, double song_seconds) {
  if (std::isnan(song_seconds) || song_seconds < 0) song_seconds = 0;
  return CodeToSeconds(std::clamp(code.Value(), 0, kTimeCodeSteps), song_seconds);
}

}  // namespace melodeck
