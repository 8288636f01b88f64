/*
 * Spreads one edited song record to the places that hold the same file. Matching by path yields
 * row numbers first; the record is then copied into those entries, their rows are shown again, and
 * the current song follows. Writing the file is a separate step, and ChangeReachesLists turns its
 * outcome into whether the spreading should happen.
 */
#include "library/song_change.h"

#include <cmath>

namespace melodeck {

namespace {

std::vector<int> RowsNaming(const Playlist& list, std::string_view path, const LeadByteRule& rule) {
  std::vector<int> rows;
  for (int i = 0; i < list.Count(); ++i) {
    const PlaylistRow* row = list.RowAt(i);
    if (row != nullptr && row->Entry != nullptr && SamePathNoCase(row->Entry->FilePath, path, rule)) rows.push_back(i);
  }
  return rows;
}

}  // namespace

ChangeTargets FindChangeTargets(const Playlist& playlist, const Playlist& explorer,
                                const tagMusicInformation* currentSong, std::string_view path,
                                const LeadByteRule& rule) {
  ChangeTargets targets;
  if (path.empty()) return targets;
  targets.PlaylistRows = RowsNaming(playlist, path, rule);
  targets.ExplorerRows = RowsNaming(explorer, path, rule);
  targets.CurrentSong = currentSong != nullptr && SamePathNoCase(currentSong->FilePath, path, rule);
  return targets;
}

void ReceiveChangedRecord(tagMusicInformation& target, const tagMusicInformation& record) {
  // Saved before the assignment below overwrites the whole struct; 215.8 comes back as 215.
  float playTime = std::trunc(target.PlayTime);
  target = record;
  target.PlayTime = playTime;
}

ChangeTargets ApplyChangedRecord(Playlist& playlist, Playlist& explorer, tagMusicInformation* currentSong,
                                 const tagMusicInformation& record, const LeadByteRule& rule) {
  // The rows are found before anything is copied, because the copy replaces FilePath as well.
  ChangeTargets targets = FindChangeTargets(playlist, explorer, currentSong, record.FilePath, rule);
  for (int row : targets.PlaylistRows) {
    ReceiveChangedRecord(*playlist.EntryAt(row), record);
    playlist.ShowEntry(row);
  }
  for (int row : targets.ExplorerRows) {
    ReceiveChangedRecord(*explorer.EntryAt(row), record);
    explorer.ShowEntry(row);
  }
  if (targets.CurrentSong) ReceiveChangedRecord(*currentSong, record);
  return targets;
}

WriteOutcome WriteEditedRecord(const std::string& path, const EditorFields& fields, tagMusicInformation* record,
                               FileSystem& files) {
  // Stamped before the read, so a change made while the record is being read also counts as a
  // change at the write.
  std::optional<FileStamp> seen = files.Stamp(path);
  ReadInformation(*record, path);
  record->Title = fields.Title;
  record->Artist = fields.Artist;
  record->Album = fields.Album;
  record->Genre = fields.Genre;
  record->LyricText = fields.LyricText;
  // Decided only after the fields are in, so *record is filled even when nothing gets written.
  if (!seen) return record->FileType == kFileTypeUnreadable ? WriteOutcome::kCannotOpen : WriteOutcome::kNotSupported;
  return WriteInformationChecked(*record, files, seen);
}

bool ChangeReachesLists(WriteOutcome outcome, int32_t fileType) {
  if (outcome == WriteOutcome::kWritten) return true;
  return outcome == WriteOutcome::kNotSupported && (fileType == kFileTypeWav || fileType == kFileTypeVqf);
}

}  // namespace melodeck
