/*
 * Turns stored settings and list selections into what the window shows and stores, and back,
 * without calling Win32 itself. Most functions are pure: values and name lists come in, and an
 * entry index, a text or nullopt goes out. List order carries meaning, because the functions that
 * fill a list and those that read a selection share fixed leading entries and index offsets.
 * SkinScriptMemo is the one type here that keeps state, a slot and a file path, and it reaches the
 * disk through the MemoFiles passed to each call.
 */
#include "config/configuration_logic.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "skin/script_check.h"
#include "skin/script_reader.h"

namespace melodeck::config {
namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 are where char is signed. Case is folded byte by byte.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Upper(x) < Upper(y); });
}

void SortIgnoringCase(std::vector<std::string>& names) {
  // Names that differ in case alone compare equal, so the stable sort leaves them in the order in
  // which they came in.
  std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
}

}  // namespace

int CorrectedZeroOrOne(int value) { return value == 0 || value == 1 ? value : 0; }

int ClampedPriority(int value) { return std::clamp(value, 0, 15); }

std::optional<int> PriorityRadio(int priority) {
  for (size_t i = 0; i < kPriorityValues.size(); ++i)
    if (kPriorityValues[i] == priority) return static_cast<int>(i);
  return std::nullopt;
}

std::optional<int> BufferSizeRadio(int buffer_size) {
  // Values outside the range take the nearest end: 8 checks radio 0 and 20 checks radio 3. A value
  // between two sizes, such as 13, falls through the loop and checks none.
  if (buffer_size <= kBufferSizes.front()) return 0;
  if (buffer_size >= kBufferSizes.back()) return static_cast<int>(kBufferSizes.size()) - 1;
  for (size_t i = 0; i < kBufferSizes.size(); ++i)
    if (kBufferSizes[i] == buffer_size) return static_cast<int>(i);
  return std::nullopt;
}

std::vector<std::string> OutputEntries(const std::vector<std::string>& device_names) {
  // The two fixed entries must stay first and in this order, since the index arithmetic below
  // relies on it: entry 0 is device -2, entry 1 is -1 and the first real device at entry 2 is 0.
  std::vector<std::string> entries = {kDiskOutputEntry, kWaveMapperEntry};
  entries.insert(entries.end(), device_names.begin(), device_names.end());
  return entries;
}

int OutputDeviceOfEntry(int index) { return index - 2; }

// With four entries, stored 1 selects entry 3; with three entries it selects the wave mapper at 1.
// The upper limit is tested before the sum is compared, so stored + 2 cannot overflow. A null
// store_back means the caller does not want to know about the correction.
int OutputEntryOfDevice(int stored, int entry_count, bool* store_back) {
  // A value below -2 would pick no entry (or, counted from the end, a wrong one).
  const bool exists = stored >= -2 && stored < std::numeric_limits<int>::max() - 2 && stored + 2 < entry_count;
  if (store_back) *store_back = !exists;
  return exists ? stored + 2 : kWaveMapperIndex;
}

std::vector<std::string> SkinListEntries(int slot, const std::vector<FolderEntry>& skin_folder) {
  std::vector<std::string> skins;
  for (const FolderEntry& entry : skin_folder) {
    if (!entry.directory || entry.name.empty() || entry.name == "." || entry.name == "..") continue;
    skins.push_back(entry.name);
  }
  SortIgnoringCase(skins);
  // Inserted after sorting so that it stays at index 0, where the selection functions below expect
  // it in add-on slots.
  if (slot > 0) skins.insert(skins.begin(), kNoSkinEntry);
  return skins;
}

std::vector<std::string> SpectrumListEntries(const std::vector<std::string>& file_names) {
  std::vector<std::string> names;
  for (const std::string& file : file_names) {
    // The length test comes first, so substr never starts past the end, and a file named just
    // ".SA" is left out instead of giving an empty entry.
    if (file.size() <= 3 || !SameName(std::string_view(file).substr(file.size() - 3), ".SA")) continue;
    names.push_back(file.substr(0, file.size() - 3));
  }
  SortIgnoringCase(names);
  return names;
}

bool SameName(std::string_view a, std::string_view b) {
  // The sizes must match before std::equal runs, because this form of it reads as many characters
  // from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

std::optional<int> FindEntry(const std::vector<std::string>& entries, std::string_view name) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (SameName(entries[i], name)) return static_cast<int>(i);
  return std::nullopt;
}

std::optional<int> SkinEntryOfStored(int slot, const std::vector<std::string>& entries, const std::string& stored) {
  if (stored.empty() || stored == kSkinSlotOff) {
    if (entries.empty()) return std::nullopt;
    return 0;
  }
  // "= none =" is no skin's name.
  const size_t first_skin = slot > 0 ? 1 : 0;
  for (size_t i = first_skin; i < entries.size(); ++i)
    if (SameName(entries[i], stored)) return static_cast<int>(i);
  return std::nullopt;
}

std::string StoredSkinOfEntry(int slot, int index, const std::vector<std::string>& entries) {
  // Index 0 means "off" in add-on slots alone; in slot 0 it is an ordinary skin. A negative index,
  // meaning no selection, yields an empty string in any slot.
  if (slot > 0 && index == 0) return kSkinSlotOff;
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return {};
  return entries[static_cast<size_t>(index)];
}

std::string SkinOfEntry(int slot, int index, const std::vector<std::string>& entries) {
  if (slot > 0 && index == 0) return {};
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return {};
  return entries[static_cast<size_t>(index)];
}

std::optional<int> ReselectByName(const std::vector<std::string>& entries, const std::string& previous) {
  if (previous.empty()) return std::nullopt;
  // An exact match wins over one that ignores case, so of "Blue" and "BLUE" the entry that was
  // selected is found again, not merely the first of the two.
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == previous) return static_cast<int>(i);
  return FindEntry(entries, previous);
}

// ---- memo ----------------------------------------------------------------------

std::string SkinScriptPath(const std::string& skin_directory, const std::string& skin) {
  if (skin.empty() || skin == kSkinSlotOff) return {};
  return skin_directory + skin + "\\UI.TXT";
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // Looking back one character keeps an existing CR LF as it is, while "a\nb" becomes "a\r\nb".
    // An LF at the very start also gets its CR.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

SkinScriptMemo::Shown SkinScriptMemo::Select(int slot, const std::string& skin_directory, const std::string& skin,
                                             MemoFiles& files) {
  // The slot changes even when the read below fails. After a failure file_ can therefore still
  // name another slot's script, and it still matches the text in the memo.
  slot_ = slot;
  const std::string path = SkinScriptPath(skin_directory, skin);
  if (path.empty()) {
    file_.clear();
    return std::string();
  }
  std::optional<std::string> text = files.Read(path);
  if (!text) return std::nullopt;
  // Set only once the text has been read, so that Save cannot write the old text to the new path.
  file_ = path;
  return WithCrLf(*text);
}

SkinScriptMemo::Shown SkinScriptMemo::SkinChanged(int slot, const std::string& skin_directory,
                                                  const std::string& skin, MemoFiles& files) {
  if (slot != slot_) return std::nullopt;
  return Select(slot, skin_directory, skin, files);
}

std::optional<std::string> SkinScriptMemo::Save(const std::string& text, MemoFiles& files) const {
  if (file_.empty()) return std::nullopt;
  if (files.Write(file_, text)) return std::nullopt;
  return "UI.TXT could not be saved to " + file_ + ". The file is unchanged.";
}

// ---- Apply ------------------------------------------------------------------------

std::optional<std::string> ApplyRefusal(const std::string& skin_directory, const std::string& main_skin,
                                        skin::ScriptFiles& scripts, skin::SkinFiles& pictures) {
  skin::SkinContext context;
  context.directory = skin_directory + main_skin + "\\";
  context.name = main_skin;
  // Both steps work on the script and pictures in the main skin's folder; a problem reported by
  // MainSkinProblem becomes the first line of the refusal.
  const std::optional<std::string> problem = skin::MainSkinProblem(main_skin, skin::CheckSkin(context, scripts, pictures));
  if (!problem) return std::nullopt;
  return *problem + "\r\n\r\nThe skins stay as they were.";
}

std::string SkinCheckReport(const std::string& skin, const skin::SkinCheck& check) {
  if (check.problems.empty()) return std::string("UI.TXT of ") + skin + ": no problems found.";
  // Caps the listing: 30 problems give a heading with 30, the first 25 in detail, then "... and 5
  // more."
  const size_t shown = std::min(check.problems.size(), kMaxReportedProblems);
  std::string text = std::string("UI.TXT of ") + skin + ": " + std::to_string(check.problems.size()) +
                     (check.problems.size() == 1 ? " problem" : " problems") + "\r\n\r\n";
  text += skin::FormatSkinProblems("UI.TXT", {check.problems.begin(), check.problems.begin() + static_cast<std::ptrdiff_t>(shown)});
  if (shown < check.problems.size()) text += std::string("... and ") + std::to_string(check.problems.size() - shown) + " more.\r\n";
  return text;
}

std::optional<int> ParseWholeNumber(std::string_view text) {
  // As the platform converts: blanks around, an optional sign, decimal digits.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars accepts a minus sign but no plus, so a leading plus is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: " 12 " gives 12, "12a" gives nullopt, and a number too large
  // for int is reported through error.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string FontDescription(const std::string& name, int size) {
  if (name.empty()) return {};
  std::string text = name;
  text += " (";
  text += std::to_string(size);
  text += " pixels)";
  return text;
}

// ---- geometry ------------------------------------------------------------------------

Bounds AtLeastMinimum(Bounds bounds, int minimum_width, int minimum_height) {
  bounds.width = std::max(bounds.width, minimum_width);
  bounds.height = std::max(bounds.height, minimum_height);
  return bounds;
}

// ---- texts ---------------------------------------------------------------------------

const std::array<const char*, kHotkeyActionCount>& HotkeyActionCaptions() {
  // Static storage lets the function return a reference that stays valid. An action's number is
  // its index here, so reordering the captions would change the meaning of stored hot keys.
  static constexpr std::array<const char*, kHotkeyActionCount> captions = {
      "Play",       "Stop",     "Next Song", "Prev. Song",   "Keep Down",     "Volume 10+",
      "Volume 10-", "Speed 1+", "Speed 1-",  "Player",       "MusicManager",  "Configuration",
      "EQ on/off",  "TE on/off", "CR on/off", "WS on/off",   "VR on/off"};
  return captions;
}

std::string NumberedName(const char* prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

std::string AboutText() {
  const char* lines[] = {"",
                         "",
                         "",
                         "",
                         "",
                         "Melodeck - Version 1.0 Beta",
                         "",
                         "Made by the Melodeck developers",
                         "",
                         "Home : https://melodeck.example.org",
                         "",
                         "Email : team@melodeck.example.org",
                         "",
                         "-----------------------",
                         "",
                         "Programming : the Melodeck team",
                         "",
                         "Design : the Melodeck skin artists"};
  std::string text;
  // CR LF goes between lines and not after the last one, so the text ends without an empty line.
  for (size_t i = 0; i < std::size(lines); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace melodeck::config
