// The Music Manager's Editor page: a song's fields, its lyric in a read-only
// box or, in Edit Mode, in an editable box with the time-code toolbar and
// keys, Change (writes the file), Font, and LRC import and export.
#pragma once

#include <string>

#include "forms/handles.h"
#include "library/playlist.h"
#include "library/win32/music_manager_page.h"
#include "songinfo/lrc.h"

namespace melodeck {

class EditorPage final : public MusicManagerPage {
 public:
  enum Id : int {
    kIdBCurrentSong = 114, kIdBChange, kIdBFont, kIdCWordWrap, kIdCEditMode, kIdETitle, kIdEArtist, kIdEAlbum,
    kIdEGenre, kIdEFile, kIdLyric, kIdLyricRO, kIdLyricBar, kIdBImportLrc = 130, kIdBExportLrc = 131,
    // The lyric toolbar's buttons, also F1...F8 in the editable box.
    kIdWtc = 200, kIdCtc, kIdClearTc, kIdUpdate, kIdPrevWord, kIdPrevChar, kIdNextChar, kIdNextWord,
  };
  static constexpr const char* kConfirmationText = "Save the changed information?";

  // A change reaches the rows of both lists that show the same file.
  EditorPage(PageFrame& frame, Playlist& playlist, Playlist& songs);

  void Create(HWND panel) override;
  void Layout() override;
  void Shown() override { Layout(); }
  bool Command(int id, int code) override;
  bool Notify(const NMHDR&, LRESULT&) override { return false; }
  HBRUSH ControlColor(HWND control, HDC dc) override;
  std::string StatusText(int panel) const override;
  bool SetCaption(const std::string& name, const std::string& caption) override;
  void FontsChanged() override;
  void ReadSettings() override;
  void WriteSettings() override;

  // Borrowed; null writes in place through a flushed copy.
  void SetSongWriter(SongWriter* writer) { writer_ = writer; }
  // The fields and lyric of record; null empties them.
  void ShowRecord(const tagMusicInformation* record);
  // The player's current song ("Current Song").
  void ShowCurrentSong();
  const tagMusicInformation& Record() const { return record_; }

  // "Import LRC…" once its file is chosen: the file's lyric, timed against the
  // exact length of the song in the editor, goes into the editable lyric box and
  // fills empty fields; the song's file is written only by "Change". A lyric cut
  // to the limits is told in the status. False, after a message saying why, when
  // nothing was taken.
  bool ImportLrc(const std::string& path);
  // "Export LRC…" once its file is chosen: the editable box's lyric as Enhanced
  // LRC. False, after a message saying why, when nothing was written.
  bool ExportLrc(const std::string& path);
  // After the player loaded a song: a timed lyric cut to the limits is told in
  // the status (a song loaded uncut clears an earlier notice).
  void ReportLoadedLyric(const tagMusicInformation& song, const LyricCuts& cuts);

 private:
  void CreateLyricBoxes();
  void Change();
  void ChooseFont();
  void WordWrapClicked();
  void EditModeClicked();
  void ChooseLrcToImport();
  void ChooseLrcToExport();
  // The exact length of the editor's song, once the player has decoded it; 0 before.
  double SongSeconds() const;
  void ShowError(const std::string& text);
  void SetLyricNotice(const std::string& text);
  bool LyricKey(UINT message, WPARAM key);
  void RunLyricCommand(int id);
  std::string LyricText() const;

  Playlist& playlist_;
  Playlist& songs_;
  SongWriter* writer_ = nullptr;
  HWND panel_ = nullptr;
  tagMusicInformation record_;
  bool word_wrap_ = false;
  bool edit_mode_ = false;
  std::string lyric_notice_;  // the last panel: what of a lyric was cut
  forms::UniqueGdiObject lyric_font_;
  std::string lyric_font_name_ = "Courier New";
  int lyric_font_size_ = 10;
  COLORREF lyric_font_color_ = RGB(0, 0, 128);
  forms::ToolBar lyric_bar_;
  HWND info_panel_ = nullptr;
  HWND lyric_ = nullptr;
  HWND lyric_ro_ = nullptr;
};

}  // namespace melodeck
