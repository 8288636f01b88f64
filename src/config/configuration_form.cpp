/*
 * Creates the settings window with its tabs and controls, fills it from the stored settings, and
 * turns window messages into calls on the matching handlers. The constructor works in a fixed
 * order: window, dpi, folders, controls, language, and then the stored values, which need the
 * lists and boxes to exist. Make registers each control by name and, where it has a positive id,
 * by id; translations find controls by name, while loading and FormCommand go by id. Captions are
 * also kept in a map, so a text can arrive before its control does. Closing only hides the window,
 * and its position is written back when it is destroyed.
 */
#include "config/configuration_form.h"

#include <algorithm>
#include <cstdlib>

#include "config/languages_win.h"
#include "forms/desktop.h"
#include "forms/dialogs.h"
#include "forms/dpi.h"
#include "forms/message_box.h"
#include "forms/program_files.h"
#include "settings/settings_store.h"

namespace melodeck::config {
namespace {

// The order must match the Page enum, because CreateControls, SetCaption and Caption use the array
// index as the page index. These names are the keys a language uses; the array below holds the
// texts shown when no translation has been kept.
constexpr const char* kPageNames[] = {"PageVisual", "PageAudio", "PageController", "PageSystem", "PageAbout"};
constexpr const char* kPageCaptions[] = {"Visual", "Audio", "Controller", "System", "About"};

constexpr const char* kQualityText =
    "If you want to reduce the CPU usage with a little loss in sound quality, choose Medium Quality Setting. "
    "( Default : High Quality )";
constexpr const char* kChannelText =
    "If you want to reduce the CPU usage or your sound system has only one speaker, choose Mono Setting. "
    "( Default : Stereo )";
constexpr const char* kPriorityText =
    "If sound drops often, you can increase the priority to solve the problem. ( Default : 1 )";
constexpr const char* kBufferSizeText =
    "If sound drops often, you can increase the buffer size to solve the problem. ( Default : 12 )";
constexpr const char* kWarningText =
    "Warning : Editing functionality is provided for developers only. We recommend that average users do not "
    "modify the text below.";

// Digit 7 gives "7->", the label placed beside that key's action list.
std::string DigitLabel(int digit) {
  std::string text = std::to_string(digit);
  text += "->";
  return text;
}

}  // namespace

// The dialogs and boxes of the real window.
class TFormConfiguration::DefaultPrompts final : public ConfigurationPrompts {
 public:
  // Only the reference is stored and Handle() is asked for at each call, so this object can be
  // made before the window exists. The form owns it through own_prompts_, so the reference stays
  // valid.
  explicit DefaultPrompts(TFormConfiguration& form) : form_(form) {}
  bool Confirm() override { return MessageBoxPrompts(form_.Handle()).Confirm(); }
  void Tell(const std::string& text) override { MessageBoxPrompts(form_.Handle()).Tell(text); }
  void ConversionError(const std::string& text) override { forms::ShowConversionError(form_.Handle(), text); }
  bool ChooseFont(std::string& name, int& height) override {
    return forms::ChooseFontByPixels(form_.Handle(), name, height);
  }
  std::string ChooseFolder(const std::string& start) override {
    // A dialog without a result becomes an empty string, which is how the interface reports a
    // cancelled choice.
    return forms::ChooseFolder(form_.Handle(), "Choose the folder the disk output writes to:", start).value_or(std::string());
  }
  std::string ChooseIconFile(const std::string& start_folder) override {
    const std::vector<std::string> chosen = forms::ChooseFilesToOpen(form_.Handle(), {{"ICON", "*.ICO"}}, start_folder);
    // Only the first file counts, even if the dialog returns several.
    return chosen.empty() ? std::string() : chosen.front();
  }

 private:
  TFormConfiguration& form_;
};

TFormConfiguration::TFormConfiguration(ConfigurationHost& host) : TFormConfiguration(host, nullptr) {}

TFormConfiguration::TFormConfiguration(ConfigurationHost& host, ConfigurationPrompts* prompts) : host_(host) {
  if (!prompts) own_prompts_ = std::make_unique<DefaultPrompts>(*this);
  // Prompts passed in are not owned, so the caller must keep them alive as long as this window.
  // With none given, the pointer refers to own_prompts_.
  prompts_ = prompts ? prompts : own_prompts_.get();
  forms::InitFormControls();
  // Win32 accepts a system colour index plus one in place of a real brush; without the + 1 the
  // background would be a different colour. The window icon is resource 1 of the executable.
  forms::RegisterWindowClass(kClassName, 0, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)),
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  // The scope lasts to the end of the constructor, so the controls, fonts and restored geometry
  // below are handled under it as well as the window.
  const forms::ScopedPerMonitorDpi per_monitor;
  Create(kClassName, kCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_APPWINDOW, CW_USEDEFAULT,
         CW_USEDEFAULT, 408, 388);
  // This must come after Create, which supplies the handle, and before CreateControls, whose fonts
  // are chosen for dpi_.
  dpi_ = forms::WindowDpi(Handle());

  // 1. Where the program's folders are.
  program_directory_ = forms::ProgramDirectory();
  // The folder name is appended directly, so program_directory_ has to end with a backslash.
  skin_directory_ = program_directory_ + "SKIN\\";
  language_directory_ = LanguageDirectory();
  CreateControls();

  // 2. The stored language, on this window and the forms made before it.
  FillLanguageList(ApplyStoredLanguage(language_directory_, Targets()));
  // 3. - 4. The skins and the system menu's add-on items.
  for (int slot = 0; slot < kSkinSlotCount; ++slot) FillSkinList(slot);
  SelectStoredSkins();
  UpdateSkinMenuItems();
  // 5. The plug-in.
  FillSpectrumList();
  const std::string plugin = ReadSetting(settings::kSpectrumAnalyzer);
  // The last three characters of the stored value are cut off before the lookup, so a
  // ten-character value is searched by its first seven. The length test keeps size() - 3 from
  // wrapping round on a shorter value, which becomes an empty name instead.
  const std::string plugin_name = plugin.size() >= 3 ? plugin.substr(0, plugin.size() - 3) : std::string();
  // The list must have been filled just before, since the index refers to its current entries. A
  // name that is not found selects nothing.
  forms::SetComboSelection(Item(kIdCBSA), FindEntry(forms::ComboItems(Item(kIdCBSA)), plugin_name).value_or(-1));
  // 6. The icon of associated files.
  ReadIcon();
  // 7. - 8. Remote controls and the engine's values.
  ReadStoredValues();
  // 9. Geometry, and a taskbar button of its own.
  ReadGeometry();
  // This replaces the whole extended style instead of adding one bit to it.
  SetWindowLongPtrA(Handle(), GWL_EXSTYLE, WS_EX_APPWINDOW);
  // Position, size, order and activation stay as they are. The call is here for SWP_FRAMECHANGED,
  // which makes Windows apply the style set above.
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // 10. - 11. Tint and font.
  SetWindowTextA(Item(kIdERed), std::to_string(ReadSetting(settings::kTintR)).c_str());
  SetWindowTextA(Item(kIdEGreen), std::to_string(ReadSetting(settings::kTintG)).c_str());
  SetWindowTextA(Item(kIdEBlue), std::to_string(ReadSetting(settings::kTintB)).c_str());
  // The stored size may be negative, as Win32 font heights can be, and only its magnitude is
  // passed on: -12 arrives as 12.
  ShowFont(ReadSetting(settings::kFontName), std::abs(ReadSetting(settings::kFontSize)));
  // 12. The Main skin's script in the memo.
  CheckRadio({kIdRBSkin0, kIdRBSkin1, kIdRBSkin2, kIdRBSkin3}, 0);
  // Called directly, which bypasses the test in FormCommand that ignores a click on the slot
  // already selected.
  RBSkinClick(0);
  // 13. - 14. Output.
  FillOutputList();
  bool store_back = false;
  // The number of entries is taken from the list just filled, so FillOutputList has to run first.
  // The function can also ask, through store_back, for the stored device to be replaced.
  const int entry = OutputEntryOfDevice(ReadSetting(settings::kOutputDevice),
                                        static_cast<int>(forms::ComboItems(Item(kIdCBOutput)).size()), &store_back);
  forms::SetComboSelection(Item(kIdCBOutput), entry);
  // Without this the setting would keep naming a device that the selected entry does not stand
  // for.
  if (store_back) WriteSetting(settings::kOutputDevice, kWaveMapperDevice);
  SetWindowTextA(Item(kIdEDirectory), ReadSetting(settings::kOutputDirectory, program_directory_).c_str());
  // 15. Options.
  forms::SetChecked(Item(kIdCOptionSplash), ReadSetting(settings::kSplashScreen) != 0);
  forms::SetChecked(Item(kIdCOptionAutoRead), host_.AutoRead());

  FormResize();
  forms::EnableDialogNavigation(Handle());
}

// Destroy has to run here, not in the base destructor: by then HandleMessage would no longer reach
// this class, and WM_DESTROY could not save the geometry through FormDestroy.
TFormConfiguration::~TFormConfiguration() { Destroy(); }

// Results hold only for the present dpi_, which changes when the window moves to a monitor with
// another scale, so callers should compute them afresh and not store them.
int TFormConfiguration::Scale(int design) const { return forms::ScaleForDpi(design, dpi_); }

// Gives null for a name that has not been made; SetCaption and Caption rely on that.
HWND TFormConfiguration::Control(const std::string& name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

// Gives null for an unknown id. Group boxes are created with id -1, so they can be found by name
// only.
HWND TFormConfiguration::Item(int id) const {
  const auto found = by_id_.find(id);
  return found == by_id_.end() ? nullptr : found->second;
}

std::string TFormConfiguration::Text(int id) const { return forms::WindowText(Item(id)); }

// The host is asked again at every call, so the targets follow what it has at that moment. The
// result refers to a member that the next call overwrites.
const LanguageTargets& TFormConfiguration::Targets() {
  targets_.main_form = host_.MainFormLanguage();
  targets_.music_manager = host_.MusicManagerLanguage();
  targets_.configuration = this;
  return targets_;
}

// ---- creation --------------------------------------------------------------------

HWND TFormConfiguration::Make(const std::string& name, HWND control) {
  controls_[name] = control;
  const int id = GetDlgCtrlID(control);
  // Controls without an id of their own would otherwise share one key and replace each other.
  if (id > 0) by_id_[id] = control;
  const auto kept = kept_captions_.find(name);
  // A text that SetCaption received before the control existed wins over the default the control
  // was created with.
  if (kept != kept_captions_.end()) SetWindowTextA(control, kept->second.c_str());
  return control;
}

namespace {
// WS_GROUP ends the dialog group before it, so arrow keys and automatic radio buttons do not run
// on from one box into the next. The id -1 marks a control that sends no commands of interest.
HWND Group(HWND page, const std::string& text) {
  return forms::CreateChild(page, WC_BUTTONA, text, BS_GROUPBOX | WS_GROUP, -1);
}
// A button that opens a new group, so arrow keys do not carry on into it from the controls created
// before it.
HWND GroupStartingButton(HWND page, const std::string& text, int id) {
  return forms::CreateChild(page, WC_BUTTONA, text, WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, id);
}
}  // namespace

void TFormConfiguration::CreateControls() {
  pages_.Create(Handle(), kIdTabs);
  // Pages are added in the order of the Page enum, because the calls below fetch them by those
  // numbers.
  for (int i = 0; i < 5; ++i) {
    auto kept = kept_captions_.find(kPageNames[i]);
    HWND page = pages_.AddPage(kept != kept_captions_.end() ? kept->second : kPageCaptions[i]);
    // Group boxes leave their inside to the page, which must paint under them.
    SetWindowLongPtrA(page, GWL_STYLE, GetWindowLongPtrA(page, GWL_STYLE) & ~WS_CLIPCHILDREN);
  }
  CreateVisualPage(pages_.Page(kPageVisual));
  CreateAudioPage(pages_.Page(kPageAudio));
  CreateControllerPage(pages_.Page(kPageController));
  CreateSystemPage(pages_.Page(kPageSystem));
  CreateAboutPage(pages_.Page(kPageAbout));
  // This must follow the creation of all pages, since a font can only be handed to children that
  // already exist.
  ApplyFonts();
  pages_.Select(kPageVisual);
}

void TFormConfiguration::CreateVisualPage(HWND page) {
  Make("GBSkins", Group(page, "Skins"));
  for (int slot = 0; slot < kSkinSlotCount; ++slot) {
    // Radio button and list ids are the slot 0 id plus the slot number; FormCommand subtracts the
    // same base to get the slot back.
    Make(NumberedName("RBSkin", slot),
         forms::CreateRadioButton(page, slot == 0 ? "Main" : "Add-on", kIdRBSkin0 + slot, slot == 0));
    Make(NumberedName("CBSkin", slot), forms::CreateDropDownList(page, kIdCBSkin0 + slot));
  }
  Make("GBColor", Group(page, "Color Adjustment (R,G,B)"));
  for (const auto& [name, id] : {std::pair<const char*, int>{"ERed", kIdERed}, {"EGreen", kIdEGreen}, {"EBlue", kIdEBlue}}) {
    HWND edit = Make(name, forms::CreateEdit(page, id, 11));
    // This value only stands until the constructor writes the stored tints into the three boxes.
    SetWindowTextA(edit, "100");
  }
  Make("GBSpectrumAnalyzer", Group(page, "Spectrum Analyzer"));
  Make("CBSA", forms::CreateDropDownList(page, kIdCBSA));
  Make("BApplySkin", GroupStartingButton(page, "Apply", kIdBApplySkin));
  Make("GBSystemFont", Group(page, "System Font"));
  Make("EFont", forms::CreateEdit(page, kIdEFont, 255, ES_READONLY));
  Make("BChooseFont", forms::CreateButton(page, "Choose Font", kIdBChooseFont));
  Make("BClearFont", forms::CreateButton(page, "Clear", kIdBClearFont));
  Make("LabelWarning", forms::CreateLabel(page, kWarningText));
  Make("BSaveUI", GroupStartingButton(page, "Save UI.TXT", kIdBSaveUI));
  Make("BLoadUI", forms::CreateButton(page, "Reopen UI.TXT", kIdBLoadUI));
  Make("BCheckSkin", forms::CreateButton(page, "Check skin", kIdBCheckSkin));
  Make("UI", forms::CreateMemo(page, kIdUI));
  // A Tab typed into the script is text.
  forms::SetKeyHook(Item(kIdUI), [](UINT, WPARAM) { return false; }, true);
}

void TFormConfiguration::CreateAudioPage(HWND page) {
  Make("GBSoundQuality", Group(page, "Sound Quality"));
  Make("RBHigh", forms::CreateRadioButton(page, "High Quality", kIdRBHigh, true));
  Make("RBMedium", forms::CreateRadioButton(page, "Medium Quality", kIdRBMedium, false));
  Make("LabelSoundQuality", forms::CreateLabel(page, kQualityText));
  Make("GBChannel", Group(page, "Channel"));
  Make("RBStereo", forms::CreateRadioButton(page, "Stereo", kIdRBStereo, true));
  Make("RBMono", forms::CreateRadioButton(page, "Mono", kIdRBMono, false));
  Make("LabelChannel", forms::CreateLabel(page, kChannelText));
  Make("GBPriority", Group(page, "Priority"));
  for (int i = 0; i < 4; ++i)
    Make(NumberedName("RBPriority", i), forms::CreateRadioButton(page, std::to_string(i), kIdRBPriority0 + i, i == 0));
  Make("LabelPriority", forms::CreateLabel(page, kPriorityText));
  Make("GBBufferSize", Group(page, "Buffer Size"));
  for (int i = 0; i < 4; ++i) {
    // The name carries the size but the id carries the index, so kBufferSizes must keep the order
    // of the kIdRBBufferSize ids. Entry 1 gets kIdRBBufferSize12, and a click on it passes 1 to
    // BufferSizeClick.
    const std::string size = std::to_string(kBufferSizes[static_cast<size_t>(i)]);
    Make("RBBufferSize" + size, forms::CreateRadioButton(page, size, kIdRBBufferSize10 + i, i == 0));
  }
  Make("LabelBufferSize", forms::CreateLabel(page, kBufferSizeText));
  Make("GBOutput", Group(page, "Output"));
  Make("CBOutput", forms::CreateDropDownList(page, kIdCBOutput));
  Make("BSongControl", forms::CreateButton(page, "Song Control", kIdBSongControl));
  Make("BSoundControl", forms::CreateButton(page, "Sound Control", kIdBSoundControl));
  Make("GBDiskOutput", Group(page, "Disk Output"));
  Make("EDirectory", forms::CreateEdit(page, kIdEDirectory, 259, ES_READONLY));
  Make("BBrowseDirectory", forms::CreateButton(page, "Browse Directory", kIdBBrowseDirectory));
}

void TFormConfiguration::CreateControllerPage(HWND page) {
  Make("GBHotkey", Group(page, "Hotkey"));
  // The position in this list is the action number itself: ReadStoredValues selects an entry by
  // the stored number without any translation.
  std::vector<std::string> actions(HotkeyActionCaptions().begin(), HotkeyActionCaptions().end());
  // Controls are made row by row as the keypad is laid out, so the Tab key follows that layout and
  // not the order of the digits. A negative entry is a place without a digit.
  for (const auto& row : kKeypadRows) {
    for (int digit : row) {
      if (digit < 0) continue;
      Make(NumberedName("LabelHotkey", digit), forms::CreateLabel(page, DigitLabel(digit)));
      // The id depends on the digit, not on its place in the rows: digit 7 always gets 307, which
      // FormCommand turns back into 7.
      HWND list = Make(NumberedName("CBHotkey", digit), forms::CreateDropDownList(page, kIdCBHotkey0 + digit));
      forms::SetComboItems(list, actions);
    }
  }
  Make("CHotkey", forms::CreateCheckBox(page, "Use live hotkey (left ctrl + numpad).", kIdCHotkey));
  Make("CMediaKeys", forms::CreateCheckBox(page, "Use the keyboard's media keys.", kIdCMediaKeys));
  Make("GBJoystick", Group(page, "Joystick"));
  Make("CJoystick", forms::CreateCheckBox(page, "Use joystick as a remote.", kIdCJoystick));
}

void TFormConfiguration::CreateSystemPage(HWND page) {
  Make("GBShortcuts", Group(page, "Shortcuts"));
  Make("BShortcutDesktop", forms::CreateButton(page, "On Desktop", kIdBShortcutDesktop));
  Make("BShortcutStartMenu", forms::CreateButton(page, "On Start Menu", kIdBShortcutStartMenu));
  Make("GBLanguage", Group(page, "Language"));
  Make("CBLanguage", forms::CreateDropDownList(page, kIdCBLanguage));
  Make("LabelLanguage", forms::CreateLabel(page, "Choose your language."));
  Make("GBRegistry", Group(page, "Registry"));
  Make("BCleanRegistry", forms::CreateButton(page, "Clean", kIdBCleanRegistry));
  Make("LabelRegistry", forms::CreateLabel(page, "For troubleshooting and uninstallation."));
  Make("GBFileAssociation", Group(page, "File Association"));
  Make("BAssociateMP3", forms::CreateButton(page, "MP3, MP2, M3U", kIdBAssociateMP3));
  Make("BAssociateWAV", forms::CreateButton(page, "WAV", kIdBAssociateWAV));
  Make("BAssociateSHandPLA", forms::CreateButton(page, "SH, PLA", kIdBAssociateSHandPLA));
  Make("BAssociateVQF", forms::CreateButton(page, "VQF", kIdBAssociateVQF));
  Make("BAssociateFLAC", forms::CreateButton(page, "FLAC, OGG", kIdBAssociateFLAC));
  Make("ImageIcon", forms::CreateIconImage(page, kIdImageIcon));
  Make("BChangeIcon", forms::CreateButton(page, " Change Icon", kIdBChangeIcon));
  Make("GBOptions", Group(page, "Options"));
  Make("COptionSplash", forms::CreateCheckBox(page, "Show splash screen", kIdCOptionSplash));
  Make("COptionAutoRead", forms::CreateCheckBox(page, "Read tag info on load", kIdCOptionAutoRead));
}

void TFormConfiguration::CreateAboutPage(HWND page) {
  HWND about = Make("About", forms::CreateChild(page, WC_EDITA, "", ES_MULTILINE | ES_READONLY | ES_CENTER, kIdAbout,
                                                WS_EX_CLIENTEDGE));
  SetWindowTextA(about, AboutText().c_str());
}

void TFormConfiguration::ApplyFonts() {
  // Controls use a font without owning it, so the handle lives in a member for as long as they may
  // draw with it. With no font name from the language, the system's message font is used.
  font_ = form_font_name_.empty() ? forms::MessageFont(dpi_) : forms::PointFont(form_font_name_.c_str(), 8, dpi_);
  forms::SetFontOfChildren(Handle(), static_cast<HFONT>(font_.Get()));
  // This has to come after the call above, which gives every child the form font, the script memo
  // included.
  memo_font_ = forms::PointFont("Courier New", 9, dpi_);
  if (HWND memo = Item(kIdUI)) forms::SetControlFont(memo, static_cast<HFONT>(memo_font_.Get()));
}

// ---- stored values ------------------------------------------------------------------

void TFormConfiguration::ReadStoredValues() {
  // 7. Hot keys: the main form's table follows the stored values.
  const bool live = ReadSetting(settings::kUseHotkey) != 0;
  host_.SetLiveHotkeys(live);
  forms::SetChecked(Item(kIdCHotkey), live);
  for (int digit = 0; digit < 10; ++digit) {
    const int action = ReadSetting(settings::kHotkey[digit]);
    host_.SetHotkeyAction(digit, action);
    // An action outside 0 to kHotkeyActionCount - 1 leaves the list without a selection; the
    // stored number itself is not changed.
    forms::SetComboSelection(Item(kIdCBHotkey0 + digit), action >= 0 && action < kHotkeyActionCount ? action : -1);
  }
  const bool media_keys = ReadSetting(settings::kUseMediaKeys) != 0;
  host_.SetMediaKeys(media_keys);
  forms::SetChecked(Item(kIdCMediaKeys), media_keys);

  // 8. The engine's values, corrected where they are out of range.
  loading_ = true;
  const int stored_quality = ReadSetting(settings::kQuality);
  const int quality = CorrectedZeroOrOne(stored_quality);
  // Written back only when the correction changed something, so a valid setting is not stored
  // again. Channel and priority below work the same way.
  if (quality != stored_quality) WriteSetting(settings::kQuality, quality);
  const int stored_channel = ReadSetting(settings::kChannel);
  const int channel = CorrectedZeroOrOne(stored_channel);
  if (channel != stored_channel) WriteSetting(settings::kChannel, channel);
  const int stored_priority = ReadSetting(settings::kPriority);
  const int priority = ClampedPriority(stored_priority);
  if (priority != stored_priority) WriteSetting(settings::kPriority, priority);
  // Unlike the three values above, this one is not corrected: a size without a button leaves all
  // four unchecked and stays stored as it is.
  const int buffer_size = ReadSetting(settings::kBufferSize);
  CheckRadio({kIdRBHigh, kIdRBMedium}, quality);
  CheckRadio({kIdRBStereo, kIdRBMono}, channel);
  CheckRadio({kIdRBPriority0, kIdRBPriority1, kIdRBPriority2, kIdRBPriority3}, PriorityRadio(priority).value_or(-1));
  CheckRadio({kIdRBBufferSize10, kIdRBBufferSize12, kIdRBBufferSize14, kIdRBBufferSize16},
             BufferSizeRadio(buffer_size).value_or(-1));
  forms::SetChecked(Item(kIdCJoystick), ReadSetting(settings::kUseJoystick) != 0);
  // Loading() reports true up to here, which covers the engine's radio buttons and the joystick
  // box set above.
  loading_ = false;
}

// checked_index counts within the group, so the order of the ids matters. Every button is set
// explicitly, because a check mark set from code does not clear its neighbours as a click does; -1
// matches no button and clears them all.
void TFormConfiguration::CheckRadio(const std::vector<int>& group, int checked_index) {
  for (size_t i = 0; i < group.size(); ++i) forms::SetChecked(Item(group[i]), static_cast<int>(i) == checked_index);
}

// ---- geometry -------------------------------------------------------------------------

namespace {
std::vector<Area> WorkAreas() {
  std::vector<Area> areas;
  for (const RECT& r : forms::MonitorWorkAreas()) areas.push_back({r.left, r.top, r.right, r.bottom});
  return areas;
}
}  // namespace

void TFormConfiguration::ReadGeometry() {
  Bounds bounds{ReadSetting(settings::kConfigLeft), ReadSetting(settings::kConfigTop),
                ReadSetting(settings::kConfigWidth), ReadSetting(settings::kConfigHeight)};
  // The size is raised to the minimum first, because a window that grows could reach past the
  // screen edge again; KeptOnScreen then works with the final size. Scale needs dpi_ to be set
  // already.
  bounds = KeptOnScreen(AtLeastMinimum(bounds, Scale(kMinimumWidth), Scale(kMinimumHeight)), WorkAreas());
  SetWindowPos(Handle(), nullptr, bounds.left, bounds.top, bounds.width, bounds.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs on WM_DESTROY, while the handle can still be queried, and writes the four values that
// ReadGeometry reads at the next start.
void TFormConfiguration::FormDestroy() {
  // The normal place, whether the window is minimised or maximised now.
  WINDOWPLACEMENT placement{};
  // Windows rejects the call if length is not filled in.
  placement.length = sizeof(placement);
  // On failure the geometry stored earlier is left untouched.
  if (!GetWindowPlacement(Handle(), &placement)) return;
  RECT r = placement.rcNormalPosition;
  // The normal place counts from the work area's corner; the stored one from the screen's.
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) {
    // With a 60 pixel taskbar on the left of a monitor that starts at 0, a normal position of 100
    // becomes 160 on the screen. Without this shift the window would creep by 60 pixels at each
    // start.
    OffsetRect(&r, info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top);
  }
  const Bounds bounds = KeptOnScreen({r.left, r.top, r.right - r.left, r.bottom - r.top}, WorkAreas());
  WriteSetting(settings::kConfigLeft, bounds.left);
  WriteSetting(settings::kConfigTop, bounds.top);
  WriteSetting(settings::kConfigWidth, bounds.width);
  WriteSetting(settings::kConfigHeight, bounds.height);
}

// ---- showing --------------------------------------------------------------------------

void TFormConfiguration::ShowPage(int page) { pages_.Select(page); }

void TFormConfiguration::ShowSystemPage() {
  // This must come before the measuring, because a minimised window reports the rectangle of its
  // icon state and not its real size.
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  RECT r;
  GetWindowRect(Handle(), &r);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // If the window lies on no monitor at all, the primary one is used, which brings it back into
  // view.
  GetMonitorInfoA(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &info);
  const RECT& work = info.rcWork;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // Half the free space goes on each side: a 408 pixel wide window in a work area from 0 to 1920
  // starts at 756. Adding the area's own corner makes this hold on other monitors too.
  SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowPage(kPageSystem);
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
}

// Unlike ShowSystemPage, this keeps the current page and the window's position.
void TFormConfiguration::ShowWindowPage() {
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
}

// ---- language ---------------------------------------------------------------------------

void TFormConfiguration::SetCaption(std::string_view control, const std::string& text) {
  const std::string name(control);
  // The text is kept even if the control exists already, because Caption looks here first.
  kept_captions_[name] = text;
  // Pages are not in controls_, so their texts have to go to the tabs. Before the tabs exist the
  // text is only kept, and CreateControls picks it up.
  for (int i = 0; i < 5; ++i) {
    if (name == kPageNames[i] && pages_.Handle()) pages_.SetCaption(i, text);
  }
  if (HWND window = Control(name)) SetWindowTextA(window, text.c_str());
}

// A kept text comes first, then the default text of a page, then what the window itself shows. An
// unknown name gives an empty string.
std::string TFormConfiguration::Caption(std::string_view control) const {
  const std::string name(control);
  const auto kept = kept_captions_.find(name);
  if (kept != kept_captions_.end()) return kept->second;
  for (int i = 0; i < 5; ++i)
    if (name == kPageNames[i]) return kPageCaptions[i];
  HWND window = Control(name);
  return window ? forms::WindowText(window) : std::string();
}

void TFormConfiguration::SetFontName(std::string_view control, const std::string& font_name) {
  // An empty control name stands for the whole form; fonts for single controls are ignored.
  if (!control.empty()) return;
  form_font_name_ = font_name;
  // Before the tabs exist it is enough to remember the name, since CreateControls calls ApplyFonts
  // itself.
  if (!pages_.Handle()) return;
  ApplyFonts();
  // Text takes a different amount of room in the new font, so the pages are laid out again.
  FormResize();
}

void TFormConfiguration::SetTitle(const std::string& title) { SetWindowTextA(Handle(), title.c_str()); }

// ---- messages -------------------------------------------------------------------------------

LRESULT TFormConfiguration::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // Closing only hides it: it lives as long as the program.
      ShowWindow(Handle(), SW_HIDE);
      // Returning here keeps the default handling from running, which would destroy the window.
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = Scale(kMinimumWidth);
      info->ptMinTrackSize.y = Scale(kMinimumHeight);
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      // A size set from code snaps to the smallest size too.
      auto* position = reinterpret_cast<WINDOWPOS*>(lparam);
      // With SWP_NOSIZE the size fields carry no meaning, and a minimised window must be allowed
      // to stay smaller than the minimum.
      if (!(position->flags & SWP_NOSIZE) && !IsIconic(Handle())) {
        position->cx = std::max(position->cx, Scale(kMinimumWidth));
        position->cy = std::max(position->cy, Scale(kMinimumHeight));
      }
      // The message still goes on to DefaultHandler, with the corrected size in place.
      break;
    }
    case WM_SIZE:
      FormResize();
      return 0;
    case WM_COMMAND:
      FormCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // The tab control has already moved its own selection by now; ShowPage brings the matching
      // page forward.
      if (header->idFrom == kIdTabs && header->code == TCN_SELCHANGE) ShowPage(pages_.Current());
      return 0;
    }
    case forms::kNextPageMessage: {
      const int count = pages_.Count();
      // Stepping back adds count - 1 instead of subtracting 1, so the remainder never turns
      // negative. With five pages, back from 0 gives (0 + 4) % 5 = 4 and forward from 4 gives 5 %
      // 5 = 0.
      ShowPage((pages_.Current() + (wparam ? 1 : count - 1)) % count);
      return 0;
    }
    case WM_DPICHANGED:
      FormDpiChanged(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_DESTROY:
      FormDestroy();
      break;
    default:
      break;
  }
  return DefaultHandler(message, wparam, lparam);
}

void TFormConfiguration::FormDpiChanged(UINT dpi, const RECT* suggested) {
  // Set first, because the fonts and the minimum size enforced during the SetWindowPos below are
  // both scaled by it.
  dpi_ = dpi;
  ApplyFonts();
  if (suggested) {
    SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Called explicitly, because WM_SIZE does not arrive if the size stays the same or no rectangle
  // was suggested, while the fonts have changed in either case.
  FormResize();
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TFormConfiguration::FormCommand(int id, int code) {
  // Lists are filled again each time they open, so they show what is available at that moment and
  // not what was there at start-up.
  if (code == CBN_DROPDOWN) {
    if (id >= kIdCBSkin0 && id <= kIdCBSkin3) FillSkinList(id - kIdCBSkin0);
    if (id == kIdCBSA) FillSpectrumList();
    if (id == kIdCBOutput) FillOutputList();
    // The text now selected is passed along, so refilling the list does not lose the choice.
    if (id == kIdCBLanguage) FillLanguageList(forms::ComboText(Item(kIdCBLanguage)));
    return;
  }
  if (code == CBN_SELCHANGE) {
    if (id >= kIdCBSkin0 && id <= kIdCBSkin3) CBSkinChange(id - kIdCBSkin0);
    if (id == kIdCBSA) CBSAChange();
    if (id == kIdCBOutput) CBOutputChange();
    if (id >= kIdCBHotkey0 && id < kIdCBHotkey0 + 10) CBHotkeyChange(id - kIdCBHotkey0);
    if (id == kIdCBLanguage) CBLanguageChange();
    return;
  }
  // From here on only clicks count; other notifications, such as those an edit box sends while its
  // text changes, end here.
  if (code != BN_CLICKED) return;
  switch (id) {
    case kIdRBSkin0: case kIdRBSkin1: case kIdRBSkin2: case kIdRBSkin3:
      // A click on the slot already selected changes nothing.
      if (memo_.SelectedSlot() != id - kIdRBSkin0) RBSkinClick(id - kIdRBSkin0);
      return;
    case kIdBSaveUI: BSaveUIClick(); return;
    case kIdBLoadUI: BLoadUIClick(); return;
    case kIdBCheckSkin: BCheckSkinClick(); return;
    case kIdBApplySkin: BApplySkinClick(); return;
    case kIdBChooseFont: BChooseFontClick(); return;
    case kIdBClearFont: BClearFontClick(); return;
    // The distance from the first id is the value itself: 0 for High and 1 for Medium, and
    // likewise 0 for Stereo and 1 for Mono. ReadStoredValues checks the buttons by the same
    // numbers, so the ids must stay consecutive.
    case kIdRBHigh: case kIdRBMedium: QualityClick(id - kIdRBHigh); return;
    case kIdRBStereo: case kIdRBMono: ChannelClick(id - kIdRBStereo); return;
    case kIdRBPriority0: case kIdRBPriority1: case kIdRBPriority2: case kIdRBPriority3:
      // The handler receives the button's index: id 206 minus 204 gives 2. PriorityRadio is the
      // opposite direction, from stored priority to button.
      PriorityClick(id - kIdRBPriority0);
      return;
    case kIdRBBufferSize10: case kIdRBBufferSize12: case kIdRBBufferSize14: case kIdRBBufferSize16:
      BufferSizeClick(id - kIdRBBufferSize10);
      return;
    case kIdBBrowseDirectory: BBrowseDirectoryClick(); return;
    case kIdBSongControl: OpenHostMenu(HostMenu::SongControl, id); return;
    case kIdBSoundControl: OpenHostMenu(HostMenu::SoundControl, id); return;
    case kIdCHotkey: CHotkeyClick(); return;
    case kIdCJoystick: CJoystickClick(); return;
    case kIdCMediaKeys: CMediaKeysClick(); return;
    case kIdBShortcutDesktop: MakeShortcut(ShortcutFolder::kDesktop, Handle(), *prompts_); return;
    case kIdBShortcutStartMenu: MakeShortcut(ShortcutFolder::kStartMenu, Handle(), *prompts_); return;
    case kIdBAssociateMP3: AssociateFileTypes(FileTypeGroup::kMp3Mp2M3u, forms::ProgramPath(), *prompts_); return;
    case kIdBAssociateWAV: AssociateFileTypes(FileTypeGroup::kWav, forms::ProgramPath(), *prompts_); return;
    case kIdBAssociateSHandPLA: AssociateFileTypes(FileTypeGroup::kShPla, forms::ProgramPath(), *prompts_); return;
    case kIdBAssociateVQF: AssociateFileTypes(FileTypeGroup::kVqf, forms::ProgramPath(), *prompts_); return;
    case kIdBAssociateFLAC: AssociateFileTypes(FileTypeGroup::kFlacOgg, forms::ProgramPath(), *prompts_); return;
    case kIdBChangeIcon: BChangeIconClick(); return;
    case kIdBCleanRegistry:
      // The program ends only if CleanRegistry returns true; otherwise it goes on running.
      if (CleanRegistry(*prompts_, forms::ProgramPath())) host_.Quit();
      return;
    case kIdCOptionSplash: COptionSplashClick(); return;
    case kIdCOptionAutoRead: COptionAutoReadClick(); return;
    default: return;
  }
}

}  // namespace melodeck::config
