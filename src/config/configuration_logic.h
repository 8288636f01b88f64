// The Configuration window's decisions without Win32: how stored values are
// corrected and shown, what the skin lists hold, which list entry a stored
// name selects, which file the UI.TXT memo holds and where it saves, whether
// the stored skins give a main window, where the window may stand, and its
// fixed texts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/window_placement.h"

namespace melodeck::skin {
class ScriptFiles;
class SkinFiles;
struct SkinCheck;
}

namespace melodeck::config {

// ---- stored values ----------------------------------------------------------

// Quality and channel: 0 or 1; anything else is stored back as 0.
int CorrectedZeroOrOne(int value);
// Priority: below 0 is stored back as 0, above 15 as 15.
int ClampedPriority(int value);

// The four priority radios store 0, 1, 2 and 15.
inline constexpr std::array<int, 4> kPriorityValues = {0, 1, 2, 15};
// The four buffer-size radios store 10, 12, 14 and 16.
inline constexpr std::array<int, 4> kBufferSizes = {10, 12, 14, 16};
// The radio a stored value checks; nullopt checks none (priority 7, size 13).
std::optional<int> PriorityRadio(int priority);
std::optional<int> BufferSizeRadio(int buffer_size);

// The output list: "= Disk Output =", "Wave Mapper (Default)", then every
// device; an entry's stored value is its index - 2.
inline constexpr const char* kDiskOutputEntry = "= Disk Output =";
inline constexpr const char* kWaveMapperEntry = "Wave Mapper (Default)";
inline constexpr int kWaveMapperIndex = 1;
inline constexpr int kWaveMapperDevice = -1;
std::vector<std::string> OutputEntries(const std::vector<std::string>& device_names);
int OutputDeviceOfEntry(int index);
// The entry a stored device selects: value + 2 when that entry exists; the
// wave mapper for anything else (a value below -2 included), which is then
// stored as -1 (`store_back`).
int OutputEntryOfDevice(int stored, int entry_count, bool* store_back);

// ---- the skin and plug-in lists ----------------------------------------------

inline constexpr const char* kNoSkinEntry = "= none =";
inline constexpr const char* kSkinSlotOff = ".";
inline constexpr int kSkinSlotCount = 4;

struct FolderEntry {
  std::string name;
  bool directory = false;
};
// The skin list of a slot: add-on slots begin with "= none ="; then the skin
// folders (no files, no "." or ".."), sorted without regard to case.
std::vector<std::string> SkinListEntries(int slot, const std::vector<FolderEntry>& skin_folder);
// The spectrum list: the "*.SA" file names without ".SA", sorted.
std::vector<std::string> SpectrumListEntries(const std::vector<std::string>& file_names);

// The first entry equal to name without regard to case; nullopt when none.
std::optional<int> FindEntry(const std::vector<std::string>& entries, std::string_view name);
bool SameName(std::string_view a, std::string_view b);
// The entry a stored skin selects: the first ("= none =" or the first skin)
// for "." or empty; otherwise the entry of that name, if any.
std::optional<int> SkinEntryOfStored(int slot, const std::vector<std::string>& entries, const std::string& stored);
// What a slot's selection stores: "." for "= none =".
std::string StoredSkinOfEntry(int slot, int index, const std::vector<std::string>& entries);
// The skin a slot's selection names; empty for "= none =" or no selection.
std::string SkinOfEntry(int slot, int index, const std::vector<std::string>& entries);

// After a list is filled anew, the selection that names what was selected
// before (the entries may have moved); nullopt when it is gone.
std::optional<int> ReselectByName(const std::vector<std::string>& entries, const std::string& previous);

// ---- the UI.TXT memo ------------------------------------------------------------

// Reading and writing skin scripts, as the memo needs it.
class MemoFiles {
 public:
  virtual std::optional<std::string> Read(const std::string& path) = 0;
  // Writes the whole text so that the file is either the old or the new one.
  virtual bool Write(const std::string& path, const std::string& text) = 0;

 protected:
  ~MemoFiles() = default;
};

// The memo on the Visual page: which slot is selected, which file its text
// came from, and where Save writes. It never writes one skin's text into
// another skin's file: the text remembers its file; a slot whose skin changes
// while selected is read anew; a slot without a skin has no file.
class SkinScriptMemo {
 public:
  // The memo's new text, or nullopt when it stays.
  using Shown = std::optional<std::string>;

  int SelectedSlot() const { return slot_; }
  // The file the memo's text belongs to; empty when it belongs to none.
  const std::string& File() const { return file_; }

  // A slot's radio checked (or Reopen) with the slot's skin now: the file is
  // read into the memo; with no skin the memo is emptied; a file that cannot
  // be read leaves the memo and its file as they were.
  Shown Select(int slot, const std::string& skin_directory, const std::string& skin, MemoFiles& files);
  // A slot's skin changed; when it is the selected slot its new file is read.
  Shown SkinChanged(int slot, const std::string& skin_directory, const std::string& skin, MemoFiles& files);
  // Save: the text goes to the memo's own file only. The message to show, if any.
  std::optional<std::string> Save(const std::string& text, MemoFiles& files) const;

 private:
  int slot_ = 0;
  std::string file_;
};

// <skin directory><skin>\UI.TXT; empty for no skin.
std::string SkinScriptPath(const std::string& skin_directory, const std::string& skin);
// Multi-line edits need CR LF: a lone LF becomes CR LF.
std::string WithCrLf(std::string_view text);

// ---- Apply -------------------------------------------------------------------------

// Why Apply refuses the skins: the main slot's skin gives no main window that
// can be shown (the first problem named); nullopt when it gives one. Only the
// main slot counts: an add-on's window never stands in for the main one.
std::optional<std::string> ApplyRefusal(const std::string& skin_directory, const std::string& main_skin,
                                        skin::ScriptFiles& scripts, skin::SkinFiles& pictures);

// "Check skin": the problems of a skin's script, one a line with its line
// number (at most kMaxReportedProblems, then how many more), or that it has none.
inline constexpr size_t kMaxReportedProblems = 25;
std::string SkinCheckReport(const std::string& skin, const skin::SkinCheck& check);

// The tint fields: a whole number, or nullopt (the platform's conversion error).
std::optional<int> ParseWholeNumber(std::string_view text);

// "Arial (16 pixels)", or empty when the name is.
std::string FontDescription(const std::string& name, int size);

// ---- geometry ------------------------------------------------------------------------

using Bounds = WindowBounds;
using Area = WorkArea;
inline constexpr int kMinimumWidth = 410;
inline constexpr int kMinimumHeight = 400;

Bounds AtLeastMinimum(Bounds bounds, int minimum_width, int minimum_height);
// Wholly inside the work area of the monitor it is on (or the nearest one).
inline Bounds KeptOnScreen(Bounds bounds, const std::vector<Area>& work_areas) {
  return ClampedIntoWorkArea(bounds, work_areas);
}

// ---- texts ---------------------------------------------------------------------------

inline constexpr int kHotkeyActionCount = 17;
// "Play", "Stop", ... "VR on/off", in the stored order.
const std::array<const char*, kHotkeyActionCount>& HotkeyActionCaptions();
// The keypad's layout, row by row (-1: no key).
inline constexpr int kKeypadRows[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {0, -1, -1}};
// "CBSkin2", "MSSkin3": a control's name with its number.
std::string NumberedName(const char* prefix, int number);
// The About page, line by line.
std::string AboutText();

}  // namespace melodeck::config
