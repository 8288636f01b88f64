// What the main form's pump and command-line handler ask of playback control
// and the views that follow it. The interface core provides it.
#pragma once

#include <cstdint>

#include "songinfo/music_information.h"

namespace melodeck {

class PlaybackHost {
 public:
  virtual ~PlaybackHost() = default;

  // The interface's playing flag: 1 from Play until Stop, Pause or Shutdown.
  virtual bool IsPlaying() const = 0;
  // The engine's own state (pvState): 0 stopped, 1 playing, 2 paused.
  virtual int32_t EngineState() const = 0;
  // Lyric views follow the music (mode, reset as for the lyric objects).
  virtual void RefreshLyricViews(int mode, bool reset) = 0;
  // Time displays and position sliders show the engine's position.
  virtual void UpdatePosition() = 0;
  // The skin shows the engine's state as it is now (lit buttons, the time
  // blinking while paused). Asked on every pump tick, so it must be cheap when
  // nothing changed.
  virtual void FollowEngineState() {}
  // The engine stopped by itself while playing: repeat, move on or stop.
  virtual void ApplyEndOfSongRule() = 0;
  // At start: stop on an empty playlist, otherwise load row 0 (or a shuffled
  // row) without playing.
  virtual void ApplyStartPosition() = 0;
  // At start, where the last run ended: the row loaded and stopped, its
  // position shown and taken by the next Play. A row outside the playlist
  // starts as ApplyStartPosition does.
  virtual void ResumeAt(int row, float seconds) {
    (void)row;
    (void)seconds;
    ApplyStartPosition();
  }
  // At exit: the current row (-1 without one) and where in it the player stands.
  struct Place {
    int row = -1;
    float seconds = 0;
  };
  virtual Place PlaceToResume() const { return {}; }
  virtual void PlayEntry(int index) = 0;
  // The remote controls' song commands: Play toggles (a playing song pauses).
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void NextSong() = 0;
  virtual void PrevSong() = 0;

  // Skins applied again: the old interface's song and its playlist row are
  // carried over to the new one's playback, which then loads the song and
  // stops, ready to play it again.
  virtual const tagMusicInformation& CurrentSong() const = 0;
  virtual int CurrentIndex() const = 0;
  virtual void SetCurrentSong(const tagMusicInformation& song, int index) = 0;
  virtual void ReloadCurrentSong() = 0;
};

}  // namespace melodeck
