/*
 * Turns the text of a skin script into objects and their properties. ReadSkin loads UI.TXT,
 * BuildWordStream flattens it into words with one space behind each, and WalkTopLevel hands every
 * OBJECT block to ReadBlock, which passes a copy of the body to the factory. RunCommonScan and the
 * kind scans pick their keywords out of that body, and nested blocks come back through ReadNested.
 * The common scan blanks the nested blocks it reads, so a kind scan run after it sees only what
 * stands before the first of them. Unknown words are stepped over, but an unreadable block ends
 * the scan around it.
 */
#include "skin/script_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace melodeck::skin {

// One instance lives in ReadSkinScript for the length of a read and is passed by reference through
// all depths, so the summary counts nested blocks too. It stands outside the unnamed namespace
// because ObjectBlock, declared in the header, refers to it.
struct ReadState {
  ObjectFactory& factory;
  const SkinContext& skin;
  ScriptSummary& summary;
};

namespace {

// These characters are words of their own even without spaces around them. The dot and the minus
// sign are not among them, which keeps A.B and -5 in one piece.
bool IsSeparator(char c) {
  switch (c) {
    case '(':
    case ')':
    case ',':
    case ':':
    case ';':
    case '=':
    case '{':
    case '|':
    case '}':
      return true;
    default:
      return false;
  }
}

// CR LF, LF and a lone CR each end one line; a run of them counts each.
int LineBreaks(std::string_view run) {
  int breaks = 0;
  for (std::size_t i = 0; i < run.size(); ++i) {
    // A CR counts only when no LF follows, so CR LF gives 1 through its LF, and CR CR LF gives 2.
    if (run[i] == '\n' || (run[i] == '\r' && (i + 1 >= run.size() || run[i + 1] != '\n'))) ++breaks;
  }
  return breaks;
}

// Shortens without notice, so two names that differ only behind kFieldLength characters become
// equal.
std::string CutToField(std::string_view text) { return std::string(text.substr(0, kFieldLength)); }

// Appends the words of one line to the stream; false when the stream is full.
bool AppendLineWords(const char* line, std::size_t length, char* out, std::size_t& used, int line_number,
                     std::vector<int>* word_lines) {
  const std::size_t capacity = kScriptBufferSize - 1;  // the last byte stays zero
  int words = 0;
  std::size_t p = 0;
  // Words beyond kMaxWordsPerLine are dropped and the next line starts a fresh count.
  while (p < length && words < kMaxWordsPerLine) {
    const char c = line[p];
    if (c == ' ') {
      ++p;
      continue;
    }
    // Looking one character ahead is allowed at the end of the line because the caller's array
    // holds a zero there.
    if (c == '/' && line[p + 1] == '/') break;
    const std::size_t begin = p;
    std::size_t word_length;
    if (IsSeparator(c)) {
      ++p;
      word_length = 1;
    } else {
      while (p < length && line[p] != ' ' && !IsSeparator(line[p]) && !(line[p] == '/' && line[p + 1] == '/')) ++p;
      // The cursor has already passed the whole word, so the tail of an overlong word is dropped
      // and does not turn up as a second word.
      word_length = std::min(p - begin, kMaxWordLength);
    }
    // Tested before copying, so no half word enters the stream. LEFT=12; needs 12 bytes as "LEFT =
    // 12 ; ", each word counting one more for its space.
    if (used + word_length + 1 > capacity) return false;
    std::memcpy(out + used, line + begin, word_length);
    used += word_length;
    out[used++] = ' ';
    // One entry per word written, which keeps entry n matched to word n of the stream.
    if (word_lines != nullptr) word_lines->push_back(line_number);
    ++words;
  }
  return true;
}

// Finds the body of a block: the first "{" from `from` and the "}" at which
// the counts of both braces are equal. False when there is no such pair
// before the end of the text.
bool FindBraces(const char* buffer, std::size_t from, std::size_t& open, std::size_t& close) {
  int opened = 0;
  int closed = 0;
  bool have_open = false;
  // The cursor's position is the start, so anything between the kind word and the brace is
  // skipped. A zero ends the search like the end of the buffer.
  for (std::size_t i = from; i < kScriptBufferSize && buffer[i] != '\0'; ++i) {
    if (buffer[i] == '{') {
      if (!have_open) {
        have_open = true;
        open = i;
      }
      ++opened;
    } else if (buffer[i] == '}') {
      ++closed;
      // In "{ { } }" the first closing brace makes 1 against 2 and the second 2 against 2, so the
      // outer pair is returned. The counts are compared after a closing brace, hence equal counts
      // mean that an opening one was seen.
      if (closed == opened) {
        close = i;
        return have_open;
      }
    }
  }
  return false;
}

// Reads one block behind its OBJECT word; false means stop.
bool ReadBlock(ReadState& state, WordCursor& at, ScriptNode* container, int depth) {
  // Copied at once, because the word is a view into a buffer that is blanked further down.
  std::string name = CutToField(at.Next());
  // The word between name and kind is skipped without looking at it.
  at.Next();
  const std::optional<ObjectKind> kind = KindFromWord(at.Next());
  if (!kind) return false;

  char* buffer = at.buffer();
  std::size_t open = 0;
  std::size_t close = 0;
  if (!FindBraces(buffer, at.position(), open, close)) return false;

  // Starts zero-filled, so the copy below ends with a zero without one being written.
  ScriptBuffer body;
  std::size_t begin = open + 1;
  // Steps over the space behind the brace, or the body would begin with an empty word. For "{ }"
  // this reaches the closing brace and the body stays empty.
  if (begin < close && buffer[begin] == ' ') ++begin;
  if (begin < close) std::memcpy(body.data(), buffer + begin, close - begin);
  // A scan of the enclosing body that starts over (the kind scans) now ends here.
  if (open + 1 < close) std::memset(buffer + open + 1, 0, close - open - 1);

  std::size_t next = close + 1;
  if (buffer[next] == ' ') ++next;
  // Done before the depth test and the build, so the enclosing scan goes on behind the block in
  // either case.
  at.MoveTo(next);

  // Too deep a block counts as read: returning true lets the enclosing scan continue, whereas
  // false would end it.
  if (depth > kMaxNestingDepth) {
    ++state.summary.blocks_passed_over;
    return true;
  }
  // The body and the state belong to this call and its callers, so a factory should take what it
  // needs from the block during BuildObject and not keep the block.
  ObjectBlock block(*kind, std::move(name), container, body, state, depth);
  ++state.summary.objects_built;
  state.factory.BuildObject(block);
  return true;
}

void WalkTopLevel(ReadState& state, ScriptBuffer& stream, ScriptNode* container) {
  WordCursor at(stream.data(), 0);
  while (!at.AtEnd()) {
    const std::string_view word = at.Next();
    if (word == "#DEFINE") {
      // Any other word behind #DEFINE is consumed and ignored. A later LANGUAGE replaces an
      // earlier one.
      if (at.Next() == "LANGUAGE") state.summary.language = std::string(at.Next());
    } else if (word == "OBJECT") {
      // A block that cannot be read leaves no sure place to go on from, so the rest of the script
      // is given up. Objects built before it remain.
      if (!ReadBlock(state, at, container, 1)) {
        state.summary.stopped = true;
        return;
      }
    }
  }
}

// One value per action, not per word: COLOR_DEFAULT and COLOR_STATE_A both lead to Colour0.
enum class Common {
  Target,
  Left,
  Top,
  Width,
  Height,
  MinimumWidth,
  MinimumHeight,
  MaximumWidth,
  MaximumHeight,
  RepeatStart,
  RepeatLength,
  Function,
  Colour0,
  Colour1,
  Colour2,
  Text0,
  Text1,
  Text2,
  Bitmap0,
  Bitmap1,
  Bitmap2,
  Cursor,
  Icon,
  FontName,
  FontSize,
  FontColour,
  PenColour,
  BrushColour,
  Visible,
  Help,
  Popup,
  Type,
  Object,
  None,
};

struct CommonKeyword {
  const char* word;
  Common keyword;
};

// A new keyword needs a row here, a case in RunCommonScan and a row in kKeywordTable of
// script_grammar.cpp.
constexpr CommonKeyword kCommonKeywords[] = {
    {"TARGET", Common::Target},
    {"LEFT", Common::Left},
    {"TOP", Common::Top},
    {"WIDTH", Common::Width},
    {"HEIGHT", Common::Height},
    {"MINIMUMWIDTH", Common::MinimumWidth},
    {"MINIMUMHEIGHT", Common::MinimumHeight},
    {"MAXIMUMWIDTH", Common::MaximumWidth},
    {"MAXIMUMHEIGHT", Common::MaximumHeight},
    {"REPEATSTART", Common::RepeatStart},
    {"REPEATLENGTH", Common::RepeatLength},
    {"FUNCTION", Common::Function},
    {"COLOR_DEFAULT", Common::Colour0},
    {"COLOR_STATE_A", Common::Colour0},
    {"COLOR_ACTION", Common::Colour1},
    {"COLOR_STATE_B", Common::Colour1},
    {"COLOR_STATE_C", Common::Colour2},
    {"TEXT_DEFAULT", Common::Text0},
    {"TEXT_STATE_A", Common::Text0},
    {"TEXT_ACTION", Common::Text1},
    {"TEXT_STATE_B", Common::Text1},
    {"TEXT_STATE_C", Common::Text2},
    {"BITMAP_DEFAULT", Common::Bitmap0},
    {"BITMAP_STATE_A", Common::Bitmap0},
    {"BITMAP_ACTION", Common::Bitmap1},
    {"BITMAP_STATE_B", Common::Bitmap1},
    {"BITMAP_BACKGROUND", Common::Bitmap2},
    {"BITMAP_STATE_C", Common::Bitmap2},
    {"CURSOR", Common::Cursor},
    {"ICON", Common::Icon},
    {"FONT_NAME", Common::FontName},
    {"FONT_SIZE", Common::FontSize},
    {"FONT_COLOR", Common::FontColour},
    {"PEN_COLOR", Common::PenColour},
    {"BRUSH_COLOR", Common::BrushColour},
    {"VISIBLE", Common::Visible},
    {"HELP", Common::Help},
    {"POPUP", Common::Popup},
    {"TYPE", Common::Type},
    {"OBJECT", Common::Object},
};

}  // namespace

// Includes the aliases and also OBJECT, which has no row in the grammar's keyword table.
std::vector<std::string_view> CommonScanWords() {
  std::vector<std::string_view> words;
  for (const CommonKeyword& k : kCommonKeywords) words.emplace_back(k.word);
  return words;
}

namespace {

Common FindCommonKeyword(std::string_view word) {
  for (const CommonKeyword& k : kCommonKeywords) {
    if (word == k.word) return k.keyword;
  }
  return Common::None;
}

// Called once per flag. Draw type, anchoring and justification are separate fields, so TILE |
// ALIGNB | LEFTJUSTIFY sets all three, while a second draw word replaces the first. Flags of a
// kind match nothing here and change nothing.
void ApplyCommonType(std::string_view value, CommonProperties& p) {
  struct DrawWord {
    const char* word;
    DrawType type;
  };
  static constexpr DrawWord kDrawWords[] = {
      {"BITMAP", DrawType::Bitmap}, {"TILE", DrawType::Tile},       {"FREETILE", DrawType::FreeTile},
      {"HBAR", DrawType::HBar},     {"VBAR", DrawType::VBar},       {"PATTERN", DrawType::Pattern},
      {"LABEL", DrawType::Label},
  };
  struct AnchorWord {
    const char* word;
    Anchoring anchoring;
  };
  static constexpr AnchorWord kAnchorWords[] = {
      {"ALIGNABCD", Anchoring::ABCD}, {"ALIGNB", Anchoring::B},   {"ALIGNC", Anchoring::C},
      {"ALIGND", Anchoring::D},       {"ALIGNAB", Anchoring::AB}, {"ALIGNBC", Anchoring::BC},
      {"ALIGNCD", Anchoring::CD},     {"ALIGNDA", Anchoring::DA},
  };
  for (const DrawWord& d : kDrawWords) {
    if (value == d.word) {
      p.draw_type = d.type;
      return;
    }
  }
  for (const AnchorWord& a : kAnchorWords) {
    if (value == a.word) {
      p.anchoring = a.anchoring;
      return;
    }
  }
  if (value == "LEFTJUSTIFY") p.justify = 1;
  if (value == "CENTERJUSTIFY") p.justify = 0;
}

// A scan that a kind runs over its body up to the first zero.
template <typename OnKeyword>
void ScanBody(const ObjectBlock& block, OnKeyword&& on_keyword) {
  // The callback gets the cursor and moves it past the values it reads. Words it does not know are
  // passed one at a time, the values of other keywords included.
  WordCursor at = block.Body();
  while (!at.AtEnd()) on_keyword(at.Next(), at);
}

}  // namespace

// ---- buffers and words ----

ScriptBuffer::ScriptBuffer() : bytes_(new char[kScriptBufferSize]()) {}

std::string_view ScriptBuffer::text() const { return std::string_view(bytes_.get()); }

// Passing word_lines also yields the source line of each word, so a caller can trace a word back
// to the script.
void BuildWordStream(std::string_view script, ScriptBuffer& stream, std::vector<int>* word_lines) {
  if (word_lines != nullptr) word_lines->clear();
  char* out = stream.data();
  // The stream may have been used before, and leftovers would follow the new text, because nothing
  // else writes the closing zero.
  std::memset(out, 0, kScriptBufferSize);
  const std::size_t end = std::min(script.find('\0'), script.size());
  std::size_t used = 0;
  std::size_t i = 0;
  int line_number = 1;
  while (i < end) {
    // One byte longer than the longest line and zero-filled, which AppendLineWords relies on when
    // it looks one character ahead.
    char line[kMaxLineLength + 1] = {};
    std::size_t length = 0;
    while (i < end && script[i] != '\r' && script[i] != '\n') {
      // Characters beyond kMaxLineLength are read but not kept. Tabs become spaces, the only blank
      // the word splitter knows.
      if (length < kMaxLineLength) line[length++] = script[i] == '\t' ? ' ' : script[i];
      ++i;
    }
    const std::size_t line_end = i;
    while (i < end && (script[i] == '\r' || script[i] == '\n')) ++i;
    if (!AppendLineWords(line, length, out, used, line_number, word_lines)) return;
    // Counted after the words are stored, so they carry the number of their own line; blank lines
    // in the run are counted here too.
    line_number += LineBreaks(script.substr(line_end, i - line_end));
  }
}

std::vector<std::string> StreamWords(std::string_view stream) {
  std::vector<std::string> words;
  // The cursor needs a writable, zero-ended buffer, and the words are returned as strings because
  // their views would die with this copy.
  std::string copy(stream.substr(0, stream.find('\0')));
  copy.push_back('\0');
  WordCursor at(copy.data(), 0);
  while (!at.AtEnd()) words.emplace_back(at.Next());
  return words;
}

// Passes exactly one space behind the word, which fits a stream with single spaces. At the end it
// returns an empty word, so the value readers can run short without a test of their own. The view
// points into the buffer and changes if that part is blanked.
std::string_view WordCursor::Next() {
  if (AtEnd()) return {};
  const std::size_t begin = position_;
  while (buffer_[position_] != '\0' && buffer_[position_] != ' ') ++position_;
  std::string_view word(buffer_ + begin, position_ - begin);
  if (buffer_[position_] == ' ') ++position_;
  return word;
}

// ---- value readers ----

int ParseInteger(std::string_view word) {
  // Reads an optional sign and the digits up to the first other character: 12px gives 12, while
  // FIT, a lone minus and an empty word give 0.
  std::size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
    negative = word[i] == '-';
    ++i;
  }
  std::int64_t value = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    // Holding the value at 2147483648 keeps the next multiplication far from overflow. The one
    // above INT_MAX is needed for INT_MIN: -99999999999 ends at -2147483648 and the positive
    // number at 2147483647.
    value = std::min<std::int64_t>(value * 10 + (word[i] - '0'), std::int64_t{INT_MAX} + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Skips one word, normally the equals sign, without checking it. The same step skips the comma
// before a second number, which ScanWindow uses for FULLSCREEN = 800 , 600.
int ReadInteger(WordCursor& at) {
  at.Next();
  return ParseInteger(at.Next());
}

std::string_view ReadWord(WordCursor& at) {
  at.Next();
  return at.Next();
}

std::string ReadField(WordCursor& at) { return CutToField(ReadWord(at)); }

// A neutral tint leaves the numbers alone. Otherwise a component is first raised to 50, since
// black times a percentage would stay black: 0 at 120 percent gives 60, and 200 at 150 percent
// gives 300, cut to 255.
Colour ScriptColour(int red, int green, int blue, const TintPercent& tint) {
  if (tint.IsNeutral()) return MakeColour(red, green, blue);
  auto tinted = [](int component, int percent) {
    // Widened to 64 bits because a parsed component can be as large as INT_MAX before it is
    // multiplied.
    const std::int64_t raised = std::max(component, 50);
    return static_cast<int>(std::clamp<std::int64_t>(raised * percent / 100, 0, 255));
  };
  return MakeColour(tinted(red, tint.red), tinted(green, tint.green), tinted(blue, tint.blue));
}

Colour ReadColour(WordCursor& at, const TintPercent& tint) {
  // Takes seven words by position, from the equals sign to the semicolon. With a component left
  // out, the words of the next keyword are consumed instead.
  at.Next();
  const int red = ParseInteger(at.Next());
  at.Next();
  const int green = ParseInteger(at.Next());
  at.Next();
  const int blue = ParseInteger(at.Next());
  at.Next();
  return ScriptColour(red, green, blue, tint);
}

// Expects value and separator in turn: TILE | ALIGNB ; calls on_value twice and stops at the
// semicolon. Any other separator continues the list.
void ReadList(WordCursor& at, const std::function<void(std::string_view)>& on_value) {
  at.Next();
  while (!at.AtEnd()) {
    on_value(at.Next());
    if (at.Next() == ";") return;
  }
}

// Joins the two parts as they are, so the directory has to end with its own separator.
std::string ReadFilePath(WordCursor& at, std::string_view skin_directory) {
  std::string path(skin_directory);
  path += ReadWord(at);
  return path;
}

TargetPath SplitTargetPath(std::string_view word) {
  TargetPath path;
  if (word.empty()) return path;
  std::size_t begin = 0;
  // Parts beyond kMaxTargetComponents are dropped. A word ending in a dot gets an empty last part:
  // "A." gives "A" and "".
  while (path.count < kMaxTargetComponents) {
    const std::size_t dot = word.find('.', begin);
    path.components[path.count++] = CutToField(word.substr(begin, dot - begin));
    if (dot == std::string_view::npos) break;
    begin = dot + 1;
  }
  return path;
}

TargetPath ReadTargetPath(WordCursor& at) { return SplitTargetPath(ReadWord(at)); }

Dimension ReadDimension(WordCursor& at) {
  const std::string_view word = ReadWord(at);
  // The 0 is a placeholder until RunCommonScan puts in the picture's size after the body has been
  // read.
  if (word == "FIT") return {0, true};
  return {ParseInteger(word), false};
}

// ---- reading ----

const SkinContext& ObjectBlock::skin() const { return state_.skin; }

bool ObjectBlock::ReadNested(WordCursor& at, ScriptNode* container) const {
  return ReadBlock(state_, at, container, depth_ + 1);
}

ScriptSummary ReadSkinScript(std::string_view script, const SkinContext& skin, ScriptNode* container,
                             ObjectFactory& factory) {
  ScriptSummary summary;
  ReadState state{factory, skin, summary};
  ScriptBuffer stream;
  // The script is cut to what the buffer can hold before it is split, so an object beyond that
  // length is not seen.
  BuildWordStream(script.substr(0, kScriptBufferSize - 1), stream);
  WalkTopLevel(state, stream, container);
  return summary;
}

bool ReadSkin(const SkinContext& skin, ScriptNode* container, ObjectFactory& factory, ScriptFiles& files,
              ScriptSummary* summary) {
  ScriptBuffer file;
  std::size_t length = 0;
  // On failure nothing is built and the caller's summary stays untouched.
  if (!files.ReadPrefix(skin.directory + "UI.TXT", file.data(), kScriptBufferSize - 1, length)) return false;
  length = std::min(length, kScriptBufferSize - 1);
  ScriptSummary result = ReadSkinScript(std::string_view(file.data(), length), skin, container, factory);
  if (summary != nullptr) *summary = std::move(result);
  return true;
}

// ---- common scan ----

int RoundDownToCell(int length, int cell) {
  // With a picture 31 wide the cell is 31 / 3 = 10 and a length of 205 becomes 200. A picture
  // narrower than 3 gives a cell of 0, which keeps the length and avoids dividing by zero.
  if (cell <= 0) return length;
  return length / cell * cell;
}

// Reads the keywords all kinds share, building nested objects on the way, then settles what
// depends on the whole body. The steps behind the loop also run when a nested block ended it
// early.
void RunCommonScan(const ObjectBlock& block, ScriptNode* self, CommonProperties& p, CommonScanHost& host) {
  const SkinContext& skin = block.skin();
  WordCursor at = block.Body();
  bool nested_stop = false;
  while (!nested_stop && !at.AtEnd()) {
    const std::string_view word = at.Next();
    switch (FindCommonKeyword(word)) {
      case Common::Target:
        p.target = ReadTargetPath(at);
        break;
      case Common::Left:
        p.left = ReadInteger(at);
        break;
      case Common::Top:
        p.top = ReadInteger(at);
        break;
      case Common::Width: {
        const Dimension d = ReadDimension(at);
        p.width = d.value;
        // Value and mark are both set each time, so a later WIDTH = 50 cancels an earlier FIT.
        p.fit_width = d.fit;
        break;
      }
      case Common::Height: {
        const Dimension d = ReadDimension(at);
        p.height = d.value;
        p.fit_height = d.fit;
        break;
      }
      case Common::MinimumWidth:
        p.minimum_width = ReadInteger(at);
        break;
      case Common::MinimumHeight:
        p.minimum_height = ReadInteger(at);
        break;
      case Common::MaximumWidth:
        p.maximum_width = ReadInteger(at);
        break;
      case Common::MaximumHeight:
        p.maximum_height = ReadInteger(at);
        break;
      case Common::RepeatStart:
        p.repeat_start = ReadInteger(at);
        break;
      case Common::RepeatLength:
        p.repeat_length = ReadInteger(at);
        break;
      case Common::Function:
        p.function = ReadField(at);
        break;
      case Common::Colour0:
        p.colours[0] = ReadColour(at, skin.tint);
        break;
      case Common::Colour1:
        p.colours[1] = ReadColour(at, skin.tint);
        break;
      case Common::Colour2:
        p.colours[2] = ReadColour(at, skin.tint);
        break;
      case Common::Text0:
        p.texts[0] = ReadField(at);
        // The keyword that comes last among those for slot 0 and the background picture decides
        // the slot, and with it the picture that FIT and TILE measure.
        p.state_slot = 0;
        break;
      case Common::Text1:
        p.texts[1] = ReadField(at);
        break;
      case Common::Text2:
        p.texts[2] = ReadField(at);
        break;
      case Common::Bitmap0:
        host.LoadBitmapFile(0, ReadFilePath(at, skin.directory));
        p.state_slot = 0;
        break;
      case Common::Bitmap1:
        host.LoadBitmapFile(1, ReadFilePath(at, skin.directory));
        break;
      case Common::Bitmap2:
        host.LoadBitmapFile(2, ReadFilePath(at, skin.directory));
        p.state_slot = 2;
        break;
      case Common::Cursor:
        host.LoadCursorFile(ReadFilePath(at, skin.directory));
        break;
      case Common::Icon:
        host.LoadIconFile(ReadFilePath(at, skin.directory));
        break;
      case Common::FontName:
        p.font_name = ReadField(at);
        break;
      case Common::FontSize:
        p.font_size = ReadInteger(at);
        break;
      case Common::FontColour:
        p.font_colour = ReadColour(at, skin.tint);
        break;
      case Common::PenColour:
        p.pen_colour = ReadColour(at, skin.tint);
        break;
      case Common::BrushColour:
        p.brush_colour = ReadColour(at, skin.tint);
        break;
      case Common::Visible:
        if (ReadWord(at) == "FALSE") p.visible = false;
        break;
      case Common::Help:
        p.help = ReadField(at);
        break;
      case Common::Popup:
        p.popup = ReadField(at);
        break;
      case Common::Type:
        // Reading the whole list also keeps the flag POPUP from being taken for the keyword POPUP.
        ReadList(at, [&p](std::string_view value) { ApplyCommonType(value, p); });
        break;
      case Common::Object:
        // A nested block that cannot be read ends this body's scan.
        nested_stop = !block.ReadNested(at, self);
        break;
      case Common::None:
        break;
    }
  }
  // Waits for the end of the body, as BITMAP_DEFAULT may follow HEIGHT = FIT and a later keyword
  // may change the slot.
  if (p.fit_height) p.height = host.BitmapSize(p.state_slot).height;
  if (p.fit_width) p.width = host.BitmapSize(p.state_slot).width;
  host.CreateObjectFont(p);
  // Follows the FIT step so that fitted sizes are rounded too. FREETILE does not pass through here
  // and keeps its sizes.
  if (p.draw_type == DrawType::Tile) {
    const Size picture = host.BitmapSize(p.state_slot);
    p.width = RoundDownToCell(p.width, picture.width / 3);
    p.minimum_width = RoundDownToCell(p.minimum_width, picture.width / 3);
    p.height = RoundDownToCell(p.height, picture.height / 3);
    p.minimum_height = RoundDownToCell(p.minimum_height, picture.height / 3);
  }
  p.last_width = p.width;
  p.last_height = p.height;
}

std::string HelpDisplayText(std::string_view help) {
  std::string shown(help.substr(0, 255));
  std::replace(shown.begin(), shown.end(), '_', ' ');
  return shown;
}

std::optional<std::string> HelpTextTracker::Update(std::string_view help) {
  // Compares the text as written, before the cut to 255 characters and the change of underscores,
  // so nullopt means the display can stay as it is.
  if (help == last_) return std::nullopt;
  last_ = std::string(help);
  return HelpDisplayText(help);
}

std::optional<FontChoice> ChooseObjectFont(const CommonProperties& p, std::string_view interface_font_name,
                                     int interface_font_size, bool is_info_display) {
  FontChoice font{p.font_name, p.font_size};
  // An INFO display keeps the script's font. For the others a script size of 0 with an interface
  // size of 14 gives a font of 14; without an interface size there is none.
  if (!is_info_display) {
    if (!interface_font_name.empty()) font.face = std::string(interface_font_name);
    if (interface_font_size > 0) font.size = interface_font_size;
  }
  if (font.size <= 0) return std::nullopt;
  return font;
}

// ---- kind scans ----

void ScanWindow(const ObjectBlock& block, WindowProperties& w) {
  // The CAN flags add up, while the modes share one field and the last wins. LIRABAR and
  // FULLSCREEN also grant the matching ability, so a window that starts in such a mode has it
  // without a second flag.
  ScanBody(block, [&w](std::string_view word, WordCursor& at) {
    if (word == "FULLSCREEN") {
      w.full_screen_width = ReadInteger(at);
      w.full_screen_height = ReadInteger(at);
    } else if (word == "TYPE") {
      ReadList(at, [&w](std::string_view v) {
        if (v == "CANMOVE") w.can_move = true;
        else if (v == "CANSIZE") w.can_size = true;
        else if (v == "CANLIRABAR") w.can_bar = true;
        else if (v == "CANFULLSCREEN") w.can_full_screen = true;
        else if (v == "TRANSPARENT") w.transparent = true;
        else if (v == "ACCEPTFILES") w.accept_files = true;
        else if (v == "FASTMOVE") w.fast_move = true;
        else if (v == "ALWAYSONTOP") w.always_on_top = true;
        else if (v == "DOCKING") w.mode = WindowMode::Docking;
        else if (v == "AUTOHIDE") w.mode = WindowMode::AutoHide;
        else if (v == "POPUP") w.mode = WindowMode::Popup;
        else if (v == "LIRABAR") {
          w.mode = WindowMode::Bar;
          w.can_bar = true;
        } else if (v == "FULLSCREEN") {
          w.mode = WindowMode::FullScreen;
          w.can_full_screen = true;
        }
      });
    }
  });
}

void ScanButton(const ObjectBlock& block, ButtonProperties& b, CommonProperties& common) {
  ScanBody(block, [&](std::string_view word, WordCursor& at) {
    if (word == "STATE") {
      const std::string_view value = ReadWord(at);
      if (value == "DOWN") b.state = 1;
      else if (value == "UP") b.state = 0;
      else return;
      // Keeps the current picture in step with the state; an unknown word leaves both as they
      // were.
      common.state_slot = b.state;
    } else if (word == "TYPE") {
      ReadList(at, [&b](std::string_view v) {
        if (v == "PUSHBUTTON") b.behaviour = ButtonBehaviour::Push;
        else if (v == "DOUBLESTATEBUTTON") b.behaviour = ButtonBehaviour::DoubleState;
        else if (v == "TRIPLESTATEBUTTON") b.behaviour = ButtonBehaviour::TripleState;
        else if (v == "GROUPBUTTON") b.behaviour = ButtonBehaviour::Group;
        else if (v == "LITWHENPLAYING") b.lit_when = PlayerStateLight::Playing;
        else if (v == "LITWHENPAUSED") b.lit_when = PlayerStateLight::Paused;
      });
    } else if (word == "GROUP") {
      b.group_count = 0;  // a later GROUP replaces the earlier list
      ReadList(at, [&b](std::string_view v) {
        // Entries beyond kMaxGroupEntries are read past but not stored.
        if (b.group_count < kMaxGroupEntries) b.group[b.group_count++] = SplitTargetPath(v);
      });
    }
  });
}

void ScanDisplay(const ObjectBlock& block, DisplayProperties& d) {
  ScanBody(block, [&d](std::string_view word, WordCursor& at) {
    if (word == "GAP_A") {
      d.gap_a = ReadInteger(at);
    } else if (word == "GAP_B") {
      d.gap_b = ReadInteger(at);
    } else if (word == "TEXT") {
      // Copied into a string because the word is a view into the body's buffer.
      d.text = std::string(ReadWord(at));
    } else if (word == "TYPE") {
      ReadList(at, [&d](std::string_view v) {
        if (v == "TIME") d.type = DisplayType::Time;
        else if (v == "TEXT") d.type = DisplayType::Text;
        else if (v == "INFO") d.type = DisplayType::Info;
        else if (v == "WAVE") d.type = DisplayType::Wave;
        else if (v == "HORIZONTAL") d.layout = 1;
        else if (v == "VERTICAL") d.layout = 0;
      });
    }
  });
}

void ScanSlider(const ObjectBlock& block, SliderProperties& s) {
  ScanBody(block, [&s](std::string_view word, WordCursor& at) {
    if (word == "VALUE") {
      s.value = static_cast<float>(ReadInteger(at));
    } else if (word == "RESOLUTION") {
      s.resolution = ReadInteger(at);
    } else if (word == "DIRECTION") {
      const std::string_view v = ReadWord(at);
      if (v == "HORIZONTAL") s.geometry = SliderGeometry::Horizontal;
      else if (v == "VERTICAL") s.geometry = SliderGeometry::Vertical;
      else if (v == "HORIZONTALRECT") s.geometry = SliderGeometry::HorizontalRect;
      else if (v == "VERTICALRECT") s.geometry = SliderGeometry::VerticalRect;
    } else if (word == "WAYPOINT") {
      s.way_point_count = 0;  // a later WAYPOINT replaces the earlier path
      at.Next();
      while (!at.AtEnd()) {
        const std::string_view w = at.Next();
        if (w == ";") break;
        // Closing brackets fall through here. ( 10 , 20 , 0 ) ( 110 , 20 , 100 ) ; gives two
        // points and the semicolon ends the loop.
        if (w != "(") continue;
        WayPoint point;
        point.x = ParseInteger(at.Next());
        at.Next();
        point.y = ParseInteger(at.Next());
        at.Next();
        point.value = static_cast<float>(ParseInteger(at.Next()));
        // Points that do not fit are still read, so the scan goes on behind the whole path.
        if (s.way_point_count < kMaxWayPoints) s.way_points[s.way_point_count++] = point;
      }
    }
  });
}

void ScanEqualizer(const ObjectBlock& block, EqualizerProperties& e) {
  // The skin's tint applies to these colours just as to the common ones.
  const TintPercent tint = block.skin().tint;
  ScanBody(block, [&](std::string_view word, WordCursor& at) {
    if (word == "COLOR_MAXIMUM") e.maximum_colour = ReadColour(at, tint);
    else if (word == "COLOR_MINIMUM") e.minimum_colour = ReadColour(at, tint);
    else if (word == "COLOR_PREAMP") e.preamp_colour = ReadColour(at, tint);
  });
}

void ScanPlaylist(const ObjectBlock& block, PlaylistProperties& p) {
  const TintPercent tint = block.skin().tint;
  ScanBody(block, [&](std::string_view word, WordCursor& at) {
    if (word == "ROW_HEIGHT") p.row_height = ReadInteger(at);
    else if (word == "SHADOW_DEPTH") p.shadow_depth = ReadInteger(at);
    else if (word == "SHADOW_COLOR") p.shadow_colour = ReadColour(at, tint);
    else if (word == "COLOR_ACTIVE") p.active_colour = ReadColour(at, tint);
    else if (word == "COLOR_SELECTED") p.selected_colour = ReadColour(at, tint);
  });
}

void ScanLyric(const ObjectBlock& block, LyricProperties& l) {
  const TintPercent tint = block.skin().tint;
  ScanBody(block, [&](std::string_view word, WordCursor& at) {
    if (word == "ROW_HEIGHT") l.row_height = ReadInteger(at);
    else if (word == "SHADOW_DEPTH") l.shadow_depth = ReadInteger(at);
    else if (word == "SHADOW_COLOR") l.shadow_colour = ReadColour(at, tint);
    else if (word == "HIGHLIGHT_COLOR") l.highlight_colour = ReadColour(at, tint);
  });
}

// ---- kinds and targets ----

namespace {
struct KindName {
  const char* word;
  ObjectKind kind;
};
constexpr KindName kKinds[] = {
    {"WINDOW", ObjectKind::Window},     {"SLIDER", ObjectKind::Slider},       {"DISPLAY", ObjectKind::Display},
    {"BUTTON", ObjectKind::Button},     {"EQUALIZER", ObjectKind::Equalizer}, {"PLAYLIST", ObjectKind::Playlist},
    {"PANEL", ObjectKind::Panel},       {"LYRIC", ObjectKind::Lyric},
};
}  // namespace

// No match makes ReadBlock fail, which ends the scan around the block.
std::optional<ObjectKind> KindFromWord(std::string_view word) {
  for (const KindName& k : kKinds) {
    if (word == k.word) return k.kind;
  }
  return std::nullopt;
}

const char* KindWord(ObjectKind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return k.word;
  }
  return "";
}

// Turns a path into an index among count objects, whose names come from name_at. A single name is
// searched from index 0, a longer path from root_index.
std::optional<std::size_t> ResolveTarget(const TargetPath& path, std::size_t root_index, std::size_t count,
                                         const std::function<std::string_view(std::size_t)>& name_at) {
  if (path.count <= 0) return std::nullopt;
  auto find_from = [&](std::size_t from, std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = from; i < count; ++i) {
      if (name_at(i) == name) return i;
    }
    return std::nullopt;
  };
  if (path.count == 1) return find_from(0, path.components[0]);
  // The first component stands for the own top-level object and is not searched;
  // a path none of whose further components is found stays unresolved.
  std::optional<std::size_t> found;
  // Each part is searched from root_index, not from the part before it, and the last one found
  // wins. For W.P.O with P at 4 and O at 7 the result is 7; without an O it stays 4.
  for (int c = 1; c < path.count && c < kMaxTargetComponents; ++c) {
    if (const auto at = find_from(root_index, path.components[c])) found = at;
  }
  return found;
}

}  // namespace melodeck::skin
