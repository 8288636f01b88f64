/*
 * Joins the audio engine, the settings store, the playlist and the skin windows behind one object.
 * Create loads the engine, applies the stored settings and then builds the skins, and a failure on
 * the way destroys the half-built object. Skin objects call in through SkinBridge, which answers
 * from the engine, playlist and playback or forwards to the interface; button commands go through
 * a table with one handler per command. In the other direction, playlist changes and song,
 * position and level updates are pushed out to the skin. The playlist and playback are borrowed
 * and may be absent, so their users test for null first.
 */
#include "core/user_interface.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "core/playback.h"
#include "skin/playlist_view_logic.h"
#include "skin/win32/skin_button.h"
#include "skin/win32/skin_display.h"
#include "skin/win32/skin_window.h"
#include "settings/settings_store.h"
#include "forms/desktop.h"
#include "forms/dropped_files.h"
#include "forms/message_box.h"
#include "forms/program_files.h"

namespace melodeck {
namespace {

// Anything but 0 and 1 falls back to 0 rather than to the nearer bound: a stored 7 gives 0, not 1,
// and so does -1.
int32_t ZeroOrOne(int32_t value) { return value == 0 || value == 1 ? value : 0; }

// Set by the benchmarks: where the drawing work's meters are written at exit.
constexpr const char* kWorkReportVariable = "MELODECK_WORK_REPORT";

// With the variable unset or empty nothing is written. Binary mode keeps the report's line ends as
// they are, and an earlier report at the same path is replaced. A path that can't be opened is
// passed over silently, since the stream then just drops the text.
void WriteWorkReport(const skin::PlayWorkMeters& meters) {
  const char* path = std::getenv(kWorkReportVariable);
  if (path == nullptr || *path == '\0') return;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << skin::WorkReport(meters);
}

}  // namespace

// What the skin objects ask of the interface.
class UserInterface::SkinBridge : public skin::SkinHost {
 public:
  // Holds only a reference, so the interface must outlive the bridge; it does, because the
  // interface owns it.
  explicit SkinBridge(UserInterface& ui) : ui_(ui) {}
  skin::TintPercent Tint() const override { return {ui_.tint_red_, ui_.tint_green_, ui_.tint_blue_}; }
  std::string InterfaceFontName() const override { return ui_.font_name_; }
  int InterfaceFontSize() const override { return ui_.font_size_; }
  int ReadIntSetting(const std::string& name, int default_value) override {
    return ui_.ReadIntSetting(name.c_str(), default_value, false);
  }
  std::string ReadTextSetting(const std::string& name, const std::string& default_value) override {
    return ui_.ReadTextSetting(name.c_str(), default_value, false);
  }
  void WriteIntSetting(const std::string& name, int value) override { ui_.WriteIntSetting(name.c_str(), value); }
  void WriteTextSetting(const std::string& name, const std::string& value) override {
    ui_.WriteTextSetting(name.c_str(), value);
  }
  void ShowStartupText(const std::string& text) override { ui_.ShowStartupText(text); }
  void RunCommand(skin::SkinButton& button, skin::Command command) override { ui_.RunSkinCommand(button, command); }
  bool HelpMode() const override { return ui_.HelpMode(); }
  void OpenPopup(skin::Point at, const std::string& name, skin::SkinObject* owner) override {
    ui_.OpenPopup(at, name, owner);
  }
  void Quit() override { ui_.Quit(); }
  void ShowHelpText(const std::string& text) override { ui_.ShowHelpText(text); }
  void DropFiles(HDROP drop) override { ui_.DropFiles(drop); }

  // ---- sliders and displays ----
  int EngineInt(PlayerVariable variable) const override {
    // Engine variables are read through a pointer, which is only asked for once the engine is
    // loaded. A skin object that asks earlier, or for a variable with no pointer, gets 0.
    const int32_t* v = ui_.engine_.Loaded() ? ui_.engine_.IntVariable(variable) : nullptr;
    return v ? *v : 0;
  }
  float EngineFloat(PlayerVariable variable) const override {
    const float* v = ui_.engine_.Loaded() ? ui_.engine_.FloatVariable(variable) : nullptr;
    return v ? *v : 0.0f;
  }
  void SetEngineFloat(PlayerSetting setting, float value) override {
    if (ui_.engine_.Loaded()) ui_.engine_.SetFloat(setting, value);
  }
  const skin::SongText* CurrentSongText() const override { return ui_.ShownSong(); }
  void ShowCurrentSongInfo() override {
    // Passes the interface its own stored record, a case ShowSongInfo recognises by address so
    // that it does not copy the record onto itself. Before any song was shown there is nothing to
    // repeat.
    if (ui_.shown_song_) ui_.ShowSongInfo(ui_.shown_record_);
  }
  // Mode 0 without a reset is the plain follow-up, the one case RefreshLyricViews meters.
  void FollowSeek(float /*seconds*/) override { ui_.RefreshLyricViews(0, false); }
  void ShowSoundLevels() override { ui_.ShowSoundLevels(); }
  void OpenSongEditor() override { ui_.ShowSongEditor(); }
  std::string ProgramDirectory() const override { return ui_.program_directory_; }
  void PluginFailure(const std::string& text) override {
    // The first failure is kept, so several wave displays failing in a row leave one message.
    // Create looks at it after the skins are built.
    if (ui_.plugin_failure_.empty()) ui_.plugin_failure_ = text;
  }

  // The equalizer, playlist and lyric views.
  void ReadBlockSetting(const std::string& name, void* block, std::size_t size) override {
    ui_.ReadBlockSetting(name.c_str(), block, size);
  }
  void WriteBlockSetting(const std::string& name, const void* data, std::size_t size) override {
    ui_.WriteBlockSetting(name.c_str(), data, size);
  }
  void SendEqualizer(const float* values) override {
    // The cast only drops const to suit the parameter type of Set.
    if (ui_.engine_.Loaded()) ui_.engine_.Set(psEqualizer, const_cast<float*>(values));
  }
  int PlaylistRowCount() const override { return ui_.RowCount(); }
  std::string PlaylistEntryCaption(int row) const override {
    const PlaylistRow* entry = ui_.playlist_ ? ui_.playlist_->RowAt(row) : nullptr;
    // A row outside the list, a missing playlist and a row without a song record all end here with
    // an empty caption; PlaylistEntrySeconds answers 0 in the same cases.
    if (!entry || !entry->Entry) return {};
    const tagMusicInformation& song = *entry->Entry;
    return skin::PlaylistEntryText(song.Title, song.Artist, song.FileName);
  }
  float PlaylistEntrySeconds(int row) const override {
    const PlaylistRow* entry = ui_.playlist_ ? ui_.playlist_->RowAt(row) : nullptr;
    return entry && entry->Entry ? entry->Entry->PlayTime : 0.0f;
  }
  bool PlaylistRowSelected(int row) const override { return ui_.RowSelected(row); }
  void SelectPlaylistRow(int row, bool selected) override {
    if (selected) {
      ui_.SelectRow(row);
    } else {
      ui_.UnselectRow(row);
    }
  }
  void ClearPlaylistSelection() override { ui_.ClearRowSelection(); }
  int MovePlaylistSelection(int step) override { return ui_.MoveSelectedRows(step); }
  int CurrentPlaylistRow() const override { return ui_.playback_ ? ui_.playback_->CurrentIndex() : -1; }
  // The pointer is borrowed and not checked for duplicates: a follower added twice is told twice
  // about each change. It has to call StopFollowingPlaylist before it is destroyed, or the list
  // keeps a dangling pointer.
  void FollowPlaylist(skin::PlaylistFollower& follower) override { ui_.playlist_followers_.push_back(&follower); }
  void StopFollowingPlaylist(skin::PlaylistFollower& follower) override {
    auto& followers = ui_.playlist_followers_;
    // Removes each entry for this follower, including duplicates; a follower that was never added
    // changes nothing.
    followers.erase(std::remove(followers.begin(), followers.end(), &follower), followers.end());
  }
  // The hold is a batch object on the playlist, kept in an optional. Holds don't nest: a second
  // one replaces the first, and a single release ends it. Releasing when nothing is held does
  // nothing.
  void HoldPlaylistChanges(bool hold) override {
    if (hold && ui_.playlist_) {
      ui_.held_playlist_changes_.emplace(*ui_.playlist_);
    } else if (!hold) {
      ui_.held_playlist_changes_.reset();
    }
  }
  void PlayPlaylistRow(int row) override {
    // A view may ask with a row that is no longer there, so the range is tested against the
    // present count; with 5 rows, 0 to 4 pass.
    if (ui_.row_player_ && row >= 0 && row < ui_.RowCount()) ui_.row_player_(row);
  }
  const tagMusicInformation* CurrentSong() const override {
    return ui_.playback_ ? &ui_.playback_->CurrentSong() : nullptr;
  }
  bool IsPlaying() const override { return ui_.playback_ && ui_.playback_->IsPlaying(); }

 private:
  UserInterface& ui_;
};

// Shutdown comes first so that the skin objects can still reach the playlist while they go. Then
// the interface unsubscribes, since the playlist is borrowed and may live on.
UserInterface::~UserInterface() {
  Shutdown();
  SetPlaylist(nullptr);
}

// Safe to call again once a main window exists. After a failed attempt the skin set remains but
// has no main window, so another call builds a new set in its place. The bridge is made once and
// kept, because the skin objects refer to it.
bool UserInterface::LoadSkins() {
  if (MainWindow()) return true;
  help_mode_ = 0;
  if (!skin_bridge_) skin_bridge_ = std::make_unique<SkinBridge>(*this);
  skins_ = std::make_unique<skin::SkinSet>(*skin_bridge_);
  if (!skin::LoadSkinSlots(*skins_, skin_directory_, slot_windows_)) return false;
  // Only possible now: the engine's messages need a window handle, and the main window has just
  // been created.
  SetNotifyWindow(MainWindow()->window());
  return true;
}

// The order matters: the engine's values are saved and playback is stopped while the skins still
// exist, the meters are read before their owner goes, and the slot pointers are cleared last
// because they point into the destroyed set. A second call returns at once, so the destructor may
// follow an explicit call.
void UserInterface::Shutdown() {
  if (!skins_) return;
  if (MainWindow() && engine_.Loaded()) {
    // The engine holds the gap and limit as floats while the store takes whole numbers, so the
    // fraction is cut off: 2.7 is stored as 2. Without a main window, as after a failed start, the
    // stored values stay untouched.
    WriteSetting(settings::kSilence, static_cast<int32_t>(*engine_.FloatVariable(pvGap)));
    WriteSetting(settings::kLimit, static_cast<int32_t>(*engine_.FloatVariable(pvLimit)));
    engine_.Action(paStop);
  }
  WriteWorkReport(skins_->WorkMeters());
  // reset clears the pointer before it deletes the set, so anything the dying skin objects call
  // back into finds skins_ null and skips the displays.
  skins_.reset();
  slot_windows_ = {};
}

skin::SkinObject* UserInterface::FindCommandObject(const std::string& name) const {
  return skins_ ? skins_->FindCommandObject(name) : nullptr;
}

void UserInterface::BroadcastCommand(bool run, const std::string& name, uint32_t value, int state) {
  if (skins_) skins_->BroadcastCommand(run, name, value, state);
}

// The owner's flag is raised for exactly as long as the popup call lasts. The owner is used again
// after the handler returns, so it must still exist then. A null owner is allowed, and a menu
// without a handler opens nothing.
void UserInterface::OpenPopup(skin::Point at, const std::string& name, skin::SkinObject* owner) {
  if (owner) owner->SetPopupOpen(true);
  const skin::PopupTarget target = skin::PopupTargetFromName(name);
  if (target == skin::PopupTarget::NamedWindow) {
    if (skins_) skins_->OpenNamedWindow(name);
  } else if (menu_handler_) {
    menu_handler_(target, at, owner);
  }
  if (owner) owner->SetPopupOpen(false);
}

void UserInterface::SetCommandHandler(skin::Command command, CommandHandler handler) {
  // The command's number is the table index. Numbers past the end are ignored, and a negative one
  // is too, since it turns into a huge unsigned value.
  const auto index = static_cast<size_t>(command);
  if (index < command_handlers_.size()) command_handlers_[index] = std::move(handler);
}

bool UserInterface::HasCommandHandler(skin::Command command) const {
  const auto index = static_cast<size_t>(command);
  // An empty function in the slot counts as no handler, which is how a handler is removed.
  return index < command_handlers_.size() && command_handlers_[index];
}

void UserInterface::RunSkinCommand(skin::SkinButton& button, skin::Command command) {
  const auto index = static_cast<size_t>(command);
  if (index >= command_handlers_.size()) return;
  // A copy: the handler may replace itself while it runs.
  const CommandHandler handler = command_handlers_[index];
  if (handler) handler(button);
}

void UserInterface::OpenPopupBelowCursor(const std::string& name, skin::SkinObject* owner) {
  const POINT cursor = forms::CursorPosition();
  OpenPopup(skin::PopupMenuPoint({cursor.x, cursor.y}), name, owner);
}

// Runs from the constructor, before anyone else can register, so a later SetCommandHandler for the
// same command replaces these. The handlers read the button's state when it is pressed, not when
// they are registered.
void UserInterface::SetOwnCommandHandlers() {
  using skin::Command;
  SetCommandHandler(Command::Popup, [this](skin::SkinButton& button) {
    OpenPopupBelowCursor(button.common().popup, button.parent());
  });
  for (Command command : {Command::TopState, Command::PopupState, Command::DockingState}) {
    SetCommandHandler(command, [this](skin::SkinButton& button) { OpenPopupBelowCursor("WINDOW", button.parent()); });
  }
  // The owner here is the button's root object, while the other popups take its direct parent.
  SetCommandHandler(Command::OpenFile,
                    [this](skin::SkinButton& button) { OpenPopupBelowCursor("ADD", button.RootObject()); });
  SetCommandHandler(Command::SavePlaylist, [this](skin::SkinButton&) { ShowSavePlaylistDialog(); });
  SetCommandHandler(Command::ShuffleState, [this](skin::SkinButton& button) { shuffle_ = button.command_state(); });
  SetCommandHandler(Command::RepeatState, [this](skin::SkinButton& button) { repeat_mode_ = button.command_state(); });
  SetCommandHandler(Command::HelpState, [this](skin::SkinButton& button) { help_mode_ = button.command_state(); });
  for (int index = 0; index < skin::kCommandCount; ++index) {
    const auto command = static_cast<Command>(index);
    // Goes through the whole command range and gives a handler to those commands that map to an
    // engine effect; the rest keep what they have.
    if (const std::optional<PlayerSetting> setting = skin::EffectSettingOf(command)) {
      // The setting is captured by value because the optional it comes from ends with this pass of
      // the loop.
      SetCommandHandler(command, [this, effect = *setting](skin::SkinButton& button) {
        if (engine_.Loaded()) engine_.SetInt(effect, button.command_state());
      });
    }
  }
}

// Each step relies on the one before: the settings need a loaded engine, and the skins ask for
// tint and font while they are built. An early return destroys the object, and its destructor runs
// Shutdown. `failure` may be null when the caller doesn't want the reason.
std::unique_ptr<UserInterface> UserInterface::Create(HWND owner_window, StartupScreen* startup_screen,
                                                     InterfaceFailure* failure) {
  // The constructor is private, which std::make_unique could not reach.
  std::unique_ptr<UserInterface> ui(new UserInterface(owner_window, startup_screen));
  EngineLoadError error = ui->engine_.Load(ui->program_directory_);
  if (error != EngineLoadError::kNone) {
    if (failure) *failure = {EngineLoadErrorText(error), forms::kProductCaption};
    return nullptr;
  }
  ui->ApplyEngineSettings();
  ui->ReadInterfaceSettings();
  const bool loaded = ui->LoadSkins();
  // Tested before `loaded`, so a plug-in failure is reported even when the main window is missing
  // as well.
  if (!ui->plugin_failure_.empty()) {
    // A wave display could not get its plug-in: the program ends the orderly
    // way, so what the other windows save is still written.
    if (failure) *failure = {ui->plugin_failure_, forms::kProductCaption};
    return nullptr;
  }
  if (!loaded) {
    if (failure) *failure = {kNoSkinText, "MELODECK"};
    return nullptr;
  }
  return ui;
}

// The help and skin paths are built from program_directory_, which works because members are
// initialised in the order of their declaration and it is declared before both. Moving it below
// them in the class would break this.
UserInterface::UserInterface(HWND owner_window, StartupScreen* startup_screen)
    : program_directory_(forms::ProgramDirectory()),
      help_directory_(program_directory_ + "HELP\\"),
      skin_directory_(program_directory_ + "SKIN\\"),
      owner_window_(owner_window),
      startup_screen_(startup_screen) {
  SetOwnCommandHandlers();
}

// Needs a loaded engine, because the last four values are written through pointers that are not
// tested.
void UserInterface::ApplyEngineSettings() {
  engine_.SetInt(psPriority, ReadSetting(settings::kPriority));

  // A stored size outside 10 ... 16 is brought into the range and stored so.
  const int32_t stored_buffer_size = ReadSetting(settings::kBufferSize);
  // For example, a stored 20 becomes 16 and a stored 4 becomes 10, and the store is corrected; a
  // stored 12 passes unchanged and nothing is written.
  const int32_t buffer_size = std::clamp<int32_t>(stored_buffer_size, 10, 16);
  if (buffer_size != stored_buffer_size) WriteSetting(settings::kBufferSize, buffer_size);
  engine_.SetInt(psBufferSize, buffer_size);

  engine_.SetInt(psOutputDevice, ReadSetting(settings::kOutputDevice));
  engine_.SetText(psOutputDirectory, ReadSetting(settings::kOutputDirectory, program_directory_));

  // Written straight into the engine's variables, as the engine expects at start.
  *engine_.IntVariable(pvQuality) = ZeroOrOne(ReadSetting(settings::kQuality));
  *engine_.IntVariable(pvChannel) = ZeroOrOne(ReadSetting(settings::kChannel));
  *engine_.FloatVariable(pvGap) = static_cast<float>(ReadSetting(settings::kSilence));
  *engine_.FloatVariable(pvLimit) = static_cast<float>(ReadSetting(settings::kLimit));
}

// Has to run before LoadSkins, as the skin objects get these values through the bridge.
void UserInterface::ReadInterfaceSettings() {
  tint_red_ = ReadSetting(settings::kTintR);
  tint_green_ = ReadSetting(settings::kTintG);
  tint_blue_ = ReadSetting(settings::kTintB);
  font_name_ = ReadSetting(settings::kFontName);
  font_size_ = ReadSetting(settings::kFontSize);
}

void UserInterface::SetNotifyWindow(HWND window) const { engine_.SetWindow(psNotifyWindow, window); }

int32_t UserInterface::ReadIntSetting(const char* name, int32_t default_value, bool store) const {
  // The namespace is spelled out because the member of the same name hides the free function; this
  // holds for the other wrappers below too.
  return melodeck::ReadIntSetting(settings::kSectionPlayer, name, default_value, store);
}

std::string UserInterface::ReadTextSetting(const char* name, const std::string& default_value, bool store) const {
  return melodeck::ReadTextSetting(settings::kSectionPlayer, name, default_value, store);
}

void UserInterface::WriteIntSetting(const char* name, int32_t value) const {
  melodeck::WriteIntSetting(settings::kSectionPlayer, name, value);
}

void UserInterface::WriteTextSetting(const char* name, const std::string& value) const {
  melodeck::WriteTextSetting(settings::kSectionPlayer, name, value);
}

void UserInterface::ReadBlockSetting(const char* name, void* block, size_t size) const {
  melodeck::ReadBlockSetting(settings::kSectionPlayer, name, block, size);
}

void UserInterface::WriteBlockSetting(const char* name, const void* data, size_t size) const {
  melodeck::WriteBlockSetting(settings::kSectionPlayer, name, data, size);
}

void UserInterface::ShowStartupText(const std::string& text) const {
  if (startup_screen_) startup_screen_->ShowStartupText(text);
}

void UserInterface::ShowInterfaceMessage(const std::string& text) const {
  forms::ShowMessage(owner_window_, text, "MELODECK");
}

// Only posts the quit message and returns; the caller goes on until the message loop takes it.
void UserInterface::Quit() const { PostQuitMessage(0); }

// Keeps two forms of the song: the full record for the caption and for repeating the call, and the
// text form for the displays. Stream details are added only when the engine is loaded and has
// some.
void UserInterface::ShowSongInfo(const tagMusicInformation& song) {
  if (&song != &shown_record_) CopyInformation(&shown_record_, &song);
  skin::SongText text;
  text.title = song.Title;
  text.artist = song.Artist;
  text.file_name = song.FileName;
  if (const PlayerStreamInfo* stream = engine_.Loaded() ? engine_.StreamInfo() : nullptr) text.stream = *stream;
  shown_song_ = std::move(text);
  // The displays get the address of the stored text, not of the local one, which has been moved
  // from by now.
  if (skins_) skin::ShowSongInDisplays(*skins_, &*shown_song_);
  ShowCaption();
}

// Does nothing until a song has been shown. The row count goes into the caption, which is why
// inserting and removing rows call this and the other playlist events don't.
void UserInterface::ShowCaption() {
  if (!shown_song_) return;
  if (skin::SkinWindow* main = MainWindow()) {
    SetWindowTextA(main->window(), SongCaption(shown_record_, playlist_ ? playlist_->Count() : 0).c_str());
  }
}

// A held batch refers to the old playlist, so it is ended first, while the interface is still
// subscribed. Passing null detaches from the playlist.
void UserInterface::SetPlaylist(Playlist* playlist) {
  held_playlist_changes_.reset();
  if (playlist_) playlist_->Unsubscribe(*this);
  playlist_ = playlist;
  if (playlist_) playlist_->Subscribe(*this);
}

void UserInterface::RowsInserted(int /*first*/, int /*count*/) {
  ShowCaption();
  TellPlaylistFollowers();
}

void UserInterface::RowsRemoved(int /*first*/, int /*count*/) {
  ShowCaption();
  TellPlaylistFollowers();
}

void UserInterface::RowsChanged(int /*first*/, int /*count*/) { TellPlaylistFollowers(); }
void UserInterface::CurrentRowChanged(int /*row*/) { TellPlaylistFollowers(); }
void UserInterface::SelectionChanged() { TellPlaylistFollowers(); }

void UserInterface::TellPlaylistFollowers() {
  // A copy: a view may go while it is told.
  const std::vector<skin::PlaylistFollower*> followers = playlist_followers_;
  for (skin::PlaylistFollower* follower : followers) follower->PlaylistChanged();
}

void UserInterface::ShowHelpText(const std::string& text) {
  if (skins_) skin::ShowTextInDisplays(*skins_, text);
}

void UserInterface::RefreshLyricViews(int mode, bool reset) {
  if (!skins_) return;
  // Only the regular update is metered; other modes and resets do the same work without counting
  // towards that meter.
  if (mode == 0 && !reset) {
    skin::MeteredScope metered(skins_->WorkMeters().lyric_update);
    skins_->RefreshLyricViews(mode, reset);
  } else {
    skins_->RefreshLyricViews(mode, reset);
  }
}

void UserInterface::ShowPosition(float seconds, bool sliders) {
  if (!skins_) return;
  skin::MeteredScope metered(skins_->WorkMeters().position_update);
  skin::ShowPositionInDisplays(*skins_, seconds, sliders);
}

void UserInterface::RedrawWaveDisplays() {
  if (skins_) skin::ShowIdleWaves(*skins_);
}

void UserInterface::ShowSoundLevels() {
  // The three values are read through untested pointers, so the engine must be loaded.
  if (!skins_ || !engine_.Loaded()) return;
  skin::ShowLevelsInDisplays(*skins_, *engine_.FloatVariable(pvVolume), *engine_.FloatVariable(pvPan),
                             *engine_.FloatVariable(pvSpeed));
}

void UserInterface::DropFiles(HDROP drop) {
  // The names are taken before the playlist is looked at, so the drop is finished even when there
  // is no playlist to receive them.
  const std::vector<std::string> names = forms::TakeDroppedNames(drop, kMaxDroppedName);
  // GetKeyState sets the high bit while the key is down, which makes the result negative.
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (playlist_) playlist_->AddDroppedOnSkin(names, shift);
}

int UserInterface::RowCount() const { return playlist_ ? playlist_->Count() : 0; }

bool UserInterface::RowSelected(int row) const { return playlist_ && playlist_->IsSelected(row); }

void UserInterface::SelectRow(int row) {
  if (playlist_) playlist_->SetSelected(row, true);
}

void UserInterface::UnselectRow(int row) {
  if (playlist_) playlist_->SetSelected(row, false);
}

void UserInterface::SelectAllRows() {
  if (!playlist_) return;
  playlist_->SelectAll();
}

void UserInterface::ClearRowSelection() {
  if (playlist_) playlist_->ClearSelection();
}

int UserInterface::MoveSelectedRows(int step) {
  return playlist_ ? playlist_->MoveSelected(step, false) : 0;
}

std::string UserInterface::RowCaption(int row) const {
  const PlaylistRow* entry = playlist_ ? playlist_->RowAt(row) : nullptr;
  return entry ? entry->Caption : std::string();
}

void UserInterface::PlaySelectedRow() {
  if (playlist_ && row_player_) {
    // A negative row means nothing is selected, and then nothing plays.
    const int row = playlist_->FirstSelected();
    if (row >= 0) row_player_(row);
  }
}

void UserInterface::ShowSongEditor() const {
  if (song_editor_opener_) song_editor_opener_();
}

void UserInterface::ShowSavePlaylistDialog() const {
  if (playlist_save_dialog_) playlist_save_dialog_();
}

void UserInterface::SetAutoRead(bool on) {
  // Stored even without a playlist, so the choice is kept for later.
  WriteSetting(settings::kAutoRead, on ? 1 : 0);
  if (playlist_ != nullptr) playlist_->SetAutoRead(on);
}

}  // namespace melodeck
