// Where an edited song record goes once the editor has written it back:
// every playlist and explorer row naming the same file, and the player's
// current song when it is that file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/lead_bytes.h"
#include "library/playlist.h"
#include "songinfo/music_information.h"

namespace melodeck {

struct ChangeTargets {
  std::vector<int> PlaylistRows;
  std::vector<int> ExplorerRows;
  bool CurrentSong = false;
  bool operator==(const ChangeTargets&) const = default;
};

// Rows whose entry's FilePath is path without regard to case. currentSong may be null.
ChangeTargets FindChangeTargets(const Playlist& playlist, const Playlist& explorer,
                                const tagMusicInformation* currentSong, std::string_view path,
                                const LeadByteRule& rule);

// target becomes a copy of record but keeps its own PlayTime, cut to whole
// seconds; Volume and Speed are the record's (100 for one read afresh).
void ReceiveChangedRecord(tagMusicInformation& target, const tagMusicInformation& record);

// Every target receives the record and each changed row is shown again.
// Returns the targets so the window can refresh them and call ShowSongInfo.
ChangeTargets ApplyChangedRecord(Playlist& playlist, Playlist& explorer, tagMusicInformation* currentSong,
                                 const tagMusicInformation& record, const LeadByteRule& rule);

// The Editor page's fields as "Change" takes them.
struct EditorFields {
  std::string Title;
  std::string Artist;
  std::string Album;
  std::string Genre;
  std::string LyricText;
};

// The writing step of "Change": the record is read anew from path, takes the
// fields and is written back through the safe writer; a file changed between
// that read and the write is left alone. *record receives the record as
// written (or as it would have been), ready for ApplyChangedRecord.
WriteOutcome WriteEditedRecord(const std::string& path, const EditorFields& fields, tagMusicInformation* record,
                               FileSystem& files);

// Whether the lists take the record after the write: when it was written, or
// when the song's kind keeps no information in the file (WAV, VQF). A failed
// write leaves rows, current song and editor as they were.
bool ChangeReachesLists(WriteOutcome outcome, int32_t fileType);

}  // namespace melodeck
