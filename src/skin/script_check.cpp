/*
 * Checks a skin's UI.TXT and reports its mistakes by line, and decides whether the skin can serve
 * as the main one. CheckSkin reads the script and hands it to a Checker, which splits it into
 * words, walks the OBJECT blocks recursively and looks at the pictures and files they name through
 * SkinFiles. Two results come out: the sorted list of problems, and separately the one that keeps
 * the main window from being shown. The list is formatted and written beside the skin, while
 * ChooseMainSkin uses the second result to pick between the stored skin and the fallback.
 */
#include "skin/script_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "skin/commands.h"
#include "skin/script_grammar.h"

namespace melodeck::skin {

namespace {

std::string Quoted(std::string_view word) { return std::string("'") + std::string(word) + "'"; }

// Accepts one optional sign and then digits only, so an empty word and a lone sign fail. Size is
// not judged here; Number compares the parsed value with the keyword's range.
bool IsNumber(std::string_view word) {
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Tells loose punctuation from an unknown keyword: ScanBody steps over one such word, but drops a
// whole statement for an unknown keyword.
bool IsSeparatorWord(std::string_view word) {
  return word.size() == 1 && std::string_view("(),:;={|}").find(word[0]) != std::string_view::npos;
}

std::string ObjectLabel(std::string_view name, ObjectKind kind) {
  return std::string(KindWord(kind)) + " " + std::string(name);
}

// Kinds whose own scan runs after the common scan: it stops at the first
// nested block, so their own keywords must stand before it.
bool OwnScanEndsAtNestedBlock(ObjectKind kind) {
  return kind != ObjectKind::Display && kind != ObjectKind::Slider;
}

// What one block has told so far. CheckValue and CheckPicture fill it in while the body is
// scanned, and FinishObject judges it at the end.
struct ObjectFacts {
  ObjectKind kind = ObjectKind::Panel;
  std::string name;
  int line = 0;
  int width = 0;
  int height = 0;
  bool fit_width = false;
  bool fit_height = false;
  // Index into pictures of the one whose size FIT takes.
  int state_slot = 0;
  std::array<Size, kStateSlots> pictures{};
  std::optional<SkinProblem> blocking;  // the first mistake that keeps it from being shown
};

// Good for one run: Run moves the collected problems out. A block that cannot be delimited ends
// the reading of whatever encloses it, while other mistakes are noted and the scan goes on.
class Checker {
 public:
  Checker(std::string_view script, const SkinContext& skin, SkinFiles& files) : skin_(skin), files_(files) {
    ScriptBuffer stream;
    // Cut to the same length CheckSkin reads from disk, so a script passed in directly is judged
    // by the same limit.
    BuildWordStream(script.substr(0, kScriptBufferSize - 1), stream, &lines_);
    words_ = StreamWords(stream.text());
    // Keeps one line number per word, which LineAt relies on; any that were lacking become 0,
    // which is printed without a line.
    lines_.resize(words_.size());
  }

  SkinCheck Run() {
    WalkTopLevel();
    CheckPopups();
    SkinCheck check;
    // Problems are not found in line order: a missing size is added at the object's first line
    // after its body was scanned, and popups come last. The stable sort keeps the order of finding
    // within a line.
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const SkinProblem& a, const SkinProblem& b) { return a.line < b.line; });
    check.problems = std::move(problems_);
    // A window that was found speaks for itself, even when it has no problem. Otherwise the place
    // where reading stopped explains the absence better than the general message.
    if (main_window_) {
      check.main_window_problem = main_window_problem_;
    } else if (stop_problem_) {
      check.main_window_problem = stop_problem_;
    } else {
      check.main_window_problem = SkinProblem{0, "There is no WINDOW object, so the skin gives no main window."};
    }
    return check;
  }

 private:
  // Past the end this gives an empty word, so callers may look ahead without checking the length.
  std::string_view WordAt(std::size_t i) const { return i < words_.size() ? std::string_view(words_[i]) : ""; }
  int LineAt(std::size_t i) const {
    if (lines_.empty()) return 0;
    // An index past the end takes the last word's line, so a mistake about a word that never came
    // points at the end of the script.
    return lines_[std::min(i, lines_.size() - 1)];
  }
  // The returned reference points into problems_ and may dangle after the next Add, so callers
  // copy it at once.
  const SkinProblem& Add(int line, std::string text) {
    problems_.push_back({line, std::move(text)});
    return problems_.back();
  }

  void WalkTopLevel() {
    std::size_t i = 0;
    // Lets a run of stray words give one report instead of one for each word.
    bool in_stray_run = false;
    while (i < words_.size()) {
      const std::string_view word = words_[i];
      if (word == "#DEFINE") {
        // Skips #DEFINE with the word behind it, or with two words when the first is LANGUAGE. The
        // index may pass the end, which ends the loop.
        i += WordAt(i + 1) == "LANGUAGE" ? 3 : 2;
        in_stray_run = false;
      } else if (word == "OBJECT") {
        in_stray_run = false;
        std::size_t end = 0;
        if (!ReadBlock(i + 1, 1, end)) return;
        i = end;
      } else {
        if (word == "}") {
          Add(LineAt(i), "A } that closes no block; the block before it ended earlier than meant.");
        } else if (!in_stray_run) {
          Add(LineAt(i), Quoted(word) + " stands outside any OBJECT block and is passed over.");
        }
        // A stray } is always reported and also ends the run, so the next stray word is reported
        // again.
        in_stray_run = word != "}";
        ++i;
      }
    }
  }

  // Reads the block behind an OBJECT word at `at`; false when the reader stops there.
  bool ReadBlock(std::size_t at, int depth, std::size_t& end) {
    // The index at is the word behind OBJECT, so at - 1 exists. The name is at at, the kind two
    // words on; the word between them is not looked at.
    const int line = LineAt(at - 1);
    const std::string_view name = WordAt(at);
    const std::string_view kind_word = WordAt(at + 2);
    const std::optional<ObjectKind> kind = KindFromWord(kind_word);
    const std::string rest = depth == 1 ? "nothing after it in the file is read" : "the rest of its enclosing block is not read";
    if (!kind) {
      Stop(LineAt(at + 2), std::string("Unknown kind ") + Quoted(kind_word) + " of OBJECT " + std::string(name) + ": " + rest + ".");
      return false;
    }
    std::size_t open = at + 3;
    while (open < words_.size() && words_[open] != "{") ++open;
    // Counts braces to find the partner of the first one: in { { } } the count goes 1, 2, 1, 0 and
    // stops at the last. The search runs through all remaining words and not just the enclosing
    // block.
    std::size_t close = open;
    int opened = 0;
    for (; close < words_.size(); ++close) {
      if (words_[close] == "{") ++opened;
      if (words_[close] == "}" && --opened == 0) break;
    }
    if (open >= words_.size()) {
      Stop(line, std::string("OBJECT ") + std::string(name) + " has no { } block: " + rest + ".");
      return false;
    }
    if (close >= words_.size()) {
      Stop(LineAt(open), std::string("The { of OBJECT ") + std::string(name) +
                             std::string(" is never closed (a } is missing in it or in a block inside it): ") + rest + ".");
      return false;
    }
    // Set before the depth test, so the caller can step over a block that is nested too deep and
    // go on behind it.
    end = close + 1;
    if (depth > kMaxNestingDepth) {
      Add(line, std::string("OBJECT ") + std::string(name) + " is nested deeper than " + std::to_string(kMaxNestingDepth) +
                    " blocks and is passed over.");
      return true;
    }
    ObjectFacts facts;
    facts.kind = *kind;
    facts.name = std::string(name);
    facts.line = line;
    // Only top-level windows are noted as popup targets, whereas the main window is the first
    // WINDOW at any depth.
    if (*kind == ObjectKind::Window && depth == 1) window_names_.push_back(facts.name);
    const bool is_main = *kind == ObjectKind::Window && !main_window_;
    // Set before the body is scanned, so a WINDOW nested inside cannot take its place, and a stop
    // inside it is not recorded as the reason for a missing window.
    if (is_main) main_window_ = true;
    ScanBody(open + 1, close, depth, facts);
    FinishObject(facts);
    // Only after FinishObject is the answer complete, because a missing size is found there.
    if (is_main) main_window_problem_ = facts.blocking;
    return true;
  }

  void Stop(int line, std::string text) {
    const SkinProblem& problem = Add(line, std::move(text));
    // Only the first stop before any window counts. Should a window still turn up later, Run
    // ignores this one.
    if (!main_window_ && !stop_problem_) stop_problem_ = problem;
  }

  // Goes through one body statement by statement. Each turn moves i forward by at least one word,
  // whatever the mistake, so the loop ends.
  void ScanBody(std::size_t begin, std::size_t end, int depth, ObjectFacts& facts) {
    bool after_nested = false;
    std::size_t i = begin;
    while (i < end) {
      const std::string_view word = words_[i];
      if (word == "OBJECT") {
        after_nested = true;
        std::size_t block_end = 0;
        // The rest of this body is left unread, but ReadBlock already knows its closing brace, so
        // reading resumes behind it.
        if (!ReadBlock(i + 1, depth + 1, block_end)) return;
        i = block_end;
        continue;
      }
      const KeywordEntry* keyword = FindKeyword(facts.kind, word);
      if (keyword == nullptr) {
        if (IsSeparatorWord(word)) {
          Add(LineAt(i), std::string("A stray ") + Quoted(word) + " in " + ObjectLabel(facts.name, facts.kind) + ".");
          ++i;
        } else {
          Add(LineAt(i), std::string("Unknown keyword ") + Quoted(word) + " in " + ObjectLabel(facts.name, facts.kind) +
                             "; it is passed over.");
          // Drops the whole statement, so its values are not reported as unknown keywords in turn.
          i = StatementEnd(i + 1, end);
        }
        continue;
      }
      // Keywords shared by every kind are exempt, since the common scan reads them anywhere. After
      // the warning the value is still checked and recorded.
      if (after_nested && keyword->kinds != kEveryKind && OwnScanEndsAtNestedBlock(facts.kind)) {
        Add(LineAt(i), std::string(keyword->word) + " stands after a nested OBJECT block, where " +
                           ObjectLabel(facts.name, facts.kind) + " does not read it; write it before the first OBJECT.");
      }
      const std::string key(keyword->word);
      // A missing = is only reported; the word in its place is skipped as if it were one.
      if (i + 1 >= end || (words_[i + 1] != "=" && words_[i + 1] != ":")) Add(LineAt(i), key + " is not followed by =.");
      std::vector<std::string_view> values;
      std::size_t next = 0;
      if (const std::size_t words = FixedWords(keyword->form); words > 0) {
        // The reader takes a fixed run of words (every other one a value) and
        // passes over the ";" behind it.
        for (std::size_t v = i + 2; v <= i + words && v < end; v += 2) values.push_back(words_[v]);
        // Cut to the body's end, so a statement broken off there cannot reach into the closing
        // brace. Without a ; the next turn begins at the word found here, which is how WIDTH = 10
        // HEIGHT = 20 ; still has its HEIGHT read.
        next = std::min(i + words + 1, end);
        if (next < end && words_[next] == ";") {
          ++next;
        } else {
          Add(LineAt(i), key + " has no ; at its end.");
        }
      } else {
        // A list runs to its ";".
        next = StatementEnd(i + 1, end);
        // When nothing follows the keyword, next is i + 1 and the word before it would be the
        // keyword itself, hence the first test.
        const bool has_semicolon = next > i + 1 && words_[next - 1] == ";";
        if (!has_semicolon) Add(LineAt(i), key + " has no ; at its end.");
        // Unlike the fixed forms, a list keeps its separators among the values; the Flags, Group
        // and WayPoints checks count on their positions.
        for (std::size_t v = i + 2; v < next - (has_semicolon ? 1 : 0); ++v) values.push_back(words_[v]);
      }
      CheckValue(*keyword, values, LineAt(i), facts);
      i = next;
    }
  }

  // Words after a keyword that the reader takes whatever they are: "=" and
  // the values with their separators; 0 for lists.
  static std::size_t FixedWords(ValueForm form) {
    switch (form) {
      case ValueForm::Rgb: return 6;
      case ValueForm::Pair: return 4;
      case ValueForm::Flags:
      case ValueForm::Group:
      case ValueForm::WayPoints: return 0;
      default: return 2;
    }
  }

  // The index behind the ';' that ends a statement, or of the word that ends
  // it early (a nested OBJECT, the end of the body).
  std::size_t StatementEnd(std::size_t from, std::size_t end) const {
    for (std::size_t i = from; i < end; ++i) {
      if (words_[i] == ";") return i + 1;
      if (words_[i] == "OBJECT") return i;
    }
    return end;
  }

  // Returns nothing for a word that is no number, but returns an out-of-range value after
  // reporting it. Only dimensions pass facts_for_size, so a bad colour or coordinate is reported
  // without keeping the object from being shown. The first blocking mistake is kept.
  std::optional<int> Number(const KeywordEntry& keyword, std::string_view word, int line, int minimum, int maximum,
                            ObjectFacts* facts_for_size = nullptr) {
    if (!IsNumber(word)) {
      const SkinProblem& p = Add(line, std::string(keyword.word) + " = " + std::string(word) +
                                           ": not a number (it reads as 0).");
      if (facts_for_size != nullptr && !facts_for_size->blocking) facts_for_size->blocking = p;
      return std::nullopt;
    }
    const int value = ParseInteger(word);
    if (value < minimum || value > maximum) {
      const SkinProblem& p = Add(line, std::string(keyword.word) + " = " + std::string(word) + " is out of range (" +
                                           std::to_string(minimum) + " to " + std::to_string(maximum) + ").");
      if (facts_for_size != nullptr && !facts_for_size->blocking) facts_for_size->blocking = p;
    }
    return value;
  }

  void CheckValue(const KeywordEntry& keyword, const std::vector<std::string_view>& values, int line,
                  ObjectFacts& facts) {
    const std::string key(keyword.word);
    // Leaving here means every case below has at least one value; the cases needing more test the
    // count themselves.
    if (values.empty()) {
      Add(line, key + " has no value.");
      return;
    }
    const std::string_view first = values.front();
    switch (keyword.form) {
      case ValueForm::Integer:
        Number(keyword, first, line, keyword.minimum, keyword.maximum);
        break;
      case ValueForm::Dimension: {
        const bool is_width = keyword.word == "WIDTH";
        bool& fit = is_width ? facts.fit_width : facts.fit_height;
        int& length = is_width ? facts.width : facts.height;
        // FIT is only noted, because the picture may be named later in the block; FinishObject
        // looks up the size. A later plain number for the same side clears it again.
        fit = first == "FIT";
        if (!fit) length = Number(keyword, first, line, keyword.minimum, keyword.maximum, &facts).value_or(0);
        break;
      }
      case ValueForm::Rgb:
        if (values.size() < 3) {
          Add(line, key + " needs three numbers: red , green , blue.");
          break;
        }
        for (std::size_t c = 0; c < 3; ++c) Number(keyword, values[c], line, keyword.minimum, keyword.maximum);
        break;
      case ValueForm::Text:
        // TEXT has no length limit here. Other text values may fill kFieldLength exactly before
        // they are reported.
        if (keyword.word != "TEXT" && first.size() > kFieldLength) {
          Add(line, key + " is longer than " + std::to_string(kFieldLength) + " characters and is cut.");
        }
        break;
      case ValueForm::Picture:
        CheckPicture(keyword, first, line, facts);
        break;
      case ValueForm::File:
        // The name is simply appended, so the directory must end with its separator.
        if (!files_.FileExists(skin_.directory + std::string(first))) {
          Add(line, std::string("The file ") + Quoted(first) + " of " + key + " is missing.");
        }
        break;
      case ValueForm::Flags:
      case ValueForm::Group:
        for (std::size_t f = 0; f < values.size(); ++f) {
          // In A | B the values stand at 0 and 2 and the separator at 1, so odd positions must
          // hold a separator.
          if (f % 2 == 1) {
            if (values[f] == "|" || values[f] == ",") continue;
            // The reader reads value and separator pairs until the separator is ";".
            Add(line, key + " has no ; at its end: the list runs on into " + Quoted(values[f]) + ".");
            // Leaves the loop after one report, since the words from here on belong to the next
            // statement.
            break;
          }
          // Group members are not compared with anything; only TYPE flags have a table to look in.
          if (keyword.form == ValueForm::Flags && FindTypeFlag(facts.kind, values[f]) == nullptr) {
            Add(line, std::string("Unknown TYPE flag ") + Quoted(values[f]) + " for " + ObjectLabel(facts.name, facts.kind) + ".");
          }
        }
        break;
      case ValueForm::Choice:
        // The report lists every allowed word, joined by commas.
        if (std::find(keyword.choices.begin(), keyword.choices.end(), first) == keyword.choices.end()) {
          std::string choices;
          for (std::string_view choice : keyword.choices) {
            if (!choices.empty()) choices += ", ";
            choices += choice;
          }
          Add(line, key + " = " + std::string(first) + " is none of " + choices + ".");
        }
        break;
      case ValueForm::Function:
        if (CommandFromName(first) == Command::None) {
          Add(line, std::string("Unknown FUNCTION ") + Quoted(first) + ": the object does nothing.");
        }
        break;
      case ValueForm::Popup:
        popups_.push_back({line, std::string(first)});
        break;
      case ValueForm::Pair:
        if (values.size() < 2) {
          Add(line, key + " needs two numbers: width , height.");
          break;
        }
        Number(keyword, values[0], line, keyword.minimum, keyword.maximum);
        Number(keyword, values[1], line, keyword.minimum, keyword.maximum);
        break;
      case ValueForm::WayPoints: {
        int points = 0;
        for (std::size_t v = 0; v < values.size(); ++v) {
          if (values[v] != "(") continue;
          ++points;
          // From the opening bracket x, y and value stand at distances 1, 3 and 5, with the commas
          // between. A point that is cut short is reported once and its remaining numbers are left
          // out.
          for (std::size_t c = 1; c <= 5; c += 2) {
            if (v + c >= values.size()) {
              Add(line, "A WAYPOINT point needs three numbers: ( x , y , value ).");
              break;
            }
            Number(keyword, values[v + c], line, keyword.minimum, keyword.maximum);
          }
        }
        if (points == 0) Add(line, "WAYPOINT has no point ( x , y , value ).");
        // Points beyond the limit have had their numbers checked too; this only adds that they are
        // not read.
        if (points > kMaxWayPoints) {
          Add(line, std::string("WAYPOINT has ") + std::to_string(points) + " points; only the first " +
                        std::to_string(kMaxWayPoints) + " are read.");
        }
        break;
      }
      case ValueForm::Target:
        break;
    }
  }

  // Sorts the picture into its slot and asks SkinFiles for its size. Picture keywords not named
  // here go to slot 0.
  void CheckPicture(const KeywordEntry& keyword, std::string_view file, int line, ObjectFacts& facts) {
    int slot = 0;
    if (keyword.word == "BITMAP_ACTION" || keyword.word == "BITMAP_STATE_B") slot = 1;
    if (keyword.word == "BITMAP_BACKGROUND" || keyword.word == "BITMAP_STATE_C") slot = 2;
    // Slot 1 never decides the size; the last one named of the others does. A slot 0 picture of
    // 100 x 20 followed by a BITMAP_BACKGROUND of 120 x 30 makes FIT 120 x 30.
    if (slot != 1) facts.state_slot = slot;
    const PictureLook look = files_.LookAtPicture(skin_.directory + std::string(file));
    // An unread picture leaves a zero size, also over an earlier picture in the same slot.
    facts.pictures[static_cast<std::size_t>(slot)] = look.state == PictureState::Read ? look.size : Size{};
    if (look.state == PictureState::Read) return;
    const std::string what = look.state == PictureState::Missing ? " is missing." : " is no BMP picture the player can read.";
    const SkinProblem& p = Add(line, std::string("The picture ") + Quoted(file) + " of " + std::string(keyword.word) + what);
    // Any picture that cannot be read blocks the object, whichever slot it belongs to and whether
    // or not FIT is used.
    if (!facts.blocking) facts.blocking = p;
  }

  // Works out the final size once the whole body is known, taking each side on its own: WIDTH may
  // be FIT while HEIGHT is a number.
  void FinishObject(ObjectFacts& facts) {
    const Size picture = facts.pictures[static_cast<std::size_t>(facts.state_slot)];
    const int width = facts.fit_width ? picture.width : facts.width;
    const int height = facts.fit_height ? picture.height : facts.height;
    if (width > 0 && height > 0) return;
    const SkinProblem problem{facts.line, ObjectLabel(facts.name, facts.kind) + " has no size (" +
                                              std::to_string(width) + " x " + std::to_string(height) +
                                              "), so it cannot be shown."};
    // An object already blocked, say by an unreadable picture that leaves FIT at 0, gets no second
    // report for what follows from the first.
    if (!facts.blocking) {
      facts.blocking = problem;
      problems_.push_back(problem);
    }
  }

  // Runs after the walk because a POPUP may name a window defined further down. A menu name or a
  // top-level window of the script satisfies it.
  void CheckPopups() {
    for (const SkinProblem& popup : popups_) {
      if (IsPopupMenuName(popup.text)) continue;
      if (std::find(window_names_.begin(), window_names_.end(), popup.text) != window_names_.end()) continue;
      Add(popup.line, std::string("POPUP ") + Quoted(popup.text) + " names no menu and no WINDOW of this skin.");
    }
  }

  const SkinContext& skin_;
  SkinFiles& files_;
  // The scan passes string views into these words around, so the vector must not change after the
  // constructor.
  std::vector<std::string> words_;
  std::vector<int> lines_;
  std::vector<SkinProblem> problems_;
  std::vector<SkinProblem> popups_;  // line and name, judged once every window is known
  std::vector<std::string> window_names_;
  bool main_window_ = false;
  std::optional<SkinProblem> main_window_problem_;
  std::optional<SkinProblem> stop_problem_;
};

// Puts the lowest byte first, as BMP stores numbers: 28 00 00 00 in hex gives 40. The cast to
// unsigned char keeps bytes from 80 hex up from being sign-extended. The caller must make sure
// four bytes are there.
std::uint32_t Little32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

std::uint16_t Little16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

// Reads the size from a BMP header and gives nothing when the header does not hold together or the
// pixel data does not fit in the bytes. The height comes back positive whichever way the rows are
// stored.
std::optional<Size> BmpPictureSize(std::string_view bytes) {
  constexpr std::size_t kFileHeader = 14;
  // These 26 bytes cover all reads of the short header, the last at 24 and 25. The longer header
  // has its own length test below.
  if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const std::uint32_t pixel_offset = Little32(bytes, 10);
  const std::uint32_t header_size = Little32(bytes, 14);
  std::int64_t width = 0;
  std::int64_t height = 0;
  int planes = 0;
  int bits = 0;
  std::uint32_t compression = 0;
  // The 12-byte header stores the size as unsigned 16-bit numbers; the longer ones use signed
  // 32-bit numbers.
  if (header_size == 12) {
    width = Little16(bytes, 18);
    height = Little16(bytes, 20);
    planes = Little16(bytes, 22);
    bits = Little16(bytes, 24);
  } else if (header_size >= 40 && bytes.size() >= kFileHeader + 40) {
    width = static_cast<std::int32_t>(Little32(bytes, 18));
    height = static_cast<std::int32_t>(Little32(bytes, 22));
    planes = Little16(bytes, 26);
    bits = Little16(bytes, 28);
    compression = Little32(bytes, 30);
  } else {
    return std::nullopt;
  }
  const bool known_bits = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (planes != 1 || !known_bits || width <= 0 || height == 0 || compression > 3) return std::nullopt;
  // A negative height means the rows are stored from the top down. In 64 bits even the lowest
  // 32-bit value can be negated.
  const std::int64_t rows = height < 0 ? -height : height;
  if (width > 65535 || rows > 65535) return std::nullopt;
  if (pixel_offset >= bytes.size()) return std::nullopt;
  const bool uncompressed = compression == 0 || compression == 3;
  // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4
  // gives 32 bytes.
  const std::int64_t stride = (width * bits + 31) / 32 * 4;
  // Compression 1 and 2 are run-length coded, so their data length cannot be worked out from the
  // size and is not tested.
  if (uncompressed && pixel_offset + stride * rows > static_cast<std::int64_t>(bytes.size())) return std::nullopt;
  return Size{static_cast<int>(width), static_cast<int>(rows)};
}

// Reads the whole file, not just the header, because BmpPictureSize compares the pixel data with
// the number of bytes. A file that cannot be opened counts as missing, whatever the reason.
PictureLook DiskSkinFiles::LookAtPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {PictureState::Missing, {}};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<Size> size = BmpPictureSize(bytes);
  if (!size) return {PictureState::Unreadable, {}};
  return {PictureState::Read, *size};
}

bool DiskSkinFiles::FileExists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in);
}

SkinCheck CheckSkinScript(std::string_view script, const SkinContext& skin, SkinFiles& files) {
  return Checker(script, skin, files).Run();
}

SkinCheck CheckSkin(const SkinContext& skin, ScriptFiles& scripts, SkinFiles& files) {
  ScriptBuffer file;
  std::size_t length = 0;
  if (!scripts.ReadPrefix(skin.directory + "UI.TXT", file.data(), kScriptBufferSize - 1, length)) {
    SkinCheck check;
    // Tells an unreadable script from a faulty one; ChooseMainSkin treats the two differently.
    check.script_read = false;
    check.problems.push_back({0, "UI.TXT cannot be read."});
    check.main_window_problem = check.problems.front();
    return check;
  }
  // Keeps the view within the buffer, whatever length was reported.
  length = std::min(length, kScriptBufferSize - 1);
  return CheckSkinScript(std::string_view(file.data(), length), skin, files);
}

std::string FormatSkinProblems(std::string_view file_name, const std::vector<SkinProblem>& problems) {
  std::string text;
  for (const SkinProblem& problem : problems) {
    text += file_name;
    if (problem.line > 0) text += std::string(" line ") + std::to_string(problem.line);
    text += std::string(": ") + problem.text + "\r\n";
  }
  return text;
}

bool WriteSkinCheckFile(const std::string& skin_directory, const std::vector<SkinProblem>& problems) {
  const std::string path = skin_directory + kSkinCheckFileName;
  if (problems.empty()) {
    // A list left by an earlier check must go once the skin has no problems. The result is
    // ignored, since usually there is no such file.
    std::remove(path.c_str());
    return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << FormatSkinProblems("UI.TXT", problems);
  // Closing flushes what is still buffered, so a write that fails only then also shows in the
  // result. A file that could not be opened gives false as well.
  out.close();
  return static_cast<bool>(out);
}

std::optional<std::string> MainSkinProblem(const std::string& skin_name, const SkinCheck& check) {
  // No main window problem means no message, even when the check found other mistakes.
  if (!check.main_window_problem) return std::nullopt;
  const SkinProblem& problem = *check.main_window_problem;
  std::string where = "UI.TXT";
  if (problem.line > 0) where += std::string(" line ") + std::to_string(problem.line);
  return std::string("The main skin ") + skin_name + " gives no main window that can be shown. " + where + ": " + problem.text;
}

// Picks the skin to show now, with a message for the user when it differs from the stored one. The
// stored setting is not touched here.
MainSkinChoice ChooseMainSkin(const std::string& skins_directory, const std::string& stored,
                              const std::string& fallback, ScriptFiles& scripts, SkinFiles& files) {
  // The fallback is not checked, as there would be nothing left to fall back to.
  if (stored == fallback) return {stored, std::nullopt};
  SkinContext skin;
  // The closing backslash is needed, because UI.TXT and the picture names are appended directly.
  skin.directory = skins_directory + stored + "\\";
  skin.name = stored;
  const SkinCheck check = CheckSkin(skin, scripts, files);
  const std::optional<std::string> problem = MainSkinProblem(stored, check);
  // A script that cannot be read keeps the stored skin without a message; only one that was read
  // and gives no main window leads to the fallback.
  if (!problem || !check.script_read) return {stored, std::nullopt};
  return {fallback, *problem + "\r\n\r\nThe player shows " + fallback + " this time; " + stored +
                        " stays chosen and comes back once it is mended."};
}

}  // namespace melodeck::skin
