/*
 * Works out what the skin displays show and where, from plain numbers and strings, leaving drawing
 * and timing to the caller. For the time, LimitShownSeconds bounds a position, TimeDigits splits
 * it and TimeDigitBlits turns the digits into pieces of the strip. For running text, AdvanceScroll
 * and ScrollTextPositions must use the same cycle, text width plus kScrollGap, or the text would
 * jump on wrapping. ReadSampleBlock supplies the play time against which WaveFeedPacer measures
 * the time spent; the pacer alone keeps state between calls.
 */
#include "skin/display_logic.h"

#include <algorithm>
#include <cmath>

namespace melodeck::skin {

namespace {

// The title is tested first, so a song with an artist but no title shows its file name and the
// artist is dropped.
std::string PageZero(const SongText& song) {
  if (song.title.empty()) return song.file_name;
  if (song.artist.empty()) return song.title;
  return song.title + " - " + song.artist;
}

bool IsMpeg(const SongText& song) { return song.stream.Kind == 1; }

// A rate of 0 is written as VBR; 192000 gives "192Kbps ". The blank at the end separates it from
// the part that follows.
std::string BitRatePart(const SongText& song) {
  if (song.stream.BitRate == 0) return "VBR ";
  return std::to_string(song.stream.BitRate / 1000) + "Kbps ";
}

std::string RatePart(const SongText& song) { return std::to_string(song.stream.SampleRate / 1000) + "KHz "; }

bool IsMono(const SongText& song) { return song.stream.ChannelMode == 1; }

}  // namespace

bool TimeHiddenAfterBlinkTick(bool hidden, int engine_state, bool dragging) {
  // Returning false, not the old value, brings the digits back when playback resumes or a drag
  // begins while they are hidden.
  if (dragging || engine_state != kStatePaused) return false;
  return !hidden;
}

int LimitShownSeconds(double seconds, double song_seconds) {
  // The lower limit of 0 keeps the range valid for std::clamp when the song length is negative.
  // With a length of 180.5, a position of 200.9 shows 180.
  const int length = std::max(0, TruncateToInt(song_seconds));
  return std::clamp(TruncateToInt(seconds), 0, length);
}

std::array<int, 4> TimeDigits(int seconds) {
  // The cap of 5999 keeps the first digit at 9 or below, so each digit has a place in the strip.
  // For example, 754 seconds gives 1, 2, 3, 4, read as 12:34.
  seconds = std::clamp(seconds, 0, 99 * 60 + 59);
  return {seconds / 600, (seconds / 60) % 10, (seconds % 60) / 10, seconds % 10};
}

std::vector<Blit> TimeDigitBlits(int seconds, Size strip, int gap_a, int gap_b) {
  std::vector<Blit> blits;
  const int w = strip.width / 10;
  if (w <= 0 || strip.height <= 0) return blits;
  const auto digits = TimeDigits(seconds);
  for (int i = 0; i < 4; ++i) {
    // gap_a follows each digit and gap_b is added once, between minutes and seconds. With digits
    // 10 wide, gap_a 2 and gap_b 6, x is 0, 12, 30, 42. The sum is 64-bit so that large gaps
    // cannot overflow before it is saturated.
    const long long x = static_cast<long long>(i) * (static_cast<long long>(w) + gap_a) + (i >= 2 ? gap_b : 0);
    blits.push_back(Blit{digits[i] * w, 0, w, strip.height, SaturateToInt(x), 0});
  }
  return blits;
}

int DraggedSeconds(int cursor_x, int centre_x, int start_seconds, double song_seconds) {
  // One pixel counts as one second: cursor 330, centre 300 and start 60 give 90.
  const long long seconds = static_cast<long long>(cursor_x) + start_seconds - centre_x;
  return LimitShownSeconds(static_cast<double>(seconds), song_seconds);
}

Point CentreOf(const Rect& rect) {
  return Point{SaturateToInt(rect.left + static_cast<long long>(rect.width) / 2),
               SaturateToInt(rect.top + static_cast<long long>(rect.height) / 2)};
}

std::string InformationPageText(const SongText* song, int page) {
  if (song == nullptr) return "Welcome to Cantavox";
  switch (page) {
    case 1: {
      std::string text;
      if (IsMpeg(*song)) text += BitRatePart(*song);
      text += RatePart(*song);
      text += IsMono(*song) ? "Mono " : "Stereo ";
      if (IsMpeg(*song)) {
        text += " MPEG-" + std::to_string(song->stream.MpegVersion) + " Layer " + std::to_string(song->stream.Layer);
      }
      return text;
    }
    case 2: {
      std::string text = PageZero(*song) + " (";
      if (IsMpeg(*song)) text += BitRatePart(*song);
      text += RatePart(*song);
      text += IsMono(*song) ? "Mono" : "Stereo";
      return text + ")";
    }
    default:
      return PageZero(*song);
  }
}

int NextInformationPage(int page) { return page >= 0 && page < kInformationPages - 1 ? page + 1 : 0; }
int PreviousInformationPage(int page) { return page > 0 && page < kInformationPages ? page - 1 : kInformationPages - 1; }

bool TextScrolls(bool horizontal, int text_width, int display_width) {
  return horizontal && text_width > display_width;
}

// With a line height of 16, a display 31 high shows one line and one 32 high breaks the text. A
// height of 0 or less also counts as one line.
bool ShowsOneTextLine(int display_height, int line_height) {
  return line_height <= 0 || display_height < 2 * line_height;
}

int AdvanceScroll(int offset, int step, int text_width) {
  // At least kScrollGap, so the remainder below never divides by zero, even for an empty text.
  const long long cycle = static_cast<long long>(std::max(0, text_width)) + kScrollGap;
  long long next = (static_cast<long long>(offset) + step) % cycle;
  // A remainder in C++ keeps the sign of the dividend, so a backward step needs this. For a text
  // 100 wide the cycle is 124: offset 120 plus 10 gives 6, and 5 minus 10 gives 119.
  if (next < 0) next += cycle;
  return static_cast<int>(next);
}

std::vector<int> ScrollTextPositions(int offset, int text_width, int display_width) {
  std::vector<int> positions;
  const long long cycle = static_cast<long long>(std::max(0, text_width)) + kScrollGap;
  // For text width 100, display width 200 and offset 50 the copies start at -50, 74 and 198. At
  // offset 110 the first would end at -10, so it is left out and 14 and 138 remain.
  for (long long x = -static_cast<long long>(offset); x < display_width; x += cycle) {
    if (x + text_width > 0) positions.push_back(SaturateToInt(x));
  }
  return positions;
}

std::vector<InfoText> InfoLayout(float volume, float pan, float speed, int layout, Size area) {
  const int pan_value = TruncateToInt(pan);
  const std::string vol = "VOL:" + std::to_string(TruncateToInt(volume));
  // The sign is chosen after truncation, so a pan of 0.5 reads PAN:0 without a plus; a minus comes
  // from to_string.
  const std::string pan_text = "PAN:" + std::string(pan_value > 0 ? "+" : "") + std::to_string(pan_value);
  const std::string spd = "SPD:" + std::to_string(TruncateToInt(speed));
  const int h = area.height;
  if (layout == 1) return {InfoText{vol + " " + pan_text + " " + spd, Rect{0, 0, area.width, h}}};
  // Each rectangle starts a third lower but reaches down to the bottom of the area: height 50
  // gives tops 0, 16, 32 and heights 50, 34, 18.
  const int third = h / 3;
  return {InfoText{vol, Rect{0, 0, area.width, h}}, InfoText{pan_text, Rect{0, third, area.width, h - third}},
          InfoText{spd, Rect{0, 2 * third, area.width, h - 2 * third}}};
}

bool IsBarePluginName(std::string_view name) {
  // Needing more than three characters refuses a bare ".SA" and keeps the substr below from
  // starting before the name.
  if (name.size() <= 3 || name.size() > 255) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|') {
      return false;
    }
  }
  if (name.find("..") != std::string_view::npos) return false;
  const std::string_view ending = name.substr(name.size() - 3);
  return ending[0] == '.' && (ending[1] == 'S' || ending[1] == 's') && (ending[2] == 'A' || ending[2] == 'a');
}

std::optional<SampleBlock> ReadSampleBlock(long long bytes, long long signed_rate) {
  if (bytes <= 0 || signed_rate == 0) return std::nullopt;
  SampleBlock block;
  block.channels = signed_rate < 0 ? 1 : 2;
  const long long rate = signed_rate < 0 ? -signed_rate : signed_rate;
  // Both values must fit an int before they are narrowed below.
  if (rate > 2147483647LL || bytes / 2 > 2147483647LL) return std::nullopt;
  block.rate = static_cast<int>(rate);
  block.sample_count = static_cast<int>(bytes / 2);
  if (block.sample_count == 0) return std::nullopt;
  // Bytes divided by channels, rate and two bytes per value: 88200 bytes at 44100 Hz in two
  // channels last 500 ms. A very short block can come out as 0, which BlockDone then ignores.
  block.duration_ms = TruncateToInt(static_cast<double>(bytes) / (block.channels * static_cast<double>(rate) * 2) * 1000);
  return block;
}

// Must be called for passed-over blocks too, since this decrement is what ends the skipping.
// Spending 65 ms on a 20 ms block sets the counter to 3; three calls with no time spent bring it
// to 0, and the fourth block is fed.
void WaveFeedPacer::BlockDone(long long spent_ms, int duration_ms) {
  --skip_;
  if (skip_ < -1) skip_ = -1;  // no debt builds up while blocks are fed
  if (duration_ms > 0 && spent_ms >= duration_ms) {
    skip_ = static_cast<int>(std::min<long long>(spent_ms / duration_ms, 1000000));
  }
}

}  // namespace melodeck::skin
