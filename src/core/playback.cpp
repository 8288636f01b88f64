#include "core/playback.h"

#include <algorithm>

#include "library/song_change.h"

#include "songinfo/song_lyric.h"

namespace melodeck {

std::string SongCaption(const tagMusicInformation& song, int playlist_count) {
  if (playlist_count <= 0) return kEmptyPlaylistCaption;
  if (song.Title.empty()) return song.FileName;
  if (song.Artist.empty()) return song.Title;
  return song.Title + " - " + song.Artist;
}

Playback::Playback(PlaybackEngine& engine, Playlist& playlist, PlaybackViews& views)
    : engine_(engine), playlist_(playlist), views_(views) {}

void Playback::LoadSong(tagMusicInformation* record) {
  if (record == nullptr) return;
  if (!views_.AutoRead()) {
    // Reading starts from an empty record; the row's own volume and speed
    // (from the playlist file or the user) are not part of the file.
    const std::string path = record->FilePath;
    const float volume = record->Volume;
    const float speed = record->Speed;
    ReadInformation(*record, path);
    record->Volume = volume;
    record->Speed = speed;
  }
  CopyInformation(&current_song_, record);
  engine_.SetFloat(psSongVolume, current_song_.Volume);
  engine_.SetFloat(psSongSpeed, current_song_.Speed);
  engine_.SetInt(psFileType, current_song_.FileType);
  engine_.SetText(psMusicDataSize, current_song_.MusicDataSize);
  engine_.Action(paOpen, current_song_.FilePath);
  // A song without a lyric of its own may have a timed one elsewhere (ID3v2, an
  // .lrc beside it); timing it needs the exact length the engine now knows.
  const LyricCuts cuts = CompleteLoadedSong(current_song_, engine_.Length(), SystemCodePage());
  views_.ShowSongInfo(current_song_);
  // Play from stopped opens the song again with the lyric already in place:
  // what its first opening found still holds.
  if (cuts.Any() || current_song_.FilePath != lyric_reported_path_) {
    lyric_reported_path_ = current_song_.FilePath;
    views_.LyricLoaded(current_song_, cuts);
  }
  views_.ShowPosition(0, false);
  record->PlayTime = engine_.Length();
}

void Playback::Play() {
  switch (engine_.State()) {
    case kStatePlaying:
      Pause();
      return;
    case kStatePaused:
      engine_.Action(paPlay);
      playing_ = 1;
      return;
    default: {
      // From stopped the song is opened again, so its own volume and speed apply anew.
      LoadSong(&current_song_);
      engine_.Action(paPlay);
      playing_ = 1;
      song_list_play_ = 0;
      const bool resumed = resume_row_ >= 0 && resume_row_ == playlist_.CurrentRow();
      resume_row_ = -1;
      if (resumed && resume_seconds_ > 0) {
        engine_.SetFloat(psSeek, resume_seconds_);
        views_.ShowPosition(resume_seconds_, true);
      }
      return;
    }
  }
}

void Playback::Pause() {
  engine_.Action(paPause);
  playing_ = 0;
  views_.ShowWaveIdle();
}

void Playback::Stop() {
  resume_row_ = -1;
  engine_.Action(paStop);
  playing_ = 0;
  song_list_play_ = 0;
  const int count = playlist_.Count();
  if (count > 0 && playlist_.CurrentRow() >= 0) {
    // Set again even when unchanged: the row's song is now the loaded one.
    playlist_.SetCurrentRow(std::min(playlist_.CurrentRow(), count - 1));
    CopyInformation(&current_song_, playlist_.EntryAt(playlist_.CurrentRow()));
  } else {
    ResetInformation(&current_song_);
    current_song_.Title = kIdleSongTitle;
    playlist_.SetCurrentRow(0);
  }
  views_.ShowSongInfo(current_song_);
  views_.ShowPosition(0, true);
  views_.ShowWaveIdle();
  views_.RefreshLyricViews(1, true);
}

void Playback::NextSong() {
  const int count = playlist_.Count();
  if (count == 0) return;
  int index;
  if (views_.Shuffle() != 0) {
    index = playlist_.NextShuffleIndex();
  } else {
    index = playlist_.NextRow();
    if (index >= count) index = 0;
  }
  MoveTo(index);
}

void Playback::PrevSong() {
  const int count = playlist_.Count();
  if (count == 0) return;
  int index = playlist_.CurrentRow() - 1;
  if (index < 0 || index >= count) index = count - 1;
  MoveTo(index);
}

void Playback::MoveTo(int index) {
  playlist_.SetCurrentRow(index);
  tagMusicInformation* row = playlist_.EntryAt(index);
  if (engine_.State() == kStatePlaying) {
    Stop();
    Play();
  } else {
    // Loaded and shown, not played; a paused song ends stopped.
    LoadSong(row);
    Stop();
  }
  if (playlist_.Count() > 0 && row != nullptr) {
    row->PlayTime = engine_.Length();
    playlist_.ShowEntry(index);
    views_.RefreshStatus();
  }
}

void Playback::PlayEntry(int row) {
  if (row < 0 || row >= playlist_.Count()) return;
  playlist_.SetCurrentRow(row);
  LoadSong(playlist_.EntryAt(row));
  // The open left the engine stopped, so this starts the new song.
  Play();
  playlist_.ShowEntry(row);
  views_.RefreshLyricViews(1, true);
}

void Playback::PlayRow(int row) {
  tagMusicInformation* entry = playlist_.EntryAt(row);
  if (entry == nullptr) return;
  const std::string path = entry->FilePath;
  if (!CanOpenFile(path)) {
    ResetInformation(entry);
    entry->FilePath = path;
    entry->FileType = kFileTypeUnreadable;
    playlist_.ShowEntry(row);
    return;
  }
  if (entry->FileType == kFileTypeUnreadable) {
    ReadInformation(*entry, path);
    playlist_.ShowEntry(row);
  }
  playlist_.SetCurrentRow(row);
  LoadSong(entry);
  Play();
  playlist_.ShowEntry(row);
  views_.RefreshStatus();
  views_.RefreshLyricViews(1, true);
}

void Playback::UpdatePosition() { views_.ShowPosition(engine_.Position(), true); }

void Playback::ApplyEndOfSongRule() {
  if (playlist_.Count() == 0 || song_list_play_ != 0) {
    Stop();
    return;
  }
  switch (views_.RepeatMode()) {
    case 0:
      if (playlist_.NextRow() < playlist_.Count()) {
        NextSong();
        Play();
      } else {
        Stop();
      }
      return;
    case 1:
      Play();
      return;
    case 2:
      NextSong();
      Play();
      return;
    default:
      // An unknown stored mode leaves the ended song showing.
      return;
  }
}

void Playback::ApplyStartPosition() {
  if (playlist_.Count() == 0) {
    Stop();
    return;
  }
  playlist_.SetCurrentRow(-1);
  NextSong();
}

void Playback::ResumeAt(int row, float seconds) {
  if (row < 0 || row >= playlist_.Count()) {
    ApplyStartPosition();
    return;
  }
  MoveTo(row);
  const float length = engine_.Length();
  if (!(seconds > 0) || (length > 0 && seconds >= length)) return;
  resume_row_ = row;
  resume_seconds_ = seconds;
  views_.ShowPosition(seconds, true);
}

PlaybackHost::Place Playback::PlaceToResume() const {
  const int row = playlist_.CurrentRow();
  if (playlist_.Count() == 0 || row < 0 || row >= playlist_.Count()) return {};
  if (engine_.State() != kStateStopped) return {row, engine_.Position()};
  return {row, resume_row_ == row ? resume_seconds_ : 0.0f};
}

void Playback::SetCurrentSong(const tagMusicInformation& song, int index) {
  CopyInformation(&current_song_, &song);
  playlist_.SetCurrentRow(index);
}

void Playback::ReloadCurrentSong() {
  LoadSong(&current_song_);
  Stop();
}

bool Playback::ReceiveEditedSong(const tagMusicInformation& record, EditedPart part, const LeadByteRule& rule) {
  if (record.FilePath.empty() || !SamePathNoCase(record.FilePath, current_song_.FilePath, rule)) return false;
  if (part == EditedPart::kWholeRecord) {
    ReceiveChangedRecord(current_song_, record);
  } else {
    current_song_.LyricText = record.LyricText;
  }
  views_.ShowSongInfo(current_song_);
  views_.RefreshLyricViews(1, true);
  return true;
}

}  // namespace melodeck
