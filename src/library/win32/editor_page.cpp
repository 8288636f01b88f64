/*
 * Runs the page on which a song's tags and lyric are edited. ShowRecord copies a song into record_
 * and the fields; Change reads the file anew, puts the fields over it, writes it and then passes
 * the result to the lists and the player. The lyric stands in two boxes: lyric_ holds the text
 * with time codes and is the one that is read back, while lyric_ro_ shows it without them. Create
 * has to come before ReadSettings, which sets a check box and rebuilds the lyric boxes in the
 * panel.
 */
#include "library/win32/editor_page.h"

#include <commctrl.h>

#include <algorithm>

#include "forms/desktop.h"
#include "forms/dialogs.h"
#include "forms/message_box.h"
#include "library/lyric_editing.h"
#include "library/music_manager_logic.h"
#include "library/song_change.h"
#include "library/win32/lead_bytes.h"
#include "settings/settings_store.h"
#include "songinfo/code_page.h"
#include "songinfo/song_lyric.h"
#include "songinfo/time_code.h"

namespace melodeck {
namespace {

// The system code page's double-byte characters.
using SystemLeadByteRule = CodePageLeadByteRule;

// The order is tied to the control ids: Create gives field i the id kIdETitle + i, so "File" has
// to stand where kIdEFile falls to be made read-only. The names also form the keys of controls_,
// "L" for a label and "E" for its field.
constexpr const char* kFields[] = {"Title", "Artist", "Album", "Genre", "File"};

// Writes through a flushed copy that replaces the file only if it is unchanged.
class CheckedFileWriter final : public SongWriter {
 public:
  WriteOutcome Write(const tagMusicInformation& record) override { return WriteInformationChecked(record); }
};

// Outcomes without a sentence of their own go to the default, which adds the reason from
// WriteOutcomeReason. Change also passes kCannotOpen for a file it could not read, so that text
// serves both.
std::string WriteFailureText(WriteOutcome outcome, const std::string& path) {
  switch (outcome) {
    case WriteOutcome::kCannotOpen:
      return "The file " + path + " cannot be opened for writing; it may be read-only or in use.";
    case WriteOutcome::kFieldTooLong:
      return "A field is longer than 255 characters.";
    case WriteOutcome::kLyricTooLong:
    case WriteOutcome::kTextTooLong:
      return "The lyric is too long to be kept in the file.";
    default:
      return "The information could not be written into " + path + ". " + WriteOutcomeReason(outcome) +
             " The file is unchanged.";
  }
}

// What has to be carried over when CreateLyricBoxes replaces a box. The undo history is not part
// of it and goes with the old window.
struct BoxState {
  std::string text;
  DWORD start = 0;
  DWORD end = 0;
  int first_line = 0;
};

BoxState ReadBox(HWND box) {
  BoxState state;
  if (!box) return state;
  state.text = forms::WindowText(box);
  // The positions are fetched through pointers because the message's return value has just 16 bits
  // for each of them, too few for a long lyric.
  SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&state.start), reinterpret_cast<LPARAM>(&state.end));
  state.first_line = static_cast<int>(SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0));
  return state;
}

// The text goes first, since setting it resets selection and scroll. EM_LINESCROLL moves by a
// number of lines, so first_line is right only from the top, where new text starts.
void RestoreBox(HWND box, const BoxState& state) {
  SetWindowTextA(box, state.text.c_str());
  SendMessageA(box, EM_SETSEL, state.start, state.end);
  SendMessageA(box, EM_LINESCROLL, 0, state.first_line);
}

const std::vector<forms::FileFilter> kLrcFilters = {{"LRC lyrics (*.lrc)", "*.lrc"}};

// A size that cannot be looked up counts as not larger, which leads ImportLrc to its "cannot be
// read" message. A nonzero high half means at least 4 GB.
bool FileIsLargerThan(const std::string& path, size_t bytes) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  return data.nFileSizeHigh != 0 || data.nFileSizeLow > bytes;
}

bool IsSelectAll(UINT message, WPARAM key) {
  return message == WM_KEYDOWN && key == 'A' && (GetKeyState(VK_CONTROL) & 0x8000);
}

}  // namespace

EditorPage::EditorPage(PageFrame& frame, Playlist& playlist, Playlist& songs)
    : MusicManagerPage(frame), playlist_(playlist), songs_(songs) {}

// ---- creation and layout ------------------------------------------------------------

void EditorPage::Create(HWND panel) {
  panel_ = panel;
  const std::pair<const char*, int> buttons[] = {
      {"BCurrentSong", kIdBCurrentSong}, {"BChange", kIdBChange}, {"BFont", kIdBFont},
      {"BImportLrc", kIdBImportLrc}, {"BExportLrc", kIdBExportLrc}};
  for (const auto& [name, id] : buttons) controls_[name] = forms::CreateButton(panel, frame_.Caption(name), id);
  // The ellipsis is no character of every code page.
  SetWindowTextW(controls_["BImportLrc"], L"Import LRC\u2026");
  SetWindowTextW(controls_["BExportLrc"], L"Export LRC\u2026");
  controls_["CWordWrap"] = forms::CreateCheckBox(panel, frame_.Caption("CWordWrap"), kIdCWordWrap);
  controls_["CEditMode"] = forms::CreateCheckBox(panel, frame_.Caption("CEditMode"), kIdCEditMode);
  info_panel_ = forms::CreatePagePanel(panel);
  ShowWindow(info_panel_, SW_SHOW);
  for (int i = 0; i < 5; ++i) {
    const std::string label = std::string("L") + kFields[i];
    // The labels' access keys lead to their fields.
    HWND label_control = forms::CreateLabel(info_panel_, frame_.Caption(label));
    // Without SS_NOPREFIX an & in the caption marks the access key. The key goes to the control
    // after the label, so a label has to be created right before its field.
    SetWindowLongPtrA(label_control, GWL_STYLE, GetWindowLongPtrA(label_control, GWL_STYLE) & ~SS_NOPREFIX);
    controls_[label] = label_control;
    const int id = kIdETitle + i;
    controls_[std::string("E") + kFields[i]] =
        forms::CreateEdit(info_panel_, id, kMaxFieldText, id == kIdEFile ? ES_READONLY : 0);
  }
  controls_["GBLyric"] = forms::CreateGroupBox(panel, frame_.Caption("GBLyric"));
  lyric_bar_.Create(panel, kIdLyricBar);
  const std::pair<const char*, int> tools[] = {{"wtc (f1)", kIdWtc}, {"ctc (f2)", kIdCtc},
                                               {"clear tc (f3)", kIdClearTc}, {"update (f4)", kIdUpdate},
                                               {"<<", kIdPrevWord}, {"<-", kIdPrevChar},
                                               {"->", kIdNextChar}, {">>", kIdNextWord}};
  for (const auto& [text, id] : tools) lyric_bar_.AddButton(id, text);
  ShowWindow(lyric_bar_.Handle(), SW_HIDE);
  CreateLyricBoxes();
}

// Makes both lyric boxes anew, since an edit control takes its wrapping from ES_AUTOHSCROLL at
// creation and does not change it later. Text, selection and scroll are saved before the old
// windows go and are put back last.
void EditorPage::CreateLyricBoxes() {
  const BoxState editable = ReadBox(lyric_);
  const BoxState read_only = ReadBox(lyric_ro_);
  if (lyric_) DestroyWindow(lyric_);
  if (lyric_ro_) DestroyWindow(lyric_ro_);
  // Wrapping lines show only a vertical scroll bar; otherwise both.
  const DWORD style = WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_WANTRETURN |
                      (word_wrap_ ? 0 : WS_HSCROLL | ES_AUTOHSCROLL);
  lyric_ = forms::CreateChild(panel_, WC_EDITA, "", style, kIdLyric, WS_EX_CLIENTEDGE);
  lyric_ro_ = forms::CreateChild(panel_, WC_EDITA, "", style | ES_READONLY, kIdLyricRO, WS_EX_CLIENTEDGE);
  // This limit holds for typing and pasting; text set with SetWindowTextA is not cut by it.
  SendMessageA(lyric_, EM_SETLIMITTEXT, kMaxLyricText, 0);
  forms::SetKeyHook(lyric_, [this](UINT message, WPARAM key) { return LyricKey(message, key); }, true);
  forms::SetKeyHook(lyric_ro_, [this](UINT message, WPARAM key) {
    if (IsSelectAll(message, key)) {
      SendMessageA(lyric_ro_, EM_SETSEL, 0, -1);
      return true;
    }
    return message == WM_CHAR && key == 1;  // Ctrl+A's character
  });
  controls_["Lyric"] = lyric_;
  controls_["LyricRO"] = lyric_ro_;
  // The new windows know nothing of a font set earlier. While none has been made yet, FontsChanged
  // sets it later.
  if (lyric_font_.Get()) {
    forms::SetControlFont(lyric_, static_cast<HFONT>(lyric_font_.Get()));
    forms::SetControlFont(lyric_ro_, static_cast<HFONT>(lyric_font_.Get()));
  }
  ShowWindow(lyric_, edit_mode_ ? SW_SHOW : SW_HIDE);
  ShowWindow(lyric_ro_, edit_mode_ ? SW_HIDE : SW_SHOW);
  // Sized before the text goes back, so the scroll lands where it was.
  if (lyric_font_.Get()) Layout();
  RestoreBox(lyric_, editable);
  RestoreBox(lyric_ro_, read_only);
}

// Places the page from top to bottom: buttons and check boxes, the five fields, then the lyric
// group with whatever height is left. At 96 DPI with short captions the first button starts at 4
// and is 90 wide, so the second starts at 4 + 90 + 4 = 98.
void EditorPage::Layout() {
  RECT page;
  GetClientRect(panel_, &page);
  const int gap = frame_.Scale(4);
  const int button_height = frame_.Scale(25);
  // Buttons, then the check boxes, left to right, on as many rows as the page needs.
  struct Item {
    const char* name;
    int width;  // at least, at 96 DPI
    bool check;
  };
  const Item items[] = {{"BCurrentSong", 90, false}, {"BChange", 70, false}, {"BFont", 60, false},
                        {"BImportLrc", 86, false}, {"BExportLrc", 86, false}, {"CWordWrap", 0, true},
                        {"CEditMode", 0, true}};
  int x = gap;
  int y = gap;
  for (const Item& item : items) {
    HWND control = controls_[item.name];
    // A check box is its box, a gap and the caption; a button fits a longer caption.
    const int width = item.check ? forms::TextWidth(control) + frame_.Scale(24)
                                 : std::max(frame_.Scale(item.width), forms::TextWidth(control) + frame_.Scale(16));
    const int lead = item.check ? gap : 0;
    // The x > gap test keeps an item that is wider than the page on the row it starts, instead of
    // leaving an empty row above it.
    if (x > gap && x + lead + width > page.right - gap) {
      x = gap;
      y += button_height + gap;
    }
    forms::PlaceControl(control, x + (x > gap ? lead : 0), y, width, button_height);
    x += (x > gap ? lead : 0) + width + gap;
  }

  const int row = frame_.Scale(23);
  const int info_top = y + button_height + gap;
  const int info_height = 5 * row + gap;
  const int info_width = page.right - 2 * gap;
  forms::PlaceControl(info_panel_, gap, info_top, info_width, info_height);
  // The labels' column is as wide as the widest caption (another language may be longer).
  int label_width = frame_.Scale(40);
  for (const char* field : kFields) {
    label_width = std::max(label_width, forms::TextWidth(controls_[std::string("L") + field]) + frame_.Scale(8));
  }
  // The fields are children of info_panel_, so y starts again from that panel's top.
  y = 0;
  for (const char* field : kFields) {
    forms::PlaceControl(controls_[std::string("L") + field], 0, y + frame_.Scale(3), label_width,
                        row - frame_.Scale(4));
    forms::PlaceControl(controls_[std::string("E") + field], label_width, y,
                        EditorFieldWidth(info_width, label_width), row - frame_.Scale(2));
    y += row;
  }
  const int group_top = info_top + info_height + gap;
  const int group_height = page.bottom - group_top - gap;
  forms::PlaceControl(controls_["GBLyric"], gap, group_top, page.right - 2 * gap, group_height);
  // Three gaps on either side: one outside the group's frame and two inside it, which is why the
  // width loses six.
  const int inner_left = gap * 3;
  const int inner_width = page.right - 6 * gap;
  int box_top = group_top + frame_.Scale(18);
  if (edit_mode_) {
    const int bar_height = std::max(lyric_bar_.Height(), frame_.Scale(22));
    forms::PlaceControl(lyric_bar_.Handle(), inner_left, box_top, inner_width, bar_height);
    box_top += bar_height + gap;
  }
  const int box_height = group_top + group_height - gap * 2 - box_top;
  forms::PlaceControl(lyric_, inner_left, box_top, inner_width, box_height);
  forms::PlaceControl(lyric_ro_, inner_left, box_top, inner_width, box_height);
}

// Returns true for the page's own ids even when the notification is not a click, and acts on
// clicks alone. The first test takes a range, so an id inside it that has no case below is
// accepted and does nothing.
bool EditorPage::Command(int id, int code) {
  const bool button = (id >= kIdBCurrentSong && id <= kIdLyricBar) || id == kIdBImportLrc || id == kIdBExportLrc;
  const bool lyric_tool = id >= kIdWtc && id <= kIdNextWord;
  if (!button && !lyric_tool) return false;
  if (code != BN_CLICKED) return true;
  switch (id) {
    case kIdBCurrentSong: ShowCurrentSong(); break;
    case kIdBChange: Change(); break;
    case kIdBFont: ChooseFont(); break;
    case kIdCWordWrap: WordWrapClicked(); break;
    case kIdCEditMode: EditModeClicked(); break;
    case kIdBImportLrc: ChooseLrcToImport(); break;
    case kIdBExportLrc: ChooseLrcToExport(); break;
    default:
      if (lyric_tool) RunLyricCommand(id);
      break;
  }
  return true;
}

HBRUSH EditorPage::ControlColor(HWND control, HDC dc) {
  // The read-only "File :" field is written in blue.
  if (control == ControlHandle("EFile")) {
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
  }
  // A read-only edit is painted grey like a label by default; the window colour makes both boxes
  // look alike. The system's brushes must not be deleted.
  if (control == lyric_ro_ || control == lyric_) {
    SetTextColor(dc, lyric_font_color_);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
  }
  return nullptr;
}

std::string EditorPage::StatusText(int panel) const { return panel == 2 ? lyric_notice_ : std::string(); }

bool EditorPage::SetCaption(const std::string& name, const std::string& caption) {
  HWND control = ControlHandle(name);
  if (!control) return false;
  SetWindowTextA(control, caption.c_str());
  // Buttons and check boxes take the width of their caption.
  Layout();
  return true;
}

void EditorPage::FontsChanged() {
  // Name, size and DPI are fixed in the font when it is made, so a change in one of them needs
  // this call.
  lyric_font_ = forms::PointFont(lyric_font_name_.c_str(), lyric_font_size_, frame_.Dpi());
  if (lyric_) forms::SetControlFont(lyric_, static_cast<HFONT>(lyric_font_.Get()));
  if (lyric_ro_) forms::SetControlFont(lyric_ro_, static_cast<HFONT>(lyric_font_.Get()));
  lyric_bar_.Resize();
}

// ---- settings --------------------------------------------------------------------------

void EditorPage::ReadSettings() {
  word_wrap_ = ReadSetting(settings::kWordWrap) != 0;
  forms::SetChecked(controls_["CWordWrap"], word_wrap_);
  CreateLyricBoxes();
  lyric_font_color_ = static_cast<COLORREF>(ReadIntSetting(settings::kSectionMusicManager,
                                                           settings::kEditorFontColorName,
                                                           static_cast<int32_t>(lyric_font_color_), false));
  lyric_font_name_ = ReadTextSetting(settings::kSectionMusicManager, settings::kEditorFontNameName,
                                     lyric_font_name_, false);
  lyric_font_size_ = ReadIntSetting(settings::kSectionMusicManager, settings::kEditorFontSizeName, lyric_font_size_,
                                    false);
  // A stored size outside 4 to 72 becomes 10, not the nearer bound: 200 gives 10.
  if (lyric_font_size_ < 4 || lyric_font_size_ > 72) lyric_font_size_ = 10;
  FontsChanged();
}

void EditorPage::WriteSettings() {
  WriteSetting(settings::kWordWrap, word_wrap_ ? 1 : 0);
  WriteIntSetting(settings::kSectionMusicManager, settings::kEditorFontColorName,
                  static_cast<int32_t>(lyric_font_color_));
  WriteTextSetting(settings::kSectionMusicManager, settings::kEditorFontNameName, lyric_font_name_);
  WriteIntSetting(settings::kSectionMusicManager, settings::kEditorFontSizeName, lyric_font_size_);
}

// ---- the record --------------------------------------------------------------------------

void EditorPage::ShowRecord(const tagMusicInformation* record) {
  // Everything is emptied first, so a null record leaves a blank page. Change then stops at once,
  // as the File field has no path.
  for (const char* field : kFields) SetWindowTextA(ControlHandle(std::string("E") + field), "");
  SetWindowTextA(lyric_, "");
  SetWindowTextA(lyric_ro_, "");
  if (!record) {
    ResetInformation(&record_);
    return;
  }
  // The page works on its own copy, so later edits here do not touch the row or the player's song
  // it came from.
  record_ = *record;
  SetWindowTextA(ControlHandle("EArtist"), record_.Artist.c_str());
  SetWindowTextA(ControlHandle("ETitle"), record_.Title.c_str());
  SetWindowTextA(ControlHandle("EAlbum"), record_.Album.c_str());
  SetWindowTextA(ControlHandle("EGenre"), record_.Genre.c_str());
  SetWindowTextA(ControlHandle("EFile"), record_.FilePath.c_str());
  SetWindowTextA(lyric_, record_.LyricText.c_str());
  SetWindowTextA(lyric_ro_, StripTimeCodes(record_.LyricText).c_str());
}

void EditorPage::ShowCurrentSong() { ShowRecord(frame_.Host().CurrentSong()); }

// Writes the fields into the song's file and, if the outcome allows it, into the rows. The path
// comes from the File field, and nothing happens without one or without the user's Yes.
void EditorPage::Change() {
  const std::string path = forms::WindowText(ControlHandle("EFile"));
  if (path.empty()) return;
  if (MessageBoxA(frame_.Window(), kConfirmationText, forms::kProductCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  // The file is read anew so that what the page does not show comes from the file as it is now,
  // not from record_, which may be older.
  tagMusicInformation fresh;
  ReadInformation(fresh, path);
  fresh.Artist = forms::WindowText(ControlHandle("EArtist"));
  fresh.Title = forms::WindowText(ControlHandle("ETitle"));
  fresh.Album = forms::WindowText(ControlHandle("EAlbum"));
  fresh.Genre = forms::WindowText(ControlHandle("EGenre"));
  fresh.LyricText = LyricText();
  CheckedFileWriter in_place;
  // A song that cannot be read now (locked by another program) is not a song without information.
  const bool unreadable = fresh.FileType == kFileTypeUnreadable;
  // A writer_ that has been set takes the place of the direct file writer. An unreadable file is
  // not written at all.
  const WriteOutcome outcome = unreadable ? WriteOutcome::kCannotOpen
                                          : (writer_ ? *writer_ : static_cast<SongWriter&>(in_place)).Write(fresh);
  // A WAV or VQF file takes no information, yet its kNotSupported passes here, so the edit still
  // shows in the rows.
  if (!ChangeReachesLists(outcome, fresh.FileType)) {
    // The rows, the current song and the editor keep what they showed.
    forms::ShowMessage(frame_.Window(), WriteFailureText(outcome, path), forms::kProductCaption,
                       MB_OK | MB_ICONERROR);
    return;
  }
  const SystemLeadByteRule rule;
  MusicManagerHost& host = frame_.Host();
  // The rows take the record here; the current song is the player's, which takes it itself.
  const tagMusicInformation* current = host.CurrentSong();
  // ApplyChangedRecord changes the current record it is given, so it gets a copy that is then
  // dropped; just its answer whether the song matched is used.
  tagMusicInformation current_copy;
  if (current) current_copy = *current;
  const ChangeTargets targets = ApplyChangedRecord(playlist_, songs_, current ? &current_copy : nullptr, fresh, rule);
  record_ = fresh;
  frame_.RefreshStatus();
  if (targets.CurrentSong) host.CurrentSongEdited(fresh, false);
  host.RefreshLyricViews(true);
}

void EditorPage::ChooseFont() {
  forms::FontChoice choice{lyric_font_name_, lyric_font_size_, lyric_font_color_};
  if (!forms::ChooseFontWithColor(frame_.Window(), choice)) return;
  lyric_font_name_ = choice.Name;
  lyric_font_size_ = choice.Size;
  lyric_font_color_ = choice.Color;
  FontsChanged();
  // The colour is not part of the font. ControlColor hands it over at the next paint, so the boxes
  // have to be repainted.
  InvalidateRect(lyric_, nullptr, TRUE);
  InvalidateRect(lyric_ro_, nullptr, TRUE);
}

void EditorPage::WordWrapClicked() {
  word_wrap_ = forms::IsChecked(ControlHandle("CWordWrap"));
  CreateLyricBoxes();
}

void EditorPage::EditModeClicked() {
  edit_mode_ = forms::IsChecked(ControlHandle("CEditMode"));
  // Edits made in lyric_ do not reach the read-only box by themselves, so it is filled again
  // before it is shown.
  if (!edit_mode_) SetWindowTextA(lyric_ro_, StripTimeCodes(LyricText()).c_str());
  ShowWindow(lyric_bar_.Handle(), edit_mode_ ? SW_SHOW : SW_HIDE);
  ShowWindow(lyric_, edit_mode_ ? SW_SHOW : SW_HIDE);
  ShowWindow(lyric_ro_, edit_mode_ ? SW_HIDE : SW_SHOW);
  Layout();
}

std::string EditorPage::LyricText() const { return forms::WindowText(lyric_); }

// ---- LRC in and out ------------------------------------------------------------------------

void EditorPage::ShowError(const std::string& text) {
  forms::ShowMessage(frame_.Window(), text, forms::kProductCaption, MB_OK | MB_ICONERROR);
}

void EditorPage::SetLyricNotice(const std::string& text) {
  lyric_notice_ = text;
  frame_.RefreshStatus();
}

void EditorPage::ReportLoadedLyric(const tagMusicInformation& song, const LyricCuts& cuts) {
  SetLyricNotice(cuts.Any() ? song.FileName + ": " + LyricCutMessage(cuts) : std::string());
}

// Gives the length in seconds, or 0 when it is unknown, which import and export refuse. The
// player's own length comes first if it has this song, then the record's, then the first row of
// either list that has one for the same path.
double EditorPage::SongSeconds() const {
  if (record_.FilePath.empty()) return 0;
  const CodePageLeadByteRule rule;
  MusicManagerHost& host = frame_.Host();
  const tagMusicInformation* current = host.CurrentSong();
  if (current && SamePathNoCase(current->FilePath, record_.FilePath, rule) && host.SongLength() > 0) {
    return host.SongLength();
  }
  // A song the player has loaded before keeps the length it had then.
  if (record_.PlayTime > 0) return record_.PlayTime;
  for (Playlist* list : {&playlist_, &songs_}) {
    for (int row = 0; row < list->Count(); ++row) {
      const tagMusicInformation* entry = list->EntryAt(row);
      if (entry && entry->PlayTime > 0 && SamePathNoCase(entry->FilePath, record_.FilePath, rule)) {
        return entry->PlayTime;
      }
    }
  }
  return 0;
}

// Puts the file's lyric and tags on the page alone; the song's file and record_ stay as they are
// until a later command takes them over. Returns false after a message when nothing was imported.
bool EditorPage::ImportLrc(const std::string& path) {
  if (record_.FilePath.empty()) {
    ShowError("Choose the song first (\"Current Song\", or a row of the lists), then import its lyric.");
    return false;
  }
  const double seconds = SongSeconds();
  // Written this way round, the test also turns away a length that is not a number.
  if (!(seconds > 0)) {
    ShowError("The exact length of " + record_.FileName +
              " is not known yet: play the song once, then import the lyric again.");
    return false;
  }
  const std::optional<LrcLyric> lrc = ImportLrcFile(path, seconds, SystemCodePage());
  if (!lrc) {
    // ImportLrcFile gives the same empty answer for both failures, so the size is looked up
    // afterwards to choose the message.
    ShowError(FileIsLargerThan(path, kMaxLrcFileBytes)
                  ? "The file " + path + " is larger than 1 MB; it is not read as a lyric."
                  : "The file " + path + " cannot be read; it may be missing or in use.");
    return false;
  }
  if (lrc->Lyric.empty()) {
    ShowError("The file " + path + " holds no time-stamped lines.");
    return false;
  }
  // The file's tags fill fields left empty (a title that is only the file name counts as empty).
  const std::pair<const char*, const std::string*> fields[] = {
      {"ETitle", &lrc->Title}, {"EArtist", &lrc->Artist}, {"EAlbum", &lrc->Album}};
  for (const auto& [name, value] : fields) {
    const std::string shown = forms::WindowText(ControlHandle(name));
    const bool empty = shown.empty() || (std::string(name) == "ETitle" && shown == record_.FileName);
    // A field's limit stops typing but not SetWindowTextA, so the tag is cut here.
    if (empty && !value->empty()) SetWindowTextA(ControlHandle(name), value->substr(0, kMaxFieldText).c_str());
  }
  // Replaced as one edit, so Undo brings the old lyric back.
  SendMessageA(lyric_, EM_SETSEL, 0, -1);
  // TRUE lets the replacement be undone; SetWindowTextA would clear the undo history.
  SendMessageA(lyric_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(lrc->Lyric.c_str()));
  SendMessageA(lyric_, EM_SETSEL, 0, 0);
  SendMessageA(lyric_, EM_SCROLLCARET, 0, 0);
  SetWindowTextA(lyric_ro_, StripTimeCodes(lrc->Lyric).c_str());
  SetLyricNotice(LyricCutMessage(lrc->Cuts));
  return true;
}

// The tags and the lyric are taken from the page, so edits not yet written to the song go into the
// LRC file; record_ itself is left as it is.
bool EditorPage::ExportLrc(const std::string& path) {
  const std::string lyric = LyricText();
  if (lyric.find('{') == std::string::npos) {
    ShowError("The lyric has no time codes, so there is nothing to time in an LRC file.");
    return false;
  }
  const double seconds = SongSeconds();
  // With no song shown SongSeconds gives 0, so a lyric typed on a blank page ends here, with "the
  // song" in place of a name.
  if (!(seconds > 0)) {
    ShowError("The exact length of " + (record_.FileName.empty() ? std::string("the song") : record_.FileName) +
              " is not known yet: play the song once, then export the lyric again.");
    return false;
  }
  tagMusicInformation song = record_;
  song.Title = forms::WindowText(ControlHandle("ETitle"));
  song.Artist = forms::WindowText(ControlHandle("EArtist"));
  song.Album = forms::WindowText(ControlHandle("EAlbum"));
  song.LyricText = lyric;
  const WriteOutcome outcome = ExportLrcFile(path, song, seconds);
  if (outcome != WriteOutcome::kWritten) {
    ShowError("The lyric could not be written to " + path + ". " + WriteOutcomeReason(outcome));
    return false;
  }
  return true;
}

void EditorPage::ChooseLrcToImport() {
  const std::optional<std::string> path =
      forms::ChooseFileToOpen(frame_.Window(), kLrcFilters, FolderOfPath(record_.FilePath));
  if (path) ImportLrc(*path);
}

void EditorPage::ChooseLrcToExport() {
  const std::string beside = record_.FilePath.empty() ? std::string() : LrcPathBeside(record_.FilePath);
  // For C:\Music\a.lrc the last backslash is at 8 and the name starts at 9. Without a backslash
  // npos + 1 wraps to 0 and the whole string is kept.
  const std::string name = beside.substr(beside.find_last_of('\\') + 1);
  const std::optional<std::string> path =
      forms::ChooseFileToSave(frame_.Window(), kLrcFilters, "lrc", FolderOfPath(record_.FilePath), name);
  if (path) ExportLrc(*path);
}

// ---- the lyric editor's keys and tools -------------------------------------------------------

bool EditorPage::LyricKey(UINT message, WPARAM key) {
  // F1 to F8 are turned into ids by distance: F3 gives kIdWtc + 2, the clear tool. The eight ids
  // must therefore stay consecutive and in the order of the keys.
  if (message == WM_KEYDOWN && key >= VK_F1 && key <= VK_F8) {
    RunLyricCommand(kIdWtc + static_cast<int>(key - VK_F1));
    return true;
  }
  if (IsSelectAll(message, key)) {
    SendMessageA(lyric_, EM_SETSEL, 0, -1);
    return true;
  }
  return message == WM_CHAR && key == 1;  // Ctrl+A's character
}

// Runs one tool on the lyric. The box counts positions in characters and the lyric functions count
// bytes; after one double-byte character, position 1 is byte 2, so both directions are converted
// with the same rule.
void EditorPage::RunLyricCommand(int id) {
  const SystemLeadByteRule rule;
  const std::string text = LyricText();
  MusicManagerHost& host = frame_.Host();
  // Update takes the lyric alone into record_ and hands it to the player if that song is current;
  // the file is not written.
  if (id == kIdUpdate) {
    record_.LyricText = text;
    const tagMusicInformation* current = host.CurrentSong();
    if (current && SamePathNoCase(current->FilePath, record_.FilePath, rule)) {
      host.CurrentSongEdited(record_, true);
      host.RefreshLyricViews(true);
    }
    return;
  }
  // Gives the keyboard to the lyric, so that typing can go on after a click; clearing leaves the
  // focus where it is.
  if (id != kIdClearTc) SetFocus(lyric_);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageA(lyric_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const LyricSelection selection{ByteOffsetOfPosition(text, start, rule), ByteOffsetOfPosition(text, end, rule)};
  LyricCommandResult result{std::nullopt, selection};
  switch (id) {
    case kIdWtc: result = PutTimeCode(text, selection, host.PlayPosition(), LyricStep::kWord, rule); break;
    case kIdCtc: result = PutTimeCode(text, selection, host.PlayPosition(), LyricStep::kCharacter, rule); break;
    case kIdClearTc: result = ClearTimeCodes(text, selection, rule); break;
    case kIdPrevWord: result.Selection = PreviousWord(text, selection, rule); break;
    case kIdPrevChar: result.Selection = PreviousCharacter(text, selection, rule); break;
    case kIdNextChar: result.Selection = NextCharacter(text, selection, rule); break;
    default: result.Selection = NextWord(text, selection, rule); break;
  }
  std::string after = text;
  if (result.Edit) {
    // Only the replaced range changes, so the box keeps its scroll and undo.
    const LyricReplacement& edit = *result.Edit;
    // These positions are worked out on the old text, which the box still holds.
    SendMessageA(lyric_, EM_SETSEL, PositionOfByteOffset(text, edit.Begin, rule),
                 PositionOfByteOffset(text, edit.End, rule));
    SendMessageA(lyric_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(edit.Replacement.c_str()));
    after = ApplyLyricEdit(text, edit);
  }
  // The new selection counts in the edited text, so it is converted with after: a four-byte code
  // such as {05} put in at the start moves all that follows by 4.
  SendMessageA(lyric_, EM_SETSEL, PositionOfByteOffset(after, result.Selection.Start, rule),
               PositionOfByteOffset(after, result.Selection.End, rule));
  SendMessageA(lyric_, EM_SCROLLCARET, 0, 0);
}

}  // namespace melodeck
