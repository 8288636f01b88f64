// What the Music Manager asks of the player above it. The player implements
// it (the library never includes the interface or the playback control);
// each call has a harmless default so the window also runs on its own.
#pragma once

#include "songinfo/music_information.h"

namespace melodeck {

class MusicManagerHost {
 public:
  virtual ~MusicManagerHost() = default;
  // A playlist row chosen to play (double click, "Play").
  virtual void PlayRow(int /*row*/) {}
  // An explorer song played on its own: loaded, played, and the player stops
  // when it ends.
  // The record may be read again as it loads; the row then shows it.
  virtual void PlaySongFile(tagMusicInformation& /*song*/) {}
  // The player's current song record; null when there is none.
  virtual const tagMusicInformation* CurrentSong() { return nullptr; }
  // An edit of the current song's file: the whole record once "Change" wrote
  // it, or only its lyric after "update". The current song takes it and the
  // player shows it.
  virtual void CurrentSongEdited(const tagMusicInformation& /*record*/, bool /*lyric_only*/) {}
  virtual void RefreshLyricViews(bool /*fromFirstLine*/) {}
  // The play position as a fraction of the song (for time codes).
  virtual double PlayPosition() { return 0.0; }
  // The current song's exact length in seconds as the engine decoded it; 0 without one.
  virtual double SongLength() { return 0.0; }
  virtual bool IsStopped() { return true; }
  virtual void Stop() {}
};

// Writes an edited record into its file. The window's default writes it in
// place; the player may give one that writes a copy and replaces the file.
class SongWriter {
 public:
  virtual ~SongWriter() = default;
  virtual WriteOutcome Write(const tagMusicInformation& record) = 0;
};

}  // namespace melodeck
