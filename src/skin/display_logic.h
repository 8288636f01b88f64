// The decisions of skin displays: time digits and drag-to-seek, the pages of
// song information and the slider read-outs of text displays, whether a text
// scrolls or wraps, the info line's layout, the four places per display type
// and the pacing of sample blocks fed to the wave displays' plug-ins.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/player_contract.h"
#include "skin/geometry.h"
#include "skin/skin_types.h"

namespace melodeck::skin {

// ---- time displays ----

// The seconds a time display shows: limited to 0 ... song length (truncated).
int LimitShownSeconds(double seconds, double song_seconds);

// A time display blinks while the player is paused: at each blink tick the
// digits go if they were shown and come back if they were not. Otherwise, and
// while the display is dragged, they are shown.
bool TimeHiddenAfterBlinkTick(bool hidden, int engine_state, bool dragging);
// The four digits MM:SS; from 100 minutes on the display shows 99:59.
std::array<int, 4> TimeDigits(int seconds);
// The pieces of the digit strip (ten digits side by side) for the shown
// seconds; nothing when the strip is narrower than ten pixels.
std::vector<Blit> TimeDigitBlits(int seconds, Size strip, int gap_a, int gap_b);
// The seconds shown while a time display is dragged: the cursor's distance to
// the display's centre added to the seconds at the press. The press puts the
// cursor on the centre, so the drag starts where the display stood.
int DraggedSeconds(int cursor_x, int centre_x, int start_seconds, double song_seconds);
// The centre of a rectangle (screen coordinates for the cursor).
Point CentreOf(const Rect& rect);

// ---- text displays ----

inline constexpr int kInformationPages = 3;

// What a text display knows of a song.
struct SongText {
  std::string title;
  std::string artist;
  std::string file_name;
  PlayerStreamInfo stream{};
};

// The text of information page 0, 1 or 2 (other pages read as 0); no song
// gives the welcome text.
std::string InformationPageText(const SongText* song, int page);
// A click steps forward 0 -> 1 -> 2 -> 0; a double click steps back one.
int NextInformationPage(int page);
int PreviousInformationPage(int page);

// How a text display shows its text: a text wider than the display scrolls
// when the display's direction is HORIZONTAL; otherwise it is broken at word
// boundaries and clipped.
bool TextScrolls(bool horizontal, int text_width, int display_width);

// A text that does not scroll: a display shorter than two lines of its font
// shows one line, cut at a character with an ellipsis when too long; a taller
// one breaks at words and shows only whole lines.
bool ShowsOneTextLine(int display_height, int line_height);

// Scrolling text: drawn from x = -offset and once more a gap behind its end,
// so it runs round without a jump.
inline constexpr int kScrollGap = 24;
// The offset after one timer step of `step` pixels.
int AdvanceScroll(int offset, int step, int text_width);
// Where the copies of the text start for an offset (display coordinates).
std::vector<int> ScrollTextPositions(int offset, int text_width, int display_width);

// ---- info displays ----

struct InfoText {
  std::string text;
  Rect rect;  // left-aligned from its top
  friend bool operator==(const InfoText&, const InfoText&) = default;
};
// layout 0 VERTICAL (three lines), 1 HORIZONTAL (one line).
std::vector<InfoText> InfoLayout(float volume, float pan, float speed, int layout, Size area);

// ---- places in the interface core ----

// Four places per display type (and for POSITION sliders): a newcomer takes
// the first free place of the first three, else the fourth, replacing its
// holder. A wave display's place is its plug-in index.
template <typename T>
class ObjectPlaces {
 public:
  static constexpr int kCount = 4;
  // The place taken.
  int Take(T* object) {
    for (int i = 0; i < kCount - 1; ++i) {
      if (places_[i] == nullptr) {
        places_[i] = object;
        return i;
      }
    }
    places_[kCount - 1] = object;
    return kCount - 1;
  }
  void Release(T* object) {
    for (auto& p : places_) {
      if (p == object) p = nullptr;
    }
  }
  T* At(int place) const { return place >= 0 && place < kCount ? places_[place] : nullptr; }
  // Whether the object still holds the place (a displaced fourth does not).
  bool Holds(int place, const T* object) const { return object != nullptr && At(place) == object; }

 private:
  std::array<T*, kCount> places_{};
};

// ---- wave displays ----

// The plug-in file name a wave display may load from the program directory:
// a bare name ending in ".SA" (any case), with nothing that leads elsewhere
// (no folder, drive, stream or parent reference, no control character).
bool IsBarePluginName(std::string_view name);

// One engine sample block as the plug-ins take it.
struct SampleBlock {
  int channels = 0;
  int rate = 0;           // Hz, positive
  int sample_count = 0;   // 16-bit values in the block
  int duration_ms = 0;    // play time of the block
  friend bool operator==(const SampleBlock&, const SampleBlock&) = default;
};
// From the block header: its byte count and the user value (the sampling
// rate, negative for one channel). nullopt for a block to drop: no bytes, no
// rate, or no whole sample.
std::optional<SampleBlock> ReadSampleBlock(long long bytes, long long signed_rate);

// The skip counter: when plug-in drawing falls behind the sound, as many
// following blocks as the last round took block durations are passed over.
class WaveFeedPacer {
 public:
  // Whether this block goes to the plug-ins.
  bool ShouldFeed() const { return skip_ <= 0; }
  // After the block, with the milliseconds spent on it.
  void BlockDone(long long spent_ms, int duration_ms);
  int skip() const { return skip_; }

 private:
  int skip_ = 0;
};

}  // namespace melodeck::skin
