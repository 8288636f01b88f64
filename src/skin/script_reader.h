// The skin script reader: UI.TXT is tokenized into one word stream, the top
// level is walked for OBJECT blocks, and every block is handed to the object
// side (an ObjectFactory), whose object classes then run the scans below on
// their block. Nothing here touches the platform: the script file is read
// through ScriptFiles, pictures through CommonScanHost.
//
// Limits (chosen so no buffer is ever overrun):
//   - the script: the first 32767 bytes are read, anything after is ignored;
//     a zero byte ends it earlier;
//   - a line keeps its first 255 characters, the rest of it is dropped;
//   - a line yields at most 64 words, further words of that line are dropped;
//   - a word keeps its first 127 characters, the rest of it is dropped;
//   - the word stream holds 32767 bytes; the first word that no longer fits
//     (with its space) ends the stream, the rest of the script is ignored;
//   - names, HELP, POPUP, FUNCTION, FONT_NAME, TEXT_... and each TARGET/GROUP
//     component keep their first 63 characters; a path keeps its first four
//     components; GROUP keeps its first 16 paths, WAYPOINT its first 64 points;
//   - blocks nested deeper than kMaxNestingDepth are read and passed over
//     without creating an object (their children neither);
//   - integers saturate at the 32-bit limits.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/skin_types.h"

namespace melodeck::skin {

inline constexpr std::size_t kScriptBufferSize = 32768;
inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr int kMaxWordsPerLine = 64;
inline constexpr std::size_t kMaxWordLength = 127;
inline constexpr std::size_t kFieldLength = 63;
inline constexpr int kMaxTargetComponents = 4;
inline constexpr int kMaxGroupEntries = 16;
inline constexpr int kMaxWayPoints = 64;
inline constexpr int kMaxNestingDepth = 32;
inline constexpr int kStateSlots = 3;

// A zero-filled heap block of kScriptBufferSize bytes. Its last byte is never
// written, so its text always ends in a zero.
class ScriptBuffer {
 public:
  ScriptBuffer();
  ScriptBuffer(const ScriptBuffer&) = delete;
  ScriptBuffer& operator=(const ScriptBuffer&) = delete;

  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  // The text up to the first zero byte.
  std::string_view text() const;

 private:
  std::unique_ptr<char[]> bytes_;
};

// Tokenizes script bytes (up to the first zero) into the word stream: every
// word followed by exactly one space, line ends dropped. word_lines, when
// given, receives the 1-based line of every word in stream order.
void BuildWordStream(std::string_view script, ScriptBuffer& stream, std::vector<int>* word_lines = nullptr);

// The words of a word stream up to its first zero (for tests and tools).
std::vector<std::string> StreamWords(std::string_view stream);

// A position in a word stream or body buffer. A word is the characters up to
// the next space; the text ends at a zero byte, where Next() yields an empty
// word and stays put.
class WordCursor {
 public:
  WordCursor() = default;
  WordCursor(char* buffer, std::size_t position) : buffer_(buffer), position_(position) {}

  bool AtEnd() const { return buffer_ == nullptr || buffer_[position_] == '\0'; }
  std::string_view Next();
  std::size_t position() const { return position_; }
  char* buffer() const { return buffer_; }
  void MoveTo(std::size_t position) { position_ = position; }

 private:
  char* buffer_ = nullptr;
  std::size_t position_ = 0;
};

// ---- value readers: each starts just behind its keyword ----

// Decimal integer: optional sign, digits up to the first non-digit; anything
// else reads as 0. Saturates at the 32-bit limits.
int ParseInteger(std::string_view word);
// Skips one word, reads the next as an integer.
int ReadInteger(WordCursor& at);
// Skips one word, returns the next word whole.
std::string_view ReadWord(WordCursor& at);
// Skips one word, returns the next word cut to a record field (63 characters).
std::string ReadField(WordCursor& at);
// Skips, red, skips, green, skips, blue, skips: seven words.
Colour ReadColour(WordCursor& at, const TintPercent& tint);
// The colour rule: plain components modulo 256 under a neutral tint;
// otherwise each raised to 50, scaled by its percentage, truncated, kept in 0..255.
Colour ScriptColour(int red, int green, int blue, const TintPercent& tint);
// Skips one word, then reads value/separator pairs until the separator is ";"
// or the text ends; every value goes to on_value.
void ReadList(WordCursor& at, const std::function<void(std::string_view)>& on_value);
// Skips one word; the next word appended to the skin directory.
std::string ReadFilePath(WordCursor& at, std::string_view skin_directory);

// TARGET and GROUP paths, split at every "." and kept unresolved.
struct TargetPath {
  int count = 0;
  std::array<std::string, kMaxTargetComponents> components;
  friend bool operator==(const TargetPath&, const TargetPath&) = default;
};
TargetPath SplitTargetPath(std::string_view word);
TargetPath ReadTargetPath(WordCursor& at);

// WIDTH and HEIGHT: an integer or FIT.
struct Dimension {
  int value = 0;
  bool fit = false;
};
Dimension ReadDimension(WordCursor& at);

// ---- the object side's interfaces ----

// Base of the object side's skin objects; the reader only passes pointers
// to it around (the container of a slot, the parent of a block).
class ScriptNode {
 public:
  virtual ~ScriptNode() = default;
};

struct SkinContext {
  std::string directory;  // ends in a backslash; file values are appended to it
  std::string name;       // the skin slot's skin name
  TintPercent tint;
};

class ObjectFactory;
struct ReadState;

// One OBJECT block as handed to the factory: its kind, name and parent and the
// words between its braces (a body buffer that lives while BuildObject runs).
class ObjectBlock {
 public:
  ObjectBlock(ObjectKind kind, std::string name, ScriptNode* parent, ScriptBuffer& body, ReadState& state,
              int depth)
      : kind_(kind), name_(std::move(name)), parent_(parent), body_(body), state_(state), depth_(depth) {}

  ObjectKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  ScriptNode* parent() const { return parent_; }  // the container at the top level
  const SkinContext& skin() const;
  int depth() const { return depth_; }  // 1 for top-level blocks
  std::string_view body_text() const { return body_.text(); }
  WordCursor Body() const { return WordCursor(body_.data(), 0); }

  // Reads a nested block whose OBJECT word `at` is just behind, with `container`
  // as its parent; false means stop. Used by RunCommonScan.
  bool ReadNested(WordCursor& at, ScriptNode* container) const;

 private:
  ObjectKind kind_;
  std::string name_;
  ScriptNode* parent_;
  ScriptBuffer& body_;
  ReadState& state_;
  int depth_;
};

// Builds one object per block. BuildObject runs the kind's build steps:
// register, create the window, run RunCommonScan and the kind scan in the
// kind's order, finish, and show the object when it is still visible (all
// kinds but WINDOW). The order of scans per kind:
//   WINDOW    common, ScanWindow        BUTTON  common, ScanButton
//   DISPLAY   ScanDisplay, common       SLIDER  ScanSlider, common
//   EQUALIZER common, ScanEqualizer     PLAYLIST common, ScanPlaylist
//   PANEL     common                    LYRIC   common, ScanLyric
class ObjectFactory {
 public:
  virtual void BuildObject(const ObjectBlock& block) = 0;

 protected:
  ~ObjectFactory() = default;
};

// Reads the script file. Win32 side: CreateFile/ReadFile; tests: memory.
class ScriptFiles {
 public:
  // Fills buffer with up to capacity bytes from the start of the file;
  // false when the file cannot be opened.
  virtual bool ReadPrefix(const std::string& path, char* buffer, std::size_t capacity, std::size_t& length) = 0;

 protected:
  ~ScriptFiles() = default;
};

// What a walk met, for callers and tests that care.
struct ScriptSummary {
  std::string language;  // from #DEFINE LANGUAGE, empty when none
  int objects_built = 0;
  int blocks_passed_over = 0;  // nested too deep
  bool stopped = false;        // the top-level walk ended early
};

// Reads <skin directory>UI.TXT and builds its objects. False when the file
// cannot be opened (nothing else is done then).
bool ReadSkin(const SkinContext& skin, ScriptNode* container, ObjectFactory& factory, ScriptFiles& files,
              ScriptSummary* summary = nullptr);

// The same on script bytes already in memory.
ScriptSummary ReadSkinScript(std::string_view script, const SkinContext& skin, ScriptNode* container,
                             ObjectFactory& factory);

// ---- common scan (keywords of every object) ----

struct CommonProperties {
  TargetPath target;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool fit_width = false;
  bool fit_height = false;
  int minimum_width = 0;
  int minimum_height = 0;
  int maximum_width = 0;   // accepted, not used
  int maximum_height = 0;  // accepted, not used
  int repeat_start = 0;
  int repeat_length = 0;
  std::string function;
  std::array<Colour, kStateSlots> colours{};
  std::array<std::string, kStateSlots> texts;
  int state_slot = 0;
  std::string font_name;
  int font_size = 0;
  Colour font_colour = 0;
  Colour pen_colour = 0;
  Colour brush_colour = 0;
  bool visible = true;
  std::string help;   // as written; HelpDisplayText turns it into the shown text
  std::string popup;
  DrawType draw_type = DrawType::None;  // buttons preset it to Bitmap before the scan
  int justify = 0;                      // 1 = LEFTJUSTIFY, 0 = centred
  Anchoring anchoring = Anchoring::None;
  int last_width = 0;
  int last_height = 0;
};

// Side effects of the common scan on the object side.
class CommonScanHost {
 public:
  // BITMAP_... : load the picture (already tinted) into state slot 0, 1 or 2,
  // releasing the one there; a file that does not load leaves the slot empty.
  virtual void LoadBitmapFile(int slot, const std::string& path) = 0;
  virtual void LoadCursorFile(const std::string& path) = 0;
  virtual void LoadIconFile(const std::string& path) = 0;
  // Size of the picture in a state slot; 0 x 0 when the slot is empty.
  virtual Size BitmapSize(int slot) const = 0;
  // Called at the end of the scan, after FIT and before TILE rounding.
  virtual void CreateObjectFont(const CommonProperties& properties) = 0;

 protected:
  ~CommonScanHost() = default;
};

// Walks the block's body: common keywords are read into properties, nested
// OBJECT blocks are built with `self` as their parent, then the end-of-scan
// steps run (FIT height, FIT width, font, TILE rounding, last size).
void RunCommonScan(const ObjectBlock& block, ScriptNode* self, CommonProperties& properties,
                   CommonScanHost& host);

// The end-of-scan size rules, for the object side's own use too.
// Rounds a length down to whole cells; unchanged when the cell is 0.
int RoundDownToCell(int length, int cell);

// HELP as shown: every "_" a space, at most 255 characters.
std::string HelpDisplayText(std::string_view help);

// The last help text shown, one for the skin set: a mouse move over an
// object yields the text to show in the text displays when it differs from
// the last one (an object without help thus clears them once).
class HelpTextTracker {
 public:
  std::optional<std::string> Update(std::string_view help);

 private:
  std::string last_;
};

// The font an object gets: the interface font setting overrides the skin's
// face (when not empty) and size (when above 0), except for INFO displays.
// No font when the resulting size is 0 or less.
struct FontChoice {
  std::string face;
  int size = 0;
};
std::optional<FontChoice> ChooseObjectFont(const CommonProperties& properties, std::string_view interface_font_name,
                                     int interface_font_size, bool is_info_display);

// ---- kind scans: each walks the body up to its first zero ----

struct WindowProperties {
  bool can_move = false;
  bool can_size = false;
  bool can_bar = false;
  bool can_full_screen = false;
  bool transparent = false;
  bool accept_files = false;
  bool fast_move = false;
  bool always_on_top = false;
  WindowMode mode = WindowMode::Normal;
  int full_screen_width = 0;
  int full_screen_height = 0;
};
void ScanWindow(const ObjectBlock& block, WindowProperties& window);

struct ButtonProperties {
  ButtonBehaviour behaviour = ButtonBehaviour::Push;
  PlayerStateLight lit_when = PlayerStateLight::None;
  int state = 0;
  int group_count = 0;
  std::array<TargetPath, kMaxGroupEntries> group;
};
// STATE also sets the current state slot in common.
void ScanButton(const ObjectBlock& block, ButtonProperties& button, CommonProperties& common);

struct DisplayProperties {
  DisplayType type = DisplayType::None;
  int gap_a = 0;
  int gap_b = 0;
  std::string text;
  int layout = 0;  // 0 VERTICAL, 1 HORIZONTAL
};
void ScanDisplay(const ObjectBlock& block, DisplayProperties& display);

struct WayPoint {
  int x = 0;
  int y = 0;
  float value = 0.0f;
  friend bool operator==(const WayPoint&, const WayPoint&) = default;
};
struct SliderProperties {
  float value = 0.0f;
  int resolution = 1;  // the preset; finishing turns 0 into 1
  SliderGeometry geometry = SliderGeometry::None;
  int way_point_count = 0;
  std::array<WayPoint, kMaxWayPoints> way_points{};
};
void ScanSlider(const ObjectBlock& block, SliderProperties& slider);

struct EqualizerProperties {
  std::optional<Colour> maximum_colour;
  std::optional<Colour> minimum_colour;
  std::optional<Colour> preamp_colour;
};
void ScanEqualizer(const ObjectBlock& block, EqualizerProperties& equalizer);

struct PlaylistProperties {
  int row_height = 0;
  int shadow_depth = 0;
  Colour shadow_colour = 0;
  Colour active_colour = 0;
  Colour selected_colour = 0;
};
void ScanPlaylist(const ObjectBlock& block, PlaylistProperties& playlist);

struct LyricProperties {
  int row_height = 0;
  int shadow_depth = 0;
  Colour shadow_colour = 0;
  Colour highlight_colour = 0;
};
void ScanLyric(const ObjectBlock& block, LyricProperties& lyric);

// The keywords the common scan reads, in its own order.
std::vector<std::string_view> CommonScanWords();

// The kind word of a block; nullopt for an unknown kind.
std::optional<ObjectKind> KindFromWord(std::string_view word);
const char* KindWord(ObjectKind kind);

// TARGET resolution over the interface core's object list (creation order).
// One component: the first object of that name. More: the search for each
// further component starts at root_index (the own top-level object's place);
// a component not found keeps the object found for the previous one. Returns
// the list index, or nullopt when nothing was found.
std::optional<std::size_t> ResolveTarget(const TargetPath& path, std::size_t root_index, std::size_t count,
                                         const std::function<std::string_view(std::size_t)>& name_at);

}  // namespace melodeck::skin
