// The Music Manager's Editor page: the song's fields and the lyric editor.
#include <windows.h>
#include <commctrl.h>

#include "forms/desktop.h"
#include "forms/dialogs.h"
#include "forms/message_box.h"
#include "library/win32/lead_bytes.h"
#include "library/lyric_editing.h"
#include "library/win32/music_manager.h"
#include "library/music_manager_logic.h"
#include "library/song_change.h"
#include "songinfo/code_page.h"
#include "songinfo/song_lyric.h"
#include "songinfo/time_code.h"

namespace melodeck {
namespace {

// The system code page's double-byte characters.
using SystemLeadByteRule = CodePageLeadByteRule;

// Writes through a flushed copy that replaces the file only if it is unchanged.
class CheckedFileWriter final : public SongWriter {
 public:
  WriteOutcome Write(const tagMusicInformation& record) override { return WriteInformationChecked(record); }
};

// Gives the outcomes a user can act on a text of their own; the rest share a general sentence with
// the reason inserted. The two "too long" outcomes for lyric and text read the same.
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

// What an edit control loses when it is destroyed and made again: text, selection and scroll
// position.
struct BoxState {
  std::string text;
  DWORD start = 0;
  DWORD end = 0;
  int first_line = 0;
};

// A null box gives an empty state, which lets the first creation take the same path as a later
// one.
BoxState ReadBox(HWND box) {
  BoxState state;
  if (!box) return state;
  state.text = forms::WindowText(box);
  // The pointers receive full 32-bit positions; the message's return value has room for just 16
  // bits each.
  SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&state.start), reinterpret_cast<LPARAM>(&state.end));
  state.first_line = static_cast<int>(SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0));
  return state;
}

void RestoreBox(HWND box, const BoxState& state) {
  SetWindowTextA(box, state.text.c_str());
  SendMessageA(box, EM_SETSEL, state.start, state.end);
  SendMessageA(box, EM_LINESCROLL, 0, state.first_line);
}

}  // namespace

// Makes both lyric boxes anew, since an edit control's wrapping is fixed at creation. Their state
// is read before the old windows go and put back at the end; the undo history does not survive. On
// the first call there are no old boxes and both start empty.
void MusicManager::CreateLyricBoxes() {
  HWND page = pages_.Page(2);
  const BoxState editable = ReadBox(lyric_);
  const BoxState read_only = ReadBox(lyric_ro_);
  if (lyric_) DestroyWindow(lyric_);
  if (lyric_ro_) DestroyWindow(lyric_ro_);
  // Wrapping lines show only a vertical scroll bar; otherwise both.
  const DWORD style = WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_WANTRETURN |
                      (word_wrap_ ? 0 : WS_HSCROLL | ES_AUTOHSCROLL);
  lyric_ = forms::CreateChild(page, WC_EDITA, "", style, kIdLyric, WS_EX_CLIENTEDGE);
  lyric_ro_ = forms::CreateChild(page, WC_EDITA, "", style | ES_READONLY, kIdLyricRO, WS_EX_CLIENTEDGE);
  // Limits what the user can type or paste; text set by the program through SetWindowTextA is not
  // cut by it.
  SendMessageA(lyric_, EM_SETLIMITTEXT, kMaxLyricText, 0);
  forms::SetKeyHook(lyric_, [this](UINT message, WPARAM key) { return LyricKey(message, key); }, true);
  forms::SetKeyHook(lyric_ro_, [this](UINT message, WPARAM key) {
    if (message == WM_KEYDOWN && key == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
      SendMessageA(lyric_ro_, EM_SETSEL, 0, -1);
      return true;
    }
    return message == WM_CHAR && key == 1;  // Ctrl+A's character
  });
  // Replaces the handles of the destroyed boxes, which lookups by name would otherwise still
  // return.
  controls_["Lyric"] = lyric_;
  controls_["LyricRO"] = lyric_ro_;
  // New controls start without the chosen lyric font, so it is applied again if one has been made.
  if (lyric_font_.Get()) {
    forms::SetControlFont(lyric_, static_cast<HFONT>(lyric_font_.Get()));
    forms::SetControlFont(lyric_ro_, static_cast<HFONT>(lyric_font_.Get()));
  }
  // Exactly one of the two boxes is visible at a time, chosen by edit_mode_.
  ShowWindow(lyric_, edit_mode_ ? SW_SHOW : SW_HIDE);
  ShowWindow(lyric_ro_, edit_mode_ ? SW_HIDE : SW_SHOW);
  // Sized before the text goes back, so the scroll lands where it was.
  if (font_.Get()) LayoutEditorPage();
  RestoreBox(lyric_, editable);
  RestoreBox(lyric_ro_, read_only);
}

// Clears the boxes first, so null leaves an empty editor and a reset record_. Otherwise record_
// becomes a copy, and later work in the editor does not reach the caller's record until Update or
// Change applies it.
void MusicManager::ShowRecord(const tagMusicInformation* record) {
  for (const char* field : {"ETitle", "EArtist", "EAlbum", "EGenre", "EFile"}) SetWindowTextA(ControlHandle(field), "");
  SetWindowTextA(lyric_, "");
  SetWindowTextA(lyric_ro_, "");
  if (!record) {
    ResetInformation(&record_);
    return;
  }
  record_ = *record;
  SetWindowTextA(ControlHandle("EArtist"), record_.Artist.c_str());
  SetWindowTextA(ControlHandle("ETitle"), record_.Title.c_str());
  SetWindowTextA(ControlHandle("EAlbum"), record_.Album.c_str());
  SetWindowTextA(ControlHandle("EGenre"), record_.Genre.c_str());
  SetWindowTextA(ControlHandle("EFile"), record_.FilePath.c_str());
  SetWindowTextA(lyric_, record_.LyricText.c_str());
  // The read-only box shows the lyric without its time codes; the editable one keeps them, and
  // that is the text which gets saved.
  SetWindowTextA(lyric_ro_, StripTimeCodes(record_.LyricText).c_str());
}

// With no current song this empties the editor.
void MusicManager::BCurrentSongClick() { ShowRecord(host_->CurrentSong()); }

// Writes the editor's fields into the song's file, and updates the lists, the current song and the
// lyric views only once that went through. An empty file box or an answer other than Yes changes
// nothing.
void MusicManager::BChangeClick() {
  const std::string path = forms::WindowText(ControlHandle("EFile"));
  if (path.empty()) return;
  if (MessageBoxA(Handle(), kConfirmationText, forms::kProductCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  tagMusicInformation fresh;
  // Read afresh from the file, so information the editor does not show comes from there and not
  // from an older copy. The four fields and the lyric from the boxes then replace what was read.
  ReadInformation(fresh, path);
  fresh.Artist = forms::WindowText(ControlHandle("EArtist"));
  fresh.Title = forms::WindowText(ControlHandle("ETitle"));
  fresh.Album = forms::WindowText(ControlHandle("EAlbum"));
  fresh.Genre = forms::WindowText(ControlHandle("EGenre"));
  fresh.LyricText = LyricText();
  CheckedFileWriter in_place;
  // A song that cannot be read now (locked by another program) is not a song without information.
  const bool unreadable = fresh.FileType == kFileTypeUnreadable;
  // An unreadable song is never handed to a writer; it is reported as a file that cannot be
  // opened. The cast gives both branches the same reference type, so a writer set in writer_ can
  // stand in for the checked one.
  const WriteOutcome outcome = unreadable ? WriteOutcome::kCannotOpen
                                          : (writer_ ? *writer_ : static_cast<SongWriter&>(in_place)).Write(fresh);
  if (!ChangeReachesLists(outcome, fresh.FileType)) {
    // The rows, the current song and the editor keep what they showed.
    forms::ShowMessage(Handle(), WriteFailureText(outcome, path), forms::kProductCaption, MB_OK | MB_ICONERROR);
    return;
  }
  const SystemLeadByteRule rule;
  // Returns which places held this song; the current-song notice below depends on it.
  const ChangeTargets targets = ApplyChangedRecord(playlist_, songs_, host_->CurrentSong(), fresh, rule);
  // The editor's own record follows too, so a later export or length lookup uses the changed
  // fields.
  record_ = fresh;
  SyncListFromModel(play_list_, playlist_);
  SyncListFromModel(song_list_, songs_);
  RefreshStatus();
  if (targets.CurrentSong) host_->CurrentSongChanged();
  host_->RefreshLyricViews(true);
}

// Cancelling the dialog keeps the old font. The boxes are repainted explicitly because the colour
// may have changed while the font did not.
void MusicManager::BFontClick() {
  forms::FontChoice choice{lyric_font_name_, lyric_font_size_, lyric_font_color_};
  if (!forms::ChooseFontWithColor(Handle(), choice)) return;
  lyric_font_name_ = choice.Name;
  lyric_font_size_ = choice.Size;
  lyric_font_color_ = choice.Color;
  ApplyFonts();
  InvalidateRect(lyric_, nullptr, TRUE);
  InvalidateRect(lyric_ro_, nullptr, TRUE);
}

void MusicManager::CWordWrapClick() {
  // Set before the boxes are rebuilt, since CreateLyricBoxes derives their style from it.
  word_wrap_ = forms::IsChecked(ControlHandle("CWordWrap"));
  CreateLyricBoxes();
}

void MusicManager::CEditModeClick() {
  edit_mode_ = forms::IsChecked(ControlHandle("CEditMode"));
  // Leaving edit mode refreshes the read-only text from what was just edited. Entering it needs no
  // copy, because the editable box keeps its text while hidden.
  if (!edit_mode_) SetWindowTextA(lyric_ro_, StripTimeCodes(LyricText()).c_str());
  ShowWindow(lyric_bar_.Handle(), edit_mode_ ? SW_SHOW : SW_HIDE);
  ShowWindow(lyric_, edit_mode_ ? SW_SHOW : SW_HIDE);
  ShowWindow(lyric_ro_, edit_mode_ ? SW_HIDE : SW_SHOW);
  LayoutEditorPage();
}

// Taken from the editable box even while it is hidden, so the time codes are included.
std::string MusicManager::LyricText() const { return forms::WindowText(lyric_); }

// ---- LRC in and out ------------------------------------------------------------

namespace {

const std::vector<forms::FileFilter> kLrcFilters = {{"LRC lyrics (*.lrc)", "*.lrc"}};

// False when the attributes cannot be read, so a missing file gets the "cannot be read" message
// instead of the size one.
bool FileIsLargerThan(const std::string& path, size_t bytes) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  // The high half must be tested first: a file of 4 GB plus 10 bytes has a low half of just 10.
  return data.nFileSizeHigh != 0 || data.nFileSizeLow > bytes;
}

}  // namespace

void MusicManager::ShowEditorError(const std::string& text) {
  forms::ShowMessage(Handle(), text, forms::kProductCaption, MB_OK | MB_ICONERROR);
}

// Replaces the previous notice; an empty text removes it. The status is refreshed at once so the
// change shows.
void MusicManager::SetLyricNotice(const std::string& text) {
  lyric_notice_ = text;
  RefreshStatus();
}

void MusicManager::ReportLoadedLyric(const tagMusicInformation& song, const LyricCuts& cuts) {
  // A song loaded without cuts clears the notice left by an earlier one.
  SetLyricNotice(cuts.Any() ? song.FileName + ": " + LyricCutMessage(cuts) : std::string());
}

// Finds the length of the song in the editor, trying the player, then record_, then the playlist
// and the explorer's songs. 0 means unknown, and both import and export refuse to go on then.
double MusicManager::EditorSongSeconds() {
  if (record_.FilePath.empty()) return 0;
  const CodePageLeadByteRule rule;
  const tagMusicInformation* current = host_->CurrentSong();
  // The player's length counts only while it has this very file loaded; another song's length
  // would give wrong times.
  if (current && SamePathNoCase(current->FilePath, record_.FilePath, rule) && host_->SongLength() > 0) {
    return host_->SongLength();
  }
  // A song the player has loaded before keeps the length it had then.
  if (record_.PlayTime > 0) return record_.PlayTime;
  for (Playlist* list : {&playlist_, &songs_}) {
    for (int row = 0; row < list->Count(); ++row) {
      const tagMusicInformation* entry = list->EntryAt(row);
      // Entries without a length are passed over, so a later row of the same file can still supply
      // it.
      if (entry && entry->PlayTime > 0 && SamePathNoCase(entry->FilePath, record_.FilePath, rule)) {
        return entry->PlayTime;
      }
    }
  }
  return 0;
}

// Puts an LRC file's lyric and tags into the editor's boxes. Neither the song's file nor record_
// is changed; that takes Change, or Update for the lyric. Each check returns before a box is
// touched, so a failed import leaves the editor as it was.
bool MusicManager::ImportLrc(const std::string& path) {
  if (record_.FilePath.empty()) {
    ShowEditorError("Choose the song first (\"Current Song\", or a row of the lists), then import its lyric.");
    return false;
  }
  const double seconds = EditorSongSeconds();
  // Written as a negated comparison so that a length that is not a number is refused as well.
  if (!(seconds > 0)) {
    ShowEditorError("The exact length of " + record_.FileName +
                    " is not known yet: play the song once, then import the lyric again.");
    return false;
  }
  const std::optional<LrcLyric> lrc = ImportLrcFile(path, seconds, SystemCodePage());
  if (!lrc) {
    // The size is looked up only after the read has failed, to choose the fitting message.
    ShowEditorError(FileIsLargerThan(path, kMaxLrcFileBytes)
                        ? "The file " + path + " is larger than 1 MB; it is not read as a lyric."
                        : "The file " + path + " cannot be read; it may be missing or in use.");
    return false;
  }
  // A file that was read but yields no lyric is a separate case from one that could not be read.
  if (lrc->Lyric.empty()) {
    ShowEditorError("The file " + path + " holds no time-stamped lines.");
    return false;
  }
  // The file's tags fill fields left empty (a title that is only the file name counts as empty).
  const std::pair<const char*, const std::string*> fields[] = {
      {"ETitle", &lrc->Title}, {"EArtist", &lrc->Artist}, {"EAlbum", &lrc->Album}};
  for (const auto& [name, value] : fields) {
    const std::string shown = forms::WindowText(ControlHandle(name));
    const bool empty = shown.empty() || (std::string(name) == "ETitle" && shown == record_.FileName);
    // A tag that is empty never replaces anything, and a long one is cut to kMaxFieldText.
    if (empty && !value->empty()) SetWindowTextA(ControlHandle(name), value->substr(0, kMaxFieldText).c_str());
  }
  // Replaced as one edit, so Undo brings the old lyric back.
  SendMessageA(lyric_, EM_SETSEL, 0, -1);
  SendMessageA(lyric_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(lrc->Lyric.c_str()));
  // Puts the caret at the start and scrolls there; after the replacement it would stand at the
  // end.
  SendMessageA(lyric_, EM_SETSEL, 0, 0);
  SendMessageA(lyric_, EM_SCROLLCARET, 0, 0);
  SetWindowTextA(lyric_ro_, StripTimeCodes(lrc->Lyric).c_str());
  SetLyricNotice(LyricCutMessage(lrc->Cuts));
  return true;
}

// Writes the lyric as it stands in the editor, saved or not, with the title, artist and album from
// the boxes. The record passed on is a copy, so record_ stays unchanged.
bool MusicManager::ExportLrc(const std::string& path) {
  const std::string lyric = LyricText();
  // Time codes begin with a brace, so a lyric without one has nothing to time and the song's
  // length need not be looked up.
  if (lyric.find('{') == std::string::npos) {
    ShowEditorError("The lyric has no time codes, so there is nothing to time in an LRC file.");
    return false;
  }
  const double seconds = EditorSongSeconds();
  // This also stops an export with no song chosen, since the length is 0 without a file path. The
  // message then says "the song" for the missing name.
  if (!(seconds > 0)) {
    ShowEditorError("The exact length of " + (record_.FileName.empty() ? std::string("the song") : record_.FileName) +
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
    ShowEditorError("The lyric could not be written to " + path + ". " + WriteOutcomeReason(outcome));
    return false;
  }
  return true;
}

void MusicManager::BImportLrcClick() {
  // The dialog starts in the song's folder; cancelling it imports nothing.
  const std::optional<std::string> path = forms::ChooseFileToOpen(Handle(), kLrcFilters, FolderOfPath(record_.FilePath));
  if (path) ImportLrc(*path);
}

void MusicManager::BExportLrcClick() {
  const std::string beside = record_.FilePath.empty() ? std::string() : LrcPathBeside(record_.FilePath);
  // With no song, beside is empty: npos + 1 wraps to 0 and the suggested name stays empty.
  const std::string name = beside.substr(beside.find_last_of('\\') + 1);
  const std::optional<std::string> path =
      forms::ChooseFileToSave(Handle(), kLrcFilters, "lrc", FolderOfPath(record_.FilePath), name);
  if (path) ExportLrc(*path);
}

// Returning true keeps the key from the edit control; other keys go on to it.
bool MusicManager::LyricKey(UINT message, WPARAM key) {
  if (message == WM_KEYDOWN && key >= VK_F1 && key <= VK_F8) {
    // Relies on the eight command ids being consecutive from kIdWtc: F1 runs kIdWtc itself, F4
    // runs kIdWtc + 3.
    RunLyricCommand(kIdWtc + static_cast<int>(key - VK_F1));
    return true;
  }
  if (message == WM_KEYDOWN && key == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
    SendMessageA(lyric_, EM_SETSEL, 0, -1);
    return true;
  }
  return message == WM_CHAR && key == 1;  // Ctrl+A's character
}

// Runs one command of the lyric bar or its function key. Update copies the text into memory; the
// others work on the selection, with an optional edit followed by a new selection.
void MusicManager::RunLyricCommand(int id) {
  const SystemLeadByteRule rule;
  const std::string text = LyricText();
  if (id == kIdUpdate) {
    // The file is not written here. The player's song takes the text only if it is the same file,
    // and then the lyric views are told to refresh.
    record_.LyricText = text;
    tagMusicInformation* current = host_->CurrentSong();
    if (current && SamePathNoCase(current->FilePath, record_.FilePath, rule)) {
      current->LyricText = text;
      host_->RefreshLyricViews(true);
    }
    return;
  }
  // The focus goes back to the text so that typing can continue after a button click; clearing the
  // codes leaves it where it was.
  if (id != kIdClearTc) SetFocus(lyric_);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageA(lyric_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The box speaks in character positions while the lyric functions use byte offsets, and the two
  // differ once a double-byte character comes before them.
  const LyricSelection selection{ByteOffsetOfPosition(text, start, rule), ByteOffsetOfPosition(text, end, rule)};
  // Starts as "no edit, same selection", so the cases that just move the caret need to fill in the
  // selection alone.
  LyricCommandResult result{std::nullopt, selection};
  switch (id) {
    // Both time-code commands take the player's position at this moment and differ in how far they
    // step afterwards.
    case kIdWtc: result = PutTimeCode(text, selection, host_->PlayPosition(), LyricStep::kWord, rule); break;
    case kIdCtc: result = PutTimeCode(text, selection, host_->PlayPosition(), LyricStep::kCharacter, rule); break;
    case kIdClearTc: result = ClearTimeCodes(text, selection, rule); break;
    case kIdPrevWord: result.Selection = PreviousWord(text, selection, rule); break;
    case kIdPrevChar: result.Selection = PreviousCharacter(text, selection, rule); break;
    case kIdNextChar: result.Selection = NextCharacter(text, selection, rule); break;
    // Also takes any id not listed above.
    default: result.Selection = NextWord(text, selection, rule); break;
  }
  std::string after = text;
  if (result.Edit) {
    // Only the replaced range changes, so the box keeps its scroll and undo.
    const LyricReplacement& edit = *result.Edit;
    // The edit's offsets refer to the text before the change, so they are converted with text and
    // not with after.
    SendMessageA(lyric_, EM_SETSEL, PositionOfByteOffset(text, edit.Begin, rule),
                 PositionOfByteOffset(text, edit.End, rule));
    SendMessageA(lyric_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(edit.Replacement.c_str()));
    // Repeats the edit on the string, because the new selection's offsets refer to the changed
    // text and are converted with it below.
    after = ApplyLyricEdit(text, edit);
  }
  SendMessageA(lyric_, EM_SETSEL, PositionOfByteOffset(after, result.Selection.Start, rule),
               PositionOfByteOffset(after, result.Selection.End, rule));
  SendMessageA(lyric_, EM_SCROLLCARET, 0, 0);
}

}  // namespace melodeck
