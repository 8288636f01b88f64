// Playback control: which song the engine plays and when. The decisions live
// here, free of Win32; the engine, the views and the interface's modes are
// reached through the small seams below so the rules run against a fake engine
// and a real playlist.
#pragma once

#include <cstdint>
#include <string>

#include "core/playback_host.h"
#include "contract/player_contract.h"
#include "library/lead_bytes.h"
#include "library/playlist.h"
#include "songinfo/lrc.h"
#include "songinfo/music_information.h"

namespace melodeck {

// Shown as the current song's title when there is nothing to play.
inline constexpr const char* kIdleSongTitle = "Melodeck 1.0";
// The main window's caption while the playlist is empty.
inline constexpr const char* kEmptyPlaylistCaption = "Welcome to Cantavox";

// The main window's caption for a song: its file name when it has no title,
// the title when it has no artist, else "Title - Artist"; the welcome text
// while the playlist is empty.
std::string SongCaption(const tagMusicInformation& song, int playlist_count);

// The engine as playback control drives it. Results are not examined.
class PlaybackEngine {
 public:
  virtual ~PlaybackEngine() = default;
  virtual int32_t State() const = 0;     // pvState
  virtual float Length() const = 0;      // pvLength
  virtual float Position() const = 0;    // pvPosition
  virtual void SetInt(PlayerSetting setting, int32_t value) = 0;
  virtual void SetFloat(PlayerSetting setting, float value) = 0;
  virtual void SetText(PlayerSetting setting, const std::string& text) = 0;
  virtual void Action(PlayerAction action, const std::string& text = {}) = 0;
};

// What playback control shows and asks around it; every call has an empty default.
class PlaybackViews {
 public:
  virtual ~PlaybackViews() = default;
  // The REPEATSTATE and SHUFFLESTATE buttons' states (0 / off without them).
  virtual int RepeatMode() const { return 0; }
  virtual int Shuffle() const { return 0; }
  // AutoRead of section MM: off means information is read when a song is loaded.
  virtual bool AutoRead() const { return true; }
  // Text displays and the main window's caption.
  virtual void ShowSongInfo(const tagMusicInformation& /*song*/) {}
  // Time displays (and, with `sliders`, position sliders) show a position in seconds.
  virtual void ShowPosition(float /*seconds*/, bool /*sliders*/) {}
  virtual void ShowWaveIdle() {}
  // Lit buttons and the time displays' blink show the engine's state (pvState).
  virtual void ShowPlayerState(int32_t /*engine_state*/) {}
  virtual void RefreshLyricViews(int /*mode*/, bool /*reset*/) {}
  // The Music Manager's status line.
  virtual void RefreshStatus() {}
  // After each load: what of the song's timed lyric had to be cut (usually nothing).
  virtual void LyricLoaded(const tagMusicInformation& /*song*/, const LyricCuts& /*cuts*/) {}
};

// What the song editor hands on: the whole record after "Change" wrote it, or
// only the lyric after "update" (nothing written to the file).
enum class EditedPart { kWholeRecord, kLyricOnly };

class Playback final : public PlaybackHost, public PlaybackControl {
 public:
  // All three are borrowed and must outlive this object.
  Playback(PlaybackEngine& engine, Playlist& playlist, PlaybackViews& views);

  // Hands a record to the engine and makes it the current song; null does nothing.
  void LoadSong(tagMusicInformation* record);
  // Play / pause / resume toggle.
  void Play() override;
  void Pause();
  void Stop() override;
  void NextSong() override;
  void PrevSong() override;
  void PlayEntry(int row) override;
  // A row chosen in a list (double click, the item menu's Play, a skin view):
  // a file that cannot be opened marks its row unreadable and nothing plays;
  // otherwise an unreadable row is read again and the row plays.
  void PlayRow(int row);

  // PlaybackHost: what the main form's pump and command-line handler use.
  bool IsPlaying() const override { return playing_ != 0; }
  int32_t EngineState() const override { return engine_.State(); }
  void RefreshLyricViews(int mode, bool reset) override { views_.RefreshLyricViews(mode, reset); }
  void UpdatePosition() override;
  void ApplyEndOfSongRule() override;
  void FollowEngineState() override { views_.ShowPlayerState(engine_.State()); }
  void ApplyStartPosition() override;
  void ResumeAt(int row, float seconds) override;
  Place PlaceToResume() const override;

  // PlaybackControl: what the playlist's add and remove commands use.
  bool IsStopped() override { return engine_.State() == kStateStopped; }
  void ResetCurrentSong() override { ResetInformation(&current_song_); }
  void SetCurrentIndex(int index) override { playlist_.SetCurrentRow(index); }

  // A song started from the explorer's song list plays (cleared by Stop and
  // by Play from stopped).
  void SetSongListPlay(bool on) { song_list_play_ = on ? 1 : 0; }
  bool SongListPlay() const { return song_list_play_ != 0; }

  const tagMusicInformation& CurrentSong() const override { return current_song_; }
  int CurrentIndex() const override { return playlist_.CurrentRow(); }
  // The song editor's record reaches the player: when record.FilePath names
  // the current song (letters without regard to case, double-byte characters
  // as they are), the current song takes the whole record (keeping its
  // PlayTime in whole seconds) or only its LyricText, the text displays show
  // it and the lyric views start again from their first line, so new codes act
  // at once. False, and nothing changes, when another song is current.
  bool ReceiveEditedSong(const tagMusicInformation& record, EditedPart part, const LeadByteRule& rule);

  // Carries another interface's song over (skins applied again).
  void SetCurrentSong(const tagMusicInformation& song, int index) override;
  // LoadSong on the current song, then Stop.
  void ReloadCurrentSong() override;

 private:
  void MoveTo(int index);

  PlaybackEngine& engine_;
  Playlist& playlist_;
  PlaybackViews& views_;
  tagMusicInformation current_song_;
  int playing_ = 0;
  int song_list_play_ = 0;
  // A resumed row starts its first Play here (seconds); -1: no row waits.
  int resume_row_ = -1;
  float resume_seconds_ = 0;
  std::string lyric_reported_path_;  // the song whose lyric cuts the views were last told
};

}  // namespace melodeck
