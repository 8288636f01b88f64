// The Configuration window's pages: their handlers and their layout.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "config/configuration_form.h"
#include "config/languages_win.h"
#include "contract/player_contract.h"
#include "core/user_interface.h"
#include "forms/desktop.h"
#include "forms/dpi.h"
#include "forms/handles.h"
#include "forms/program_files.h"
#include "settings/settings_store.h"
#include "skin/script_check.h"
#include "skin/script_reader.h"
#include "songinfo/safe_write.h"

namespace melodeck::config {
namespace {

// Skin scripts on disk; a save goes through a flushed copy beside the script,
// so a failed write leaves the old script whole.
class DiskMemoFiles final : public MemoFiles {
 public:
  // Binary mode brings the bytes in unchanged; line ends are adjusted later by WithCrLf. An empty
  // file gives an empty string, which the memo shows, while a file that cannot be opened gives
  // nullopt, which leaves the memo alone.
  std::optional<std::string> Read(const std::string& path) override {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return text;
  }
  bool Write(const std::string& path, const std::string& text) override {
    // Any outcome other than kWritten counts as a failure, and SkinScriptMemo::Save then turns it
    // into a message.
    return WriteFileSafely(path, text) == WriteOutcome::kWritten;
  }
};

class DiskScriptFiles final : public skin::ScriptFiles {
 public:
  bool ReadPrefix(const std::string& path, char* buffer, std::size_t capacity, std::size_t& length) override {
    // Cleared first so that the caller finds a length of 0 when the file cannot be opened.
    length = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    file.read(buffer, static_cast<std::streamsize>(capacity));
    // A file shorter than capacity makes read set the stream's fail state, but that is no error
    // here: gcount tells how many bytes arrived, and the result is still true.
    length = static_cast<std::size_t>(file.gcount());
    return true;
  }
};

// The names a search in a folder finds, with whether each is a folder.
std::vector<FolderEntry> FolderEntries(const std::string& pattern) {
  // An unsuccessful search gives an empty list, the same as a folder with no matches. The "." and
  // ".." folders are passed on, and SkinListEntries drops them.
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAA found{};
  forms::UniqueFindHandle search(FindFirstFileA(pattern.c_str(), &found));
  if (!search) return entries;
  // FindFirstFileA has already filled in the first match, so it must be stored before
  // FindNextFileA overwrites the structure.
  do {
    entries.push_back({found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(search.Get(), &found));
  return entries;
}

// Refills a list and selects what it showed before, by its text.
void RefillKeepingChoice(HWND list, const std::vector<std::string>& entries) {
  // The text has to be read before the items are replaced, because refilling the list loses the
  // selection. When the old name is gone, -1 leaves nothing selected.
  const std::string previous = forms::ComboText(list);
  forms::SetComboItems(list, entries);
  forms::SetComboSelection(list, ReselectByName(entries, previous).value_or(-1));
}

// Null when there is no interface yet or its engine is not loaded. The audio handlers write the
// setting before they ask for this, so a choice made without an engine is still stored. The
// pointer leads into the interface, so it should not be kept across RebuildInterface.
const EngineBinding* RunningEngine(ConfigurationHost& host) {
  UserInterface* ui = host.Interface();
  return ui && ui->Engine().Loaded() ? &ui->Engine() : nullptr;
}

}  // namespace

// ---- Visual page ------------------------------------------------------------------------

void TFormConfiguration::FillSkinList(int slot) {
  // The four list ids must be consecutive, since the slot number is added to the first one.
  RefillKeepingChoice(Item(kIdCBSkin0 + slot), SkinListEntries(slot, FolderEntries(skin_directory_ + "*.*")));
}

void TFormConfiguration::SelectStoredSkins() {
  for (int slot = 0; slot < kSkinSlotCount; ++slot) {
    HWND list = Item(kIdCBSkin0 + slot);
    // The lists must be filled before this runs. A stored skin whose folder is missing leaves its
    // list without a selection, and the setting is not rewritten, so the choice returns if the
    // folder does.
    const std::string stored = ReadSetting(settings::kSkin[slot]);
    forms::SetComboSelection(list, SkinEntryOfStored(slot, forms::ComboItems(list), stored).value_or(-1));
  }
}

std::string TFormConfiguration::SkinOfSlot(int slot) const {
  // Reads the list and not the stored setting, so the answer is only as current as the last fill
  // or selection.
  HWND list = Item(kIdCBSkin0 + slot);
  return SkinOfEntry(slot, forms::ComboSelection(list), forms::ComboItems(list));
}

void TFormConfiguration::UpdateSkinMenuItems() {
  // The separator starts hidden and is shown again by the first add-on slot that has a skin, so it
  // never stands alone. Slot 0, the main skin, has no menu item here.
  host_.SetMenuItemVisible("MSBreak", false);
  for (int slot = 1; slot < kSkinSlotCount; ++slot) {
    const std::string item = NumberedName("MSSkin", slot);
    const std::string skin = SkinOfSlot(slot);
    if (skin.empty()) {
      host_.SetMenuItemVisible(item, false);
      continue;
    }
    host_.SetMenuItemCaption(item, skin);
    host_.SetMenuItemVisible(item, true);
    host_.SetMenuItemVisible("MSBreak", true);
  }
}

void TFormConfiguration::CheckSkinSlot(int slot) {
  CheckRadio({kIdRBSkin0, kIdRBSkin1, kIdRBSkin2, kIdRBSkin3}, slot);
  // Called directly so that the memo loads the slot's script as part of checking its radio.
  RBSkinClick(slot);
}

void TFormConfiguration::CBSkinChange(int slot) {
  HWND list = Item(kIdCBSkin0 + slot);
  // Stored before the memo is touched, so the choice is kept even if the new skin's script cannot
  // be read.
  WriteSetting(settings::kSkin[slot], StoredSkinOfEntry(slot, forms::ComboSelection(list), forms::ComboItems(list)));
  // The memo's slot is 0 from the start, before anything has been loaded, so the slot number alone
  // does not prove that this slot is on show; its radio must be checked too. Otherwise the slot is
  // selected first, which loads its script.
  if (memo_.SelectedSlot() != slot || !forms::IsChecked(Item(kIdRBSkin0 + slot))) {
    CheckSkinSlot(slot);
    return;
  }
  // The memo's slot now names another skin: its text is that skin's.
  DiskMemoFiles files;
  if (auto shown = memo_.SkinChanged(slot, skin_directory_, SkinOfSlot(slot), files))
    SetWindowTextA(Item(kIdUI), shown->c_str());
}

void TFormConfiguration::RBSkinClick(int slot) {
  DiskMemoFiles files;
  // An empty string clears the edit when the slot has no skin; nullopt leaves the present text
  // standing when the script cannot be read.
  if (auto shown = memo_.Select(slot, skin_directory_, SkinOfSlot(slot), files))
    SetWindowTextA(Item(kIdUI), shown->c_str());
}

// Reads the selected slot's script from disk again, which replaces any edits in the memo that were
// not saved.
void TFormConfiguration::BLoadUIClick() { RBSkinClick(memo_.SelectedSlot()); }

void TFormConfiguration::BCheckSkinClick() {
  // The script as it stands in the memo, its pictures as they are on disk.
  const std::string skin = SkinOfSlot(memo_.SelectedSlot());
  // An add-on slot set to "= none =" has no script to check, so the button does nothing.
  if (skin.empty()) return;
  skin::SkinContext context;
  context.directory = skin_directory_ + skin + "\\";
  context.name = skin;
  skin::DiskSkinFiles pictures;
  // The memo's text is passed instead of a path, so edits can be checked before they are saved.
  prompts_->Tell(SkinCheckReport(skin, skin::CheckSkinScript(forms::WindowText(Item(kIdUI)), context, pictures)));
}

void TFormConfiguration::BSaveUIClick() {
  DiskMemoFiles files;
  // With no file behind the memo, Save writes nothing and gives no message; a message appears only
  // when a write fails.
  if (auto failure = memo_.Save(forms::WindowText(Item(kIdUI)), files)) prompts_->Tell(*failure);
}

void TFormConfiguration::BApplySkinClick() {
  // 1. The tint, field by field; a field that is no whole number stops here.
  const std::pair<int, const settings::IntSetting*> tints[] = {
      {kIdERed, &settings::kTintR}, {kIdEGreen, &settings::kTintG}, {kIdEBlue, &settings::kTintB}};
  for (const auto& [id, setting] : tints) {
    const std::string text = Text(id);
    const std::optional<int> value = ParseWholeNumber(text);
    // Fields before the failing one are already stored: with red 40 and green "x", 40 is kept, the
    // error shows "x", and blue is not looked at.
    if (!value) {
      prompts_->ConversionError(text);
      return;
    }
    WriteSetting(*setting, *value);
  }
  // Skins without a main window would end the program: the interface stays.
  DiskScriptFiles scripts;
  skin::DiskSkinFiles pictures;
  // Tests the stored main skin, which is what the rebuild will use, rather than the list's
  // selection. The check has to come before RebuildInterface, because that call shuts the old
  // interface down.
  if (auto refusal = ApplyRefusal(skin_directory_, ReadSetting(settings::kSkin[0]), scripts, pictures)) {
    prompts_->Tell(*refusal);
    return;
  }
  // 2. - 8. The new interface, with the current song loaded and stopped.
  host_.RebuildInterface();
  // 9. - 10. The lists follow what the interface read, then the memo.
  InterfaceBuilt();
  // InterfaceBuilt reloads the memo only when its file changed; this call reads the script in any
  // case, so after Apply the memo shows what is on disk.
  BLoadUIClick();
}

void TFormConfiguration::InterfaceBuilt() {
  // The order matters: stored names can only be selected in filled lists, and the menu items take
  // their captions from those selections.
  for (int slot = 0; slot < kSkinSlotCount; ++slot) FillSkinList(slot);
  SelectStoredSkins();
  UpdateSkinMenuItems();
  const int slot = memo_.SelectedSlot();
  // The memo is reloaded only when its text belongs to a different script than the slot now names.
  // When the path is the same, unsaved edits stay.
  if (memo_.File() != SkinScriptPath(skin_directory_, SkinOfSlot(slot))) RBSkinClick(slot);
}

void TFormConfiguration::ShowFont(const std::string& name, int size) {
  SetWindowTextA(Item(kIdEFont), FontDescription(name, size).c_str());
}

void TFormConfiguration::BChooseFontClick() {
  std::string name = ReadSetting(settings::kFontName);
  // The size can be stored as a negative number, as it is after the font has been cleared, so the
  // sign is dropped before the dialog gets it.
  int size = std::abs(ReadSetting(settings::kFontSize));
  // A live interface knows the font really in use, so its values replace the stored ones as the
  // dialog's starting point.
  if (const UserInterface* ui = host_.Interface()) {
    name = ui->FontName();
    size = std::abs(ui->FontSize());
  }
  // The dialog changes name and size in place. When it returns false, neither the field nor the
  // settings are touched.
  if (!prompts_->ChooseFont(name, size)) return;
  size = std::abs(size);
  ShowFont(name, size);
  WriteSetting(settings::kFontName, name);
  WriteSetting(settings::kFontSize, size);
}

void TFormConfiguration::BClearFontClick() {
  // An empty name together with size -1 stands for no chosen font. FontDescription shows an empty
  // name as empty text, which matches the cleared field.
  WriteSetting(settings::kFontName, "");
  WriteSetting(settings::kFontSize, -1);
  SetWindowTextA(Item(kIdEFont), "");
}

void TFormConfiguration::FillSpectrumList() {
  std::vector<std::string> files;
  for (const FolderEntry& entry : FolderEntries(program_directory_ + "*.SA"))
    if (!entry.directory) files.push_back(entry.name);
  RefillKeepingChoice(Item(kIdCBSA), SpectrumListEntries(files));
}

void TFormConfiguration::CBSAChange() {
  const std::string name = forms::ComboText(Item(kIdCBSA));
  // The list shows names without their extension, so it is put back here for the stored value. An
  // empty text means nothing is selected, and the old setting stays.
  if (!name.empty()) WriteSetting(settings::kSpectrumAnalyzer, name + ".SA");
}

// ---- Audio page --------------------------------------------------------------------------

void TFormConfiguration::QualityClick(int value) {
  // While the window is loading, a click reflects a value being shown and not a user's choice, so
  // nothing is stored or sent to the engine.
  if (loading_) return;
  WriteSetting(settings::kQuality, value);
  // Quality is set by writing straight into the engine's variable, unlike priority and buffer
  // size, which go through SetInt.
  if (const EngineBinding* engine = RunningEngine(host_)) *engine->IntVariable(pvQuality) = value;
}

void TFormConfiguration::ChannelClick(int value) {
  if (loading_) return;
  WriteSetting(settings::kChannel, value);
  if (const EngineBinding* engine = RunningEngine(host_)) *engine->IntVariable(pvChannel) = value;
}

void TFormConfiguration::PriorityClick(int radio) {
  if (loading_) return;
  // The radio number is an index, not the value: radio 3 stores 15. It must be 0 to 3, as the
  // array access does not check it.
  const int value = kPriorityValues[static_cast<size_t>(radio)];
  WriteSetting(settings::kPriority, value);
  if (const EngineBinding* engine = RunningEngine(host_)) engine->SetInt(psPriority, value);
}

void TFormConfiguration::BufferSizeClick(int radio) {
  if (loading_) return;
  // Radio 1 stores 12, for example. As with priority, the caller must pass an index from 0 to 3.
  const int value = kBufferSizes[static_cast<size_t>(radio)];
  WriteSetting(settings::kBufferSize, value);
  if (const EngineBinding* engine = RunningEngine(host_)) engine->SetInt(psBufferSize, value);
}

void TFormConfiguration::FillOutputList() {
  // Every device the system has.
  std::vector<std::string> devices;
  const UINT count = waveOutGetNumDevs();
  for (UINT device = 0; device < count; ++device) {
    WAVEOUTCAPSA caps{};
    // A device whose name cannot be read still gets an entry, with an empty name. Skipping it
    // would shift every later device and break the rule that an entry's index is the device number
    // plus 2.
    if (waveOutGetDevCapsA(device, &caps, sizeof(caps)) != MMSYSERR_NOERROR) caps.szPname[0] = '\0';
    devices.emplace_back(caps.szPname);
  }
  // The choice follows its device by name when devices come or go; a device
  // that went away leaves the stored one, or the wave mapper.
  HWND list = Item(kIdCBOutput);
  // Taken before the refill. On the first fill it is empty, ReselectByName then finds nothing, and
  // the stored device decides.
  const std::string previous = forms::ComboText(list);
  const std::vector<std::string> entries = OutputEntries(devices);
  forms::SetComboItems(list, entries);
  std::optional<int> entry = ReselectByName(entries, previous);
  // The null argument means a fallback to the wave mapper is only shown here and not stored.
  // OutputEntryOfDevice gives an index in every case, so the optional holds a value on the next
  // line.
  if (!entry) entry = OutputEntryOfDevice(ReadSetting(settings::kOutputDevice), static_cast<int>(entries.size()), nullptr);
  forms::SetComboSelection(list, *entry);
}

void TFormConfiguration::CBOutputChange() {
  const int index = forms::ComboSelection(Item(kIdCBOutput));
  if (index < 0) return;
  // Playback stops before the engine is given the new device, so the output is not switched under
  // a playing song.
  host_.StopPlayback();
  const int device = OutputDeviceOfEntry(index);
  WriteSetting(settings::kOutputDevice, device);
  if (const EngineBinding* engine = RunningEngine(host_)) engine->SetInt(psOutputDevice, device);
}

void TFormConfiguration::BBrowseDirectoryClick() {
  std::string folder = prompts_->ChooseFolder(Text(kIdEDirectory));
  // An empty result means no folder was chosen; the field, the setting and the engine keep the old
  // one.
  if (folder.empty()) return;
  // The directory is kept with a trailing backslash, so that "C:\Out" becomes "C:\Out\" in the
  // field, the setting and the engine alike.
  if (folder.back() != '\\') folder += '\\';
  SetWindowTextA(Item(kIdEDirectory), folder.c_str());
  WriteSetting(settings::kOutputDirectory, folder);
  if (const EngineBinding* engine = RunningEngine(host_)) engine->SetText(psOutputDirectory, folder);
}

void TFormConfiguration::OpenHostMenu(HostMenu menu, int) { host_.OpenMenu(menu, forms::CursorPosition()); }

// ---- Controller page ------------------------------------------------------------------------

void TFormConfiguration::CBHotkeyChange(int digit) {
  const int action = forms::ComboSelection(Item(kIdCBHotkey0 + digit));
  // The selected index is itself the action number, in the order of HotkeyActionCaptions. Without
  // a selection the stored action stays.
  if (action < 0) return;
  WriteSetting(settings::kHotkey[digit], action);
  host_.SetHotkeyAction(digit, action);
}

void TFormConfiguration::CHotkeyClick() {
  const bool on = forms::IsChecked(Item(kIdCHotkey));
  // The setting and the live hot keys are changed together, so the switch takes effect at once and
  // also holds for the next start.
  WriteSetting(settings::kUseHotkey, on ? 1 : 0);
  host_.SetLiveHotkeys(on);
}

void TFormConfiguration::CJoystickClick() {
  if (loading_) return;
  // The setting must be written first, because RecaptureJoystick takes the joystick's state from
  // the stored value.
  WriteSetting(settings::kUseJoystick, forms::IsChecked(Item(kIdCJoystick)) ? 1 : 0);
  host_.RecaptureJoystick();
}

void TFormConfiguration::CMediaKeysClick() {
  const bool on = forms::IsChecked(Item(kIdCMediaKeys));
  WriteSetting(settings::kUseMediaKeys, on ? 1 : 0);
  host_.SetMediaKeys(on);
}

// ---- System page -----------------------------------------------------------------------------

void TFormConfiguration::FillLanguageList(const std::string& select) {
  HWND list = Item(kIdCBLanguage);
  const std::vector<std::string> names = ListLanguages(language_directory_);
  forms::SetComboItems(list, names);
  // A language that is not in the folder leaves the list without a selection. The comparison
  // ignores case, so a stored "english" finds "English".
  forms::SetComboSelection(list, FindEntry(names, select).value_or(-1));
}

void TFormConfiguration::CBLanguageChange() {
  const std::string name = forms::ComboText(Item(kIdCBLanguage));
  if (name.empty()) return;
  // Targets supplies the forms that the chosen language file is applied to, so they all change in
  // one step.
  ChooseLanguage(language_directory_, name, Targets());
}

void TFormConfiguration::ReadIcon() {
  icon_ = LoadIconFile(StoredIconFile());
  // The replacement path is stored as well, so the next start does not try the unusable file
  // again. If the fallback cannot be loaded either, icon_ stays empty.
  if (!icon_) {
    // A file that is no icon gives way to the program's own.
    const std::string fallback = program_directory_ + kDefaultIconFileName;
    WriteSetting(settings::kIconFile, fallback);
    icon_ = LoadIconFile(fallback);
  }
  forms::SetImageIcon(Item(kIdImageIcon), icon_.Get());
}

void TFormConfiguration::BChangeIconClick() {
  const std::string path = prompts_->ChooseIconFile(program_directory_);
  if (path.empty()) return;
  forms::UniqueIcon icon = ChangeFileIcon(path, forms::ProgramPath(), *prompts_);
  // An empty icon means no change was made, and the icon on the page stays as it is.
  if (!icon) return;
  icon_ = std::move(icon);
  forms::SetImageIcon(Item(kIdImageIcon), icon_.Get());
}

void TFormConfiguration::COptionSplashClick() {
  WriteSetting(settings::kSplashScreen, forms::IsChecked(Item(kIdCOptionSplash)) ? 1 : 0);
}

void TFormConfiguration::COptionAutoReadClick() {
  const bool on = forms::IsChecked(Item(kIdCOptionAutoRead));
  WriteSetting(settings::kAutoRead, on ? 1 : 0);
  // The Music Manager keeps its own flag, so it has to be told in addition to storing the setting.
  host_.SetAutoRead(on);
}

// ---- layout ----------------------------------------------------------------------------------

void TFormConfiguration::FormResize() {
  // A size message can arrive before the pages have been created; there is nothing to lay out
  // then.
  if (!pages_.Handle()) return;
  RECT client;
  GetClientRect(Handle(), &client);
  const int margin = Scale(6);
  // The page control must be placed first, since each layout function below measures the client
  // area of its own page.
  pages_.Place({client.left + margin, client.top + margin, client.right - margin, client.bottom - margin});
  LayoutVisualPage();
  LayoutAudioPage();
  LayoutControllerPage();
  LayoutSystemPage();
  LayoutAboutPage();
}

namespace {

RECT PageClient(HWND page) {
  RECT r;
  GetClientRect(page, &r);
  return r;
}

}  // namespace

// Buttons are as wide as their caption needs, and no narrower than `design`.
int TFormConfiguration::ButtonWidth(HWND button, int design) const {
  // The design width is in unscaled pixels and is scaled here, so callers pass plain numbers such
  // as 84. The measured caption lets longer translations widen the button.
  return std::max(Scale(design), forms::TextWidth(button) + Scale(20));
}

void TFormConfiguration::LayoutVisualPage() {
  const RECT page = PageClient(pages_.Page(kPageVisual));
  const int m = Scale(6), gap = Scale(5), caption = Scale(17), pad = Scale(9), row = Scale(26), line = Scale(22),
            button = Scale(25);
  // Right: colour, plug-in, Apply; left: the four skin slots.
  const int right_width = std::max(Scale(140), forms::TextWidth(Control("GBColor")) + Scale(24));
  const int left_width = page.right - 2 * m - gap - right_width;
  // Unscaled this is 17 + 4 * 26 + 4 = 125: the caption, four rows and a little room below them.
  const int skins_height = caption + 4 * row + Scale(4);
  forms::PlaceControl(Control("GBSkins"), m, m, left_width, skins_height);
  int radio_width = 0;
  // The widest caption sets one width for all four radios, so that the lists beside them start at
  // the same x.
  for (int slot = 0; slot < kSkinSlotCount; ++slot)
    radio_width = std::max(radio_width, forms::TextWidth(Item(kIdRBSkin0 + slot)) + Scale(22));
  for (int slot = 0; slot < kSkinSlotCount; ++slot) {
    const int y = m + caption + slot * row;
    forms::PlaceControl(Item(kIdRBSkin0 + slot), m + pad, y + Scale(2), radio_width, Scale(20));
    // A combo box's height includes its open list, which is why it is far larger than the row.
    forms::PlaceControl(Item(kIdCBSkin0 + slot), m + pad + radio_width, y, left_width - radio_width - 2 * pad,
                        Scale(240));
  }
  const int rx = m + left_width + gap;
  const int box = caption + line + Scale(8);
  forms::PlaceControl(Control("GBColor"), rx, m, right_width, box);
  const int edit_gap = Scale(5);
  // Three equal fields with two gaps between them: unscaled and at the least width, (140 - 18 -
  // 10) / 3 = 37.
  const int edit_width = (right_width - 2 * pad - 2 * edit_gap) / 3;
  const int ids[] = {kIdERed, kIdEGreen, kIdEBlue};
  for (int i = 0; i < 3; ++i)
    forms::PlaceControl(Item(ids[i]), rx + pad + i * (edit_width + edit_gap), m + caption, edit_width, line);
  const int plugin_top = m + box + gap;
  forms::PlaceControl(Control("GBSpectrumAnalyzer"), rx, plugin_top, right_width, box);
  forms::PlaceControl(Item(kIdCBSA), rx + pad, plugin_top + caption, right_width - 2 * pad, Scale(200));
  // Aligned with the bottom of the skins box. Unscaled the button starts at 6 + 125 - 25 = 106,
  // just below the plug-in box, which ends at 6 + 47 + 5 + 47 = 105.
  forms::PlaceControl(Item(kIdBApplySkin), rx, m + skins_height - button, right_width, button);

  int y = m + skins_height + gap;
  const int font_box = caption + button + Scale(7);
  forms::PlaceControl(Control("GBSystemFont"), m, y, page.right - 2 * m, font_box);
  const int choose_width = ButtonWidth(Item(kIdBChooseFont), 84), clear_width = ButtonWidth(Item(kIdBClearFont), 64);
  const int font_right = page.right - m - pad;
  // This row is placed from the right edge inwards, and the font field then takes the width that
  // the two buttons leave.
  forms::PlaceControl(Item(kIdBClearFont), font_right - clear_width, y + caption - Scale(1), clear_width, button);
  forms::PlaceControl(Item(kIdBChooseFont), font_right - clear_width - edit_gap - choose_width, y + caption - Scale(1),
                      choose_width, button);
  const int font_left = m + pad;
  forms::PlaceControl(Item(kIdEFont), font_left, y + caption + Scale(1),
                      font_right - clear_width - choose_width - 2 * edit_gap - font_left, line);
  y += font_box + gap;

  // The warning beside the three script buttons, one above the other.
  const int save_width = std::max({ButtonWidth(Item(kIdBSaveUI), 84), ButtonWidth(Item(kIdBLoadUI), 84),
                                   ButtonWidth(Item(kIdBCheckSkin), 84)});
  const int label_width = page.right - 2 * m - save_width - gap;
  HWND warning = Control("LabelWarning");
  // The height is provisional; the final one is set below, once the wrapped text has been measured
  // at this width.
  forms::PlaceControl(warning, m, y, label_width, Scale(10));
  const int buttons_height = 3 * button + 2 * Scale(4);
  const int label_height = forms::WrappedTextHeight(warning, label_width);
  // The taller of the two sets the row's height, and the other is centred in it. With buttons of
  // 83 and a warning of 40, the warning starts 21 below y.
  const int row_height = std::max(label_height, buttons_height);
  forms::PlaceControl(warning, m, y + (row_height - label_height) / 2, label_width, label_height);
  forms::PlaceControl(Item(kIdBSaveUI), page.right - m - save_width, y + (row_height - buttons_height) / 2, save_width,
                      button);
  forms::PlaceControl(Item(kIdBLoadUI), page.right - m - save_width,
                      y + (row_height - buttons_height) / 2 + button + Scale(4), save_width, button);
  forms::PlaceControl(Item(kIdBCheckSkin), page.right - m - save_width,
                      y + (row_height - buttons_height) / 2 + 2 * (button + Scale(4)), save_width, button);
  y += row_height + gap;
  // The memo gets all the remaining height down to the margin, so y must already include every row
  // above it.
  forms::PlaceControl(Item(kIdUI), m, y, page.right - 2 * m, page.bottom - m - y);
}

void TFormConfiguration::LayoutAudioPage() {
  const RECT page = PageClient(pages_.Page(kPageAudio));
  const int m = Scale(6), gap = Scale(5), caption = Scale(16), radio = Scale(18), pad = Scale(9);
  const int column = (page.right - 2 * m - gap) / 2;
  // Radios in rows of `per_row`, the wrapped note below; returns the group's height.
  auto place_group = [&](const std::vector<int>& radios, int per_row, const char* label, int x, int y) {
    // Both columns have the same width, so one inner width serves whichever group is being placed.
    const int inner = column - 2 * pad;
    const int radio_width = inner / per_row;
    for (size_t i = 0; i < radios.size(); ++i) {
      // Position i fills a row from the left: with four per row, radio 3 is row 0, column 3; with
      // one per row, radio 1 is row 1, column 0.
      const int r = static_cast<int>(i) / per_row, c = static_cast<int>(i) % per_row;
      forms::PlaceControl(Item(radios[i]), x + pad + c * radio_width, y + caption + r * radio, radio_width, radio);
    }
    // Division rounded up, so that a row that is only partly filled still counts: two radios at
    // one per row make 2 rows, four at four per row make 1.
    const int rows = (static_cast<int>(radios.size()) + per_row - 1) / per_row;
    const int label_top = y + caption + rows * radio + Scale(2);
    HWND note = Control(label);
    forms::PlaceControl(note, x + pad, label_top, inner, Scale(10));
    const int note_height = forms::WrappedTextHeight(note, inner);
    forms::PlaceControl(note, x + pad, label_top, inner, note_height);
    // Measured from the group's top, so it includes the caption, the rows, the note and the space
    // below, and can be used directly as the box's height.
    return label_top + note_height + Scale(6) - y;
  };
  int y = m;
  const int quality = place_group({kIdRBHigh, kIdRBMedium}, 1, "LabelSoundQuality", m, y);
  const int channel = place_group({kIdRBStereo, kIdRBMono}, 1, "LabelChannel", m + column + gap, y);
  // Neighbouring boxes get the height of the taller one. The boxes are placed after their contents
  // because the wrapped notes decide that height.
  const int first = std::max(quality, channel);
  forms::PlaceControl(Control("GBSoundQuality"), m, y, column, first);
  forms::PlaceControl(Control("GBChannel"), m + column + gap, y, column, first);
  y += first + gap;
  const int priority =
      place_group({kIdRBPriority0, kIdRBPriority1, kIdRBPriority2, kIdRBPriority3}, 4, "LabelPriority", m, y);
  const int buffer = place_group({kIdRBBufferSize10, kIdRBBufferSize12, kIdRBBufferSize14, kIdRBBufferSize16}, 4,
                                 "LabelBufferSize", m + column + gap, y);
  const int second = std::max(priority, buffer);
  forms::PlaceControl(Control("GBPriority"), m, y, column, second);
  forms::PlaceControl(Control("GBBufferSize"), m + column + gap, y, column, second);
  y += second + gap;

  const int width = page.right - 2 * m;
  const int button = Scale(24), line = Scale(22), small_gap = Scale(4);
  const int song_width = ButtonWidth(Item(kIdBSongControl), 84), sound_width = ButtonWidth(Item(kIdBSoundControl), 84);
  const int right = m + width - pad;
  // The two menu buttons are placed from the right edge; the output list then gets the width they
  // leave.
  forms::PlaceControl(Item(kIdBSoundControl), right - sound_width, y + caption - Scale(1), sound_width, button);
  forms::PlaceControl(Item(kIdBSongControl), right - sound_width - small_gap - song_width, y + caption - Scale(1),
                      song_width, button);
  forms::PlaceControl(Item(kIdCBOutput), m + pad, y + caption,
                      width - 2 * pad - song_width - sound_width - 2 * small_gap, Scale(240));
  const int disk_top = y + caption + button + small_gap;
  const int disk_height = caption + line + Scale(6);
  forms::PlaceControl(Control("GBDiskOutput"), m + pad, disk_top, width - 2 * pad, disk_height);
  const int browse_width = ButtonWidth(Item(kIdBBrowseDirectory), 100);
  // The disk output box is inset by one pad on each side, so its contents need a second pad, here
  // on the right and as 2 * pad on the left.
  forms::PlaceControl(Item(kIdBBrowseDirectory), right - pad - browse_width, disk_top + caption - Scale(1),
                      browse_width, button);
  forms::PlaceControl(Item(kIdEDirectory), m + 2 * pad, disk_top + caption,
                      width - 4 * pad - browse_width - small_gap, line);
  // The outer box comes last because its height is the distance from y to just below the inner
  // box.
  forms::PlaceControl(Control("GBOutput"), m, y, width, disk_top + disk_height + Scale(6) - y);
}

void TFormConfiguration::LayoutControllerPage() {
  const RECT page = PageClient(pages_.Page(kPageController));
  const int m = Scale(6), gap = Scale(6), caption = Scale(20), pad = Scale(8), row = Scale(28), cell_gap = Scale(6);
  const int width = page.right - 2 * m;
  // Each cell includes the gap to its right. The last column needs none, so one gap is added
  // before dividing: a width of 398 gives (398 - 16 + 6) / 3 = 129.
  const int cell = (width - 2 * pad + cell_gap) / 3;
  int label_width = 0;
  for (int digit = 0; digit < 10; ++digit)
    label_width = std::max(label_width, forms::TextWidth(Control(NumberedName("LabelHotkey", digit))) + Scale(3));
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int digit = kKeypadRows[r][c];
      // The bottom row holds the 0 key alone; its other two places are -1 and have no controls.
      if (digit < 0) continue;
      const int x = m + pad + c * cell;
      const int y = m + caption + r * row;
      forms::PlaceControl(Control(NumberedName("LabelHotkey", digit)), x, y + Scale(4), label_width, Scale(16));
      HWND list = Item(kIdCBHotkey0 + digit);
      // The 0 key is two keys wide, as on the keypad.
      const int span = digit == 0 ? 2 * cell : cell;
      forms::PlaceControl(list, x + label_width, y, span - label_width - cell_gap, Scale(300));
      // The open list shows whole captions even where the box is narrow.
      SendMessageA(list, CB_SETDROPPEDWIDTH, Scale(120), 0);
    }
  }
  int y = m + caption + 4 * row + Scale(4);
  forms::PlaceControl(Item(kIdCHotkey), m + pad, y, width - 2 * pad, Scale(20));
  y += Scale(22);
  forms::PlaceControl(Item(kIdCMediaKeys), m + pad, y, width - 2 * pad, Scale(20));
  y += Scale(28);
  // The last step of 28 leaves room below the media key box, so y is already the bottom edge of
  // this group.
  forms::PlaceControl(Control("GBHotkey"), m, m, width, y - m);
  y += gap;
  forms::PlaceControl(Control("GBJoystick"), m, y, width, caption + Scale(28));
  forms::PlaceControl(Item(kIdCJoystick), m + pad, y + caption, width - 2 * pad, Scale(20));
}

void TFormConfiguration::LayoutSystemPage() {
  const RECT page = PageClient(pages_.Page(kPageSystem));
  const int m = Scale(6), gap = Scale(6), caption = Scale(19), pad = Scale(9), button = Scale(25), step = Scale(29);
  const int column = (page.right - 2 * m - gap) / 2;
  const int inner = column - 2 * pad;

  // Left: shortcuts, language, registry.
  int y = m;
  forms::PlaceControl(Item(kIdBShortcutDesktop), m + pad, y + caption, inner, button);
  forms::PlaceControl(Item(kIdBShortcutStartMenu), m + pad, y + caption + step, inner, button);
  // Unscaled 19 + 29 + 25 + 9 = 82: the caption, one step to the second button, that button and
  // the space below. The same sum moves y on to the language box.
  forms::PlaceControl(Control("GBShortcuts"), m, y, column, caption + step + button + Scale(9));
  y += caption + step + button + Scale(9) + gap;
  forms::PlaceControl(Item(kIdCBLanguage), m + pad, y + caption, inner, Scale(200));
  forms::PlaceControl(Control("LabelLanguage"), m + pad, y + caption + Scale(29), inner, Scale(16));
  forms::PlaceControl(Control("GBLanguage"), m, y, column, caption + Scale(52));
  y += caption + Scale(52) + gap;
  HWND note = Control("LabelRegistry");
  forms::PlaceControl(Item(kIdBCleanRegistry), m + pad, y + caption, ButtonWidth(Item(kIdBCleanRegistry), 72), button);
  forms::PlaceControl(note, m + pad, y + caption + step, inner, Scale(10));
  // The note's height depends on how its translated text wraps in the column, so it is measured
  // before the box around it is sized.
  const int note_height = forms::WrappedTextHeight(note, inner);
  forms::PlaceControl(note, m + pad, y + caption + step, inner, note_height);
  forms::PlaceControl(Control("GBRegistry"), m, y, column, caption + step + note_height + Scale(9));

  // Right: file types with their icon, then the options.
  const int x = m + column + gap;
  y = m;
  const int ids[] = {kIdBAssociateMP3, kIdBAssociateWAV, kIdBAssociateSHandPLA, kIdBAssociateVQF, kIdBAssociateFLAC};
  // Runs down the column while y keeps the top of the box, so that by - y gives the box's height
  // at the end.
  int by = y + caption;
  for (int id : ids) {
    forms::PlaceControl(Item(id), x + pad, by, inner, button);
    by += step;
  }
  const int icon = Scale(32);
  forms::PlaceControl(Item(kIdImageIcon), x + pad + Scale(4), by + Scale(2), icon, icon);
  // Centres the lower button on the icon: unscaled, (32 - 25) / 2 + 2 puts it 5 below the last
  // step, with the icon itself 2 below.
  forms::PlaceControl(Item(kIdBChangeIcon), x + pad + icon + Scale(14), by + (icon - button) / 2 + Scale(2),
                      inner - icon - Scale(14), button);
  by += icon + Scale(12);
  forms::PlaceControl(Control("GBFileAssociation"), x, y, column, by - y);
  y = by + gap;
  forms::PlaceControl(Item(kIdCOptionSplash), x + pad, y + caption, inner, Scale(20));
  forms::PlaceControl(Item(kIdCOptionAutoRead), x + pad, y + caption + Scale(23), inner, Scale(20));
  forms::PlaceControl(Control("GBOptions"), x, y, column, caption + Scale(50));
}

void TFormConfiguration::LayoutAboutPage() {
  const RECT page = PageClient(pages_.Page(kPageAbout));
  const int m = Scale(8);
  // The text fills the page with an equal margin on all four sides, hence twice the margin off the
  // width and the height.
  forms::PlaceControl(Item(kIdAbout), m, m, page.right - 2 * m, page.bottom - 2 * m);
}

}  // namespace melodeck::config
