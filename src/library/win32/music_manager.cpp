#include "library/win32/music_manager.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "forms/dialogs.h"
#include "forms/dpi.h"
#include "forms/dropped_files.h"
#include "forms/message_box.h"
#include "forms/program_files.h"
#include "library/win32/lead_bytes.h"
#include "library/music_manager_status.h"
#include "settings/settings_store.h"

namespace melodeck {
namespace {

// "PlayList:3": a list column's name for the language files. Built by appending,
// which also keeps the 32-bit compiler's overlap warning quiet.
std::string ColumnKey(const char* list, int column) {
  std::string key = list;
  key += ':';
  key += std::to_string(column);
  return key;
}

constexpr int kPlaylistColumns = 7;
constexpr int kSongListColumns = 5;
const std::vector<int> kStatusPanels = {80, 110, 180};
constexpr UINT kCheckPanelFocus = WM_APP + 0x311;

const std::map<std::string, std::string>& DefaultCaptions() {
  static const std::map<std::string, std::string> captions = {
      {"PagePlaylist", "Playlist"}, {"PageExplorer", "Explorer"}, {"PageEditor", "Editor"},
      {"BAdd", "Add"}, {"BRemove", "Remove"}, {"BSave", "Save"}, {"BToPlaylist", "&To Playlist"},
      {"BDelete", "&Delete"}, {"BUpdate", "&Update"}, {"BFolder", "&Folder"}, {"BCurrentSong", "&Current Song"},
      {"BChange", "C&hange"}, {"BFont", "F&ont"}, {"CWordWrap", "&Word Wrap"}, {"CEditMode", "&Edit Mode"},
      {"LTitle", "Title :"}, {"LArtist", "Artist :"}, {"LAlbum", "Album :"}, {"LGenre", "Genre :"},
      {"LFile", "File :"}, {"GBLyric", "Lyric :"}, {"LVolume", "Volume :"}, {"LSpeed", "Speed :"},
      {"PMOpenFile", "Open File"}, {"PMOpenDirectory", "Open Directory"}, {"PMAddFile", "Add File"},
      {"PMAddDirectory", "Add Directory"}, {"PMRemoveSelected", "Remove Selected"}, {"PMRemoveAll", "Remove All"},
      {"PMRemoveDeadLinks", "Remove Dead Links"}, {"PMPlay", "Play"}, {"PMEdit", "Edit"},
      {"PMSelectAll", "Select All"}, {"PMToPlaylist", "To Playlist"}, {"PMSortBy", "Sort By"},
      {"PMSortByTitle", "Title"}, {"PMSortByArtist", "Artist"}, {"PMSortByAlbum", "Album"},
      {"PMSortByGenre", "Genre"}, {"PMSortByTime", "Time"}, {"PMItemRemoveSelected", "Remove Selected"},
      {"PMItemRemoveDeadLinks", "Remove Dead Links"}, {"PMDeleteItem", "Delete"}, {"PMVolume", "Volume"},
      {"PMSpeed", "Speed"}, {"PMVolumeReset", "Reset"}, {"PMVolumeSet", "Set"}, {"PMSpeedReset", "Reset"},
      {"PMSpeedSet", "Set"},
      {"PlayList:0", "Title"}, {"PlayList:1", "Artist"}, {"PlayList:2", "Album"}, {"PlayList:3", "Genre"},
      {"PlayList:4", "Time"}, {"PlayList:5", "Vol"}, {"PlayList:6", "Spd"},
      {"SongList:0", "Title"}, {"SongList:1", "Artist"}, {"SongList:2", "Album"}, {"SongList:3", "Genre"},
      {"SongList:4", "Time"}};
  return captions;
}

// Toolbar buttons and tabs, which have no window of their own.
struct BarItem {
  const char* name;
  int id;
};
constexpr BarItem kPlaylistBarItems[] = {{"BAdd", MusicManager::kIdBAdd},
                                         {"BRemove", MusicManager::kIdBRemove},
                                         {"BSave", MusicManager::kIdBSave}};

// The pictures are drawn at these sizes and embedded as one strip per size
// (MM_PICTURES_16 ...): the file kinds, then the glyphs.
constexpr int kArtSizes[] = {16, 24, 32};
constexpr int kKindCount = 8;  // the player's file types 0-7
constexpr int kGlyphCount = 7;
enum Glyph { kGlyphAdd, kGlyphRemove, kGlyphSave, kGlyphUp, kGlyphDown, kGlyphPageUp, kGlyphPageDown };

// The drawn size for a picture of 16 design pixels: the largest drawn one that
// fits, so a picture is never scaled and stays crisp.
int ArtSize(UINT dpi) {
  const int wanted = forms::ScaleForDpi(16, dpi);
  int best = kArtSizes[0];
  for (int size : kArtSizes) {
    if (size <= wanted) best = size;
  }
  return best;
}

// count pictures from first on, as an image list with their alpha; empty
// when the program carries no strip of that size.
HIMAGELIST MakeArtList(UINT dpi, int first, int count) {
  const int size = ArtSize(dpi);
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, count, 0);
  const std::string name = "MM_PICTURES_" + std::to_string(size);
  forms::UniqueGdiObject strip(
      LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  DIBSECTION section{};
  if (!strip.Get() || GetObjectA(strip.Get(), sizeof(section), &section) != sizeof(section)) return list;
  const BITMAP& bits = section.dsBm;
  if (bits.bmBitsPixel != 32 || !bits.bmBits || bits.bmHeight != size ||
      bits.bmWidth < size * (kKindCount + kGlyphCount)) {
    return list;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const bool bottom_up = section.dsBmih.biHeight > 0;
  const auto* source = static_cast<const uint8_t*>(bits.bmBits);
  const size_t row_bytes = static_cast<size_t>(size) * sizeof(uint32_t);
  for (int i = first; i < first + count; ++i) {
    void* picture = nullptr;
    forms::UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &picture, nullptr, 0));
    if (!bitmap.Get() || !picture) continue;
    for (int y = 0; y < size; ++y) {
      const int stored_row = bottom_up ? size - 1 - y : y;
      memcpy(static_cast<uint8_t*>(picture) + static_cast<size_t>(y) * row_bytes,
             source + static_cast<size_t>(stored_row) * static_cast<size_t>(bits.bmWidthBytes) +
                 static_cast<size_t>(i) * row_bytes,
             row_bytes);
    }
    ImageList_Add(list, static_cast<HBITMAP>(bitmap.Get()), nullptr);
  }
  return list;
}

// One picture per file kind, in the order of the file types.
HIMAGELIST MakeKindIcons(UINT dpi) { return MakeArtList(dpi, 0, kKindCount); }

// The glyphs of the toolbar and the move buttons, in glyph order.
HIMAGELIST MakeGlyphs(UINT dpi) {
  return MakeArtList(dpi, kKindCount, kGlyphCount);
}

// The four move buttons: a push button with its drawn chevrons.
void DrawArrowButton(const DRAWITEMSTRUCT& item, HIMAGELIST glyphs, int glyph) {
  RECT r = item.rcItem;
  UINT state = DFCS_BUTTONPUSH;
  if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED;
  DrawFrameControl(item.hDC, &r, DFC_BUTTON, state);
  int width = 0;
  int height = 0;
  ImageList_GetIconSize(glyphs, &width, &height);
  const int pushed = (item.itemState & ODS_SELECTED) ? 1 : 0;
  IMAGELISTDRAWPARAMS draw{};
  draw.cbSize = sizeof(draw);
  draw.himl = glyphs;
  draw.i = glyph;
  draw.hdcDst = item.hDC;
  draw.x = r.left + (r.right - r.left - width) / 2 + pushed;
  draw.y = r.top + (r.bottom - r.top - height) / 2 + pushed;
  draw.rgbBk = CLR_NONE;
  draw.fStyle = ILD_TRANSPARENT;
  if (item.itemState & ODS_DISABLED) {
    draw.fState = ILS_SATURATE | ILS_ALPHA;  // grey and faint
    draw.Frame = 110;
  }
  ImageList_DrawIndirect(&draw);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(item.hDC, &focus);
  }
}

// A window placement is kept only when part of it is on a screen.
bool IsOnSomeScreen(int left, int top, int width, int height) {
  RECT r{left, top, left + std::max(width, 1), top + std::max(height, 1)};
  return MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != nullptr;
}

std::string CurrentDirectory() {
  char buffer[MAX_PATH] = {};
  const DWORD n = GetCurrentDirectoryA(sizeof(buffer), buffer);
  return n > 0 && n < sizeof(buffer) ? std::string(buffer, n) : std::string();
}

}  // namespace

// A list control that follows its model: rows in and out set its row count,
// changed rows are drawn again, the model's selection shows.
class MusicManager::ListFollower final : public PlaylistObserver {
 public:
  ListFollower(MusicManager& owner, forms::ReportList& view, Playlist& model)
      : owner_(owner), view_(view), model_(model) {}
  void RowsInserted(int, int) override { owner_.SyncListFromModel(view_, model_); }
  void RowsRemoved(int, int) override { owner_.SyncListFromModel(view_, model_); }
  void RowsChanged(int first, int count) override {
    if (view_.Handle()) view_.RedrawRows(first, first + count - 1);
  }
  void SelectionChanged() override { owner_.SyncSelection(view_, model_); }

 private:
  MusicManager& owner_;
  forms::ReportList& view_;
  Playlist& model_;
};

// The explorer's status counts its rows.
class MusicManager::SongListStatus final : public PlaylistListener {
 public:
  explicit SongListStatus(MusicManager& owner) : owner_(owner) {}
  void StatusChanged() override { owner_.RefreshStatus(); }

 private:
  MusicManager& owner_;
};

void MusicManager::FollowSongList(bool on) {
  songs_.SetListener(on ? song_status_.get() : nullptr);
  if (on) {
    songs_.Subscribe(*song_list_follower_);
  } else {
    songs_.Unsubscribe(*song_list_follower_);
  }
}

MusicManager::MusicManager(const std::string& startup_command_line, CommandLineHandOver hand_over,
                           StartupText startup_text)
    : play_list_follower_(std::make_unique<ListFollower>(*this, play_list_, playlist_)),
      song_list_follower_(std::make_unique<ListFollower>(*this, song_list_, songs_)),
      song_status_(std::make_unique<SongListStatus>(*this)) {
  playlist_.SetPlatform(&platform_);
  songs_.SetPlatform(&platform_);
  forms::InitFormControls();
  forms::RegisterWindowClass(kClassName, 0, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)),
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  captions_ = DefaultCaptions();
  const forms::ScopedPerMonitorDpi per_monitor;
  Create(kClassName, kCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_APPWINDOW | WS_EX_ACCEPTFILES |
         WS_EX_CONTROLPARENT, CW_USEDEFAULT, CW_USEDEFAULT, 460, 460);
  dpi_ = forms::WindowDpi(Handle());
  songs_.SetShowVolumeAndSpeed(false);
  FollowSongList(true);
  playlist_.Subscribe(*play_list_follower_);
  CreateControls();
  ReadSettings();

  program_directory_ = forms::ProgramDirectory();
  if (startup_text) startup_text("Loading History...");
  playlist_.SetAutoRead(ReadSetting(settings::kAutoRead) != 0);
  playlist_.SetListener(this);
  if (startup_command_line.empty()) {
    playlist_.LoadHistory(program_directory_);
  } else if (hand_over) {
    hand_over(startup_command_line);
  }
  SyncListFromModel(play_list_, playlist_);
  RefreshStatus();
  forms::EnableDialogNavigation(Handle());
}

MusicManager::~MusicManager() {
  WriteSettings();
  playlist_.SetListener(nullptr);
  playlist_.Unsubscribe(*play_list_follower_);
  FollowSongList(false);
  playlist_.SetPlayback(nullptr);
  playlist_.SaveHistory(program_directory_);
  Destroy();
  if (icons_) ImageList_Destroy(icons_);
  if (glyphs_) ImageList_Destroy(glyphs_);
}

int MusicManager::Scale(int design) const { return forms::ScaleForDpi(design, dpi_); }

void MusicManager::SetHost(MusicManagerHost* host) { host_ = host ? host : &default_host_; }

// ---- creation --------------------------------------------------------------

void MusicManager::CreateControls() {
  status_.Create(Handle());
  status_.SetPanels(kStatusPanels, dpi_);
  pages_.Create(Handle(), kIdTabs);
  HWND playlist_page = pages_.AddPage(Caption("PagePlaylist"));
  HWND explorer_page = pages_.AddPage(Caption("PageExplorer"));
  HWND editor_page = pages_.AddPage(Caption("PageEditor"));
  icons_ = MakeKindIcons(dpi_);
  glyphs_ = MakeGlyphs(dpi_);
  CreatePlaylistPage(playlist_page);
  CreateExplorerPage(explorer_page);
  CreateEditorPage(editor_page);
  ApplyFonts();
  pages_.Select(0);
}

void MusicManager::CreatePlaylistPage(HWND page) {
  playlist_bar_.Create(page, kIdPlaylistBar);
  playlist_bar_.AddButton(kIdBAdd, Caption("BAdd"), true);
  playlist_bar_.AddButton(kIdBRemove, Caption("BRemove"), true);
  playlist_bar_.AddButton(kIdBSave, Caption("BSave"));
  UseBarGlyphs();
  const std::pair<const char*, int> arrows[] = {
      {"BUp", kIdBUp}, {"BDown", kIdBDown}, {"BPageUp", kIdBPageUp}, {"BPageDown", kIdBPageDown}};
  for (const auto& [name, id] : arrows) {
    controls_[name] = forms::CreateChild(page, WC_BUTTONA, "", WS_TABSTOP | BS_OWNERDRAW, id);
  }
  std::vector<forms::ReportColumn> columns;
  const int widths[] = {160, 80, 80, 60, 45, 35, 35};
  for (int i = 0; i < kPlaylistColumns; ++i) columns.push_back({Caption(ColumnKey("PlayList", i)), widths[i]});
  play_list_.Create(page, kIdPlayList, columns, icons_);
  controls_["PlayList"] = play_list_.Handle();
  // Enter reaches the list (its key notification plays the row) instead of the dialog keys.
  forms::SetKeyHook(play_list_.Handle(), [](UINT, WPARAM) { return false; });
  // The skin's views select rows in the model too; the list catches up before it paints.
  forms::SetBeforePaint(play_list_.Handle(), [this] { SyncSelection(play_list_, playlist_); });

  volume_panel_ = forms::CreatePagePanel(page);
  SetWindowLongPtrA(volume_panel_, GWL_STYLE, GetWindowLongPtrA(volume_panel_, GWL_STYLE) | WS_BORDER);
  controls_["LVolume"] = forms::CreateLabel(volume_panel_, Caption("LVolume"));
  controls_["LSpeed"] = forms::CreateLabel(volume_panel_, Caption("LSpeed"));
  for (const auto& [name, id] : {std::pair<const char*, int>{"EVolume", kIdEVolume}, {"ESpeed", kIdESpeed}}) {
    HWND edit = forms::CreateEdit(volume_panel_, id, 5);
    forms::SetKeyHook(edit, [this](UINT message, WPARAM key) {
      if (message != WM_KEYDOWN) return message == WM_CHAR && (key == '\r' || key == 27);
      if (key == VK_RETURN) {
        VolumeSpeedPanelEnter();
        return true;
      }
      if (key == VK_ESCAPE) {
        HideVolumeSpeedPanel();
        return true;
      }
      return false;
    });
    controls_[name] = edit;
  }
  ShowWindow(volume_panel_, SW_HIDE);
}

void MusicManager::CreateExplorerPage(HWND page) {
  const std::pair<const char*, int> buttons[] = {
      {"BToPlaylist", kIdBToPlaylist}, {"BDelete", kIdBDelete}, {"BUpdate", kIdBUpdate}, {"BFolder", kIdBFolder}};
  for (const auto& [name, id] : buttons) controls_[name] = forms::CreateButton(page, Caption(name), id);
  std::vector<forms::ReportColumn> columns;
  const int widths[] = {200, 80, 80, 60, 45};
  for (int i = 0; i < kSongListColumns; ++i) columns.push_back({Caption(ColumnKey("SongList", i)), widths[i]});
  song_list_.Create(page, kIdSongList, columns, icons_);
  controls_["SongList"] = song_list_.Handle();
  forms::SetKeyHook(song_list_.Handle(), [](UINT, WPARAM) { return false; });
}

void MusicManager::CreateEditorPage(HWND page) {
  const std::pair<const char*, int> buttons[] = {
      {"BCurrentSong", kIdBCurrentSong}, {"BChange", kIdBChange}, {"BFont", kIdBFont},
      {"BImportLrc", kIdBImportLrc}, {"BExportLrc", kIdBExportLrc}};
  for (const auto& [name, id] : buttons) controls_[name] = forms::CreateButton(page, Caption(name), id);
  // The ellipsis is no character of every code page.
  SetWindowTextW(controls_["BImportLrc"], L"Import LRC\u2026");
  SetWindowTextW(controls_["BExportLrc"], L"Export LRC\u2026");
  controls_["CWordWrap"] = forms::CreateCheckBox(page, Caption("CWordWrap"), kIdCWordWrap);
  controls_["CEditMode"] = forms::CreateCheckBox(page, Caption("CEditMode"), kIdCEditMode);
  info_panel_ = forms::CreatePagePanel(page);
  ShowWindow(info_panel_, SW_SHOW);
  const std::pair<const char*, int> fields[] = {
      {"Title", kIdETitle}, {"Artist", kIdEArtist}, {"Album", kIdEAlbum}, {"Genre", kIdEGenre}, {"File", kIdEFile}};
  for (const auto& [name, id] : fields) {
    const std::string label = std::string("L") + name;
    // The labels' access keys lead to their fields.
    HWND label_control = forms::CreateLabel(info_panel_, Caption(label));
    SetWindowLongPtrA(label_control, GWL_STYLE, GetWindowLongPtrA(label_control, GWL_STYLE) & ~SS_NOPREFIX);
    controls_[label] = label_control;
    HWND edit = forms::CreateEdit(info_panel_, id, kMaxFieldText, id == kIdEFile ? ES_READONLY : 0);
    controls_[std::string("E") + name] = edit;
  }
  controls_["GBLyric"] = forms::CreateGroupBox(page, Caption("GBLyric"));
  lyric_bar_.Create(page, kIdLyricBar);
  const std::pair<const char*, int> tools[] = {{"wtc (f1)", kIdWtc}, {"ctc (f2)", kIdCtc},
                                               {"clear tc (f3)", kIdClearTc}, {"update (f4)", kIdUpdate},
                                               {"<<", kIdPrevWord}, {"<-", kIdPrevChar},
                                               {"->", kIdNextChar}, {">>", kIdNextWord}};
  for (const auto& [text, id] : tools) lyric_bar_.AddButton(id, text);
  ShowWindow(lyric_bar_.Handle(), SW_HIDE);
  CreateLyricBoxes();
}

void MusicManager::ApplyFonts() {
  font_ = forms::MessageFont(dpi_);
  if (!form_font_name_.empty()) {
    // Another face at the system's size and weight.
    LOGFONTA face{};
    GetObjectA(font_.Get(), sizeof(face), &face);
    lstrcpynA(face.lfFaceName, form_font_name_.c_str(), LF_FACESIZE);
    face.lfCharSet = DEFAULT_CHARSET;
    font_ = forms::UniqueGdiObject(CreateFontIndirectA(&face));
  }
  forms::SetFontOfChildren(Handle(), static_cast<HFONT>(font_.Get()));
  lyric_font_ = forms::PointFont(lyric_font_name_.c_str(), lyric_font_size_, dpi_);
  if (lyric_) forms::SetControlFont(lyric_, static_cast<HFONT>(lyric_font_.Get()));
  if (lyric_ro_) forms::SetControlFont(lyric_ro_, static_cast<HFONT>(lyric_font_.Get()));
  playlist_bar_.Resize();
  lyric_bar_.Resize();
}

void MusicManager::UseBarGlyphs() {
  HWND bar = playlist_bar_.Handle();
  SendMessageA(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(glyphs_));
  const std::pair<int, int> pictures[] = {
      {kIdBAdd, kGlyphAdd}, {kIdBRemove, kGlyphRemove}, {kIdBSave, kGlyphSave}};
  for (const auto& [id, glyph] : pictures) SendMessageA(bar, TB_CHANGEBITMAP, id, glyph);
  playlist_bar_.Resize();
}

// ---- settings --------------------------------------------------------------

void MusicManager::ReadSettings() {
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
  if (lyric_font_size_ < 4 || lyric_font_size_ > 72) lyric_font_size_ = 10;
  ApplyFonts();

  int left = ReadSetting(settings::kManagerLeft);
  int top = ReadSetting(settings::kManagerTop);
  int width = std::max(ReadSetting(settings::kManagerWidth), kMinimumSize);
  int height = std::max(ReadSetting(settings::kManagerHeight), kMinimumSize);
  if (!IsOnSomeScreen(left, top, width, height)) {
    left = settings::kManagerLeft.default_value;
    top = settings::kManagerTop.default_value;
  }
  SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  auto read_block = [](const settings::BlockSetting& setting) {
    std::vector<uint8_t> block(setting.size);
    ReadBlockSetting(setting.section, setting.name, block.data(), block.size());
    return block;
  };
  ApplyColumnLayout(play_list_, DecodeColumnLayout(read_block(settings::kPlaylistSetting), kPlaylistColumns, true),
                    true);
  ApplyColumnLayout(song_list_, DecodeColumnLayout(read_block(settings::kSonglistSetting), kSongListColumns, false),
                    false);
  sort_mode_ = ReadIntSetting(settings::kSectionMusicManager, settings::kSortModeName, 0, false);
  if (sort_mode_ < 0 || sort_mode_ >= kSongListColumns) sort_mode_ = 0;
  song_list_.SetSortArrow(sort_mode_, true);

  const std::string current = CurrentDirectory();
  dir_music_ = WithTrailingBackslash(ReadSetting(settings::kDirMusic, current));
  dir_open_file_ = ReadSetting(settings::kManagerDirOpenFile, current);
  dir_save_playlist_ = ReadSetting(settings::kPlayerDirOpenFile, current);
}

void MusicManager::WriteSettings() {
  if (!Handle()) return;
  WriteBlockSetting(settings::kPlaylistSetting.section, settings::kPlaylistSetting.name,
                    EncodeColumnLayout(CurrentColumnLayout(play_list_)).data(), settings::kPlaylistSetting.size);
  WriteBlockSetting(settings::kSonglistSetting.section, settings::kSonglistSetting.name,
                    EncodeColumnLayout(CurrentColumnLayout(song_list_)).data(), settings::kSonglistSetting.size);
  WriteIntSetting(settings::kSectionMusicManager, settings::kSortModeName, sort_mode_);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  if (GetWindowPlacement(Handle(), &placement)) {
    const RECT& r = placement.rcNormalPosition;
    WriteSetting(settings::kManagerLeft, r.left);
    WriteSetting(settings::kManagerTop, r.top);
    WriteSetting(settings::kManagerWidth, r.right - r.left);
    WriteSetting(settings::kManagerHeight, r.bottom - r.top);
  }
  WriteSetting(settings::kDirMusic, dir_music_);
  WriteSetting(settings::kWordWrap, word_wrap_ ? 1 : 0);
  WriteIntSetting(settings::kSectionMusicManager, settings::kEditorFontColorName,
                  static_cast<int32_t>(lyric_font_color_));
  WriteTextSetting(settings::kSectionMusicManager, settings::kEditorFontNameName, lyric_font_name_);
  WriteIntSetting(settings::kSectionMusicManager, settings::kEditorFontSizeName, lyric_font_size_);
}

void MusicManager::ApplyColumnLayout(forms::ReportList& list, const ColumnLayout& layout, bool) {
  list.SetColumnOrder(layout.Order);
  for (size_t i = 0; i < layout.Widths.size(); ++i) {
    if (layout.Widths[i] > 0) list.SetColumnWidth(static_cast<int>(i), Scale(layout.Widths[i]));
  }
}

ColumnLayout MusicManager::CurrentColumnLayout(const forms::ReportList& list) const {
  ColumnLayout layout;
  layout.Order = list.ColumnOrder();
  // Widths are kept at 96 DPI, so a move to another screen keeps the look.
  for (int i = 0; i < list.ColumnCount(); ++i) {
    layout.Widths.push_back(std::max(1, forms::UnscaleForDpi(list.ColumnWidth(i), dpi_)));
  }
  return layout;
}

void MusicManager::SetAutoRead(bool on) {
  WriteSetting(settings::kAutoRead, on ? 1 : 0);
  playlist_.SetAutoRead(on);
}

// ---- layout ----------------------------------------------------------------

void MusicManager::FormResize() {
  if (!status_.Handle()) return;
  SendMessageA(status_.Handle(), WM_SIZE, 0, 0);
  RECT client;
  GetClientRect(Handle(), &client);
  const int margin = Scale(4);
  RECT area{client.left + margin, client.top + margin, client.right - margin,
            client.bottom - status_.Height() - margin / 2};
  pages_.Place(area);
  LayoutPlaylistPage();
  LayoutExplorerPage();
  LayoutEditorPage();
}

void MusicManager::LayoutPlaylistPage() {
  RECT page;
  GetClientRect(pages_.Page(0), &page);
  const int gap = Scale(4);
  const int bar_height = std::max(playlist_bar_.Height(), Scale(24));
  const int arrow = bar_height;
  const int arrows_width = 4 * arrow + 3 * Scale(2);
  forms::PlaceControl(playlist_bar_.Handle(), gap, gap, page.right - arrows_width - 3 * gap, bar_height);
  int x = page.right - gap - arrows_width;
  for (const char* name : {"BUp", "BDown", "BPageUp", "BPageDown"}) {
    forms::PlaceControl(controls_[name], x, gap, arrow, arrow);
    x += arrow + Scale(2);
  }
  const int list_top = gap * 2 + bar_height;
  forms::PlaceControl(play_list_.Handle(), gap, list_top, page.right - 2 * gap, page.bottom - list_top - gap);
  // The input panel, centred over the list.
  const int panel_width = Scale(180);
  const int panel_height = Scale(64);
  const int px = gap + (page.right - 2 * gap - panel_width) / 2;
  const int py = list_top + (page.bottom - list_top - gap - panel_height) / 2;
  SetWindowPos(volume_panel_, HWND_TOP, px, py, panel_width, panel_height, SWP_NOACTIVATE);
  const int label_width = Scale(60);
  const int row = Scale(22);
  forms::PlaceControl(controls_["LVolume"], Scale(10), Scale(10) + Scale(3), label_width, row);
  forms::PlaceControl(controls_["EVolume"], Scale(10) + label_width, Scale(8), Scale(90), row);
  forms::PlaceControl(controls_["LSpeed"], Scale(10), Scale(10) + row + Scale(5), label_width, row);
  forms::PlaceControl(controls_["ESpeed"], Scale(10) + label_width, Scale(8) + row + Scale(4), Scale(90), row);
}

void MusicManager::LayoutExplorerPage() {
  RECT page;
  GetClientRect(pages_.Page(1), &page);
  const int gap = Scale(4);
  const int button_height = Scale(25);
  const int button_width = Scale(80);
  int x = gap;
  for (const char* name : {"BToPlaylist", "BDelete", "BUpdate", "BFolder"}) {
    forms::PlaceControl(controls_[name], x, gap, button_width, button_height);
    x += button_width + gap;
  }
  const int list_top = gap * 2 + button_height;
  forms::PlaceControl(song_list_.Handle(), gap, list_top, page.right - 2 * gap, page.bottom - list_top - gap);
}

void MusicManager::LayoutEditorPage() {
  RECT page;
  GetClientRect(pages_.Page(2), &page);
  const int gap = Scale(4);
  const int button_height = Scale(25);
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
    const int width = item.check ? forms::TextWidth(control) + Scale(24)
                                 : std::max(Scale(item.width), forms::TextWidth(control) + Scale(16));
    const int lead = item.check ? gap : 0;
    if (x > gap && x + lead + width > page.right - gap) {
      x = gap;
      y += button_height + gap;
    }
    forms::PlaceControl(control, x + (x > gap ? lead : 0), y, width, button_height);
    x += (x > gap ? lead : 0) + width + gap;
  }

  const int row = Scale(23);
  const int info_top = y + button_height + gap;
  const int info_height = 5 * row + gap;
  const int info_width = page.right - 2 * gap;
  forms::PlaceControl(info_panel_, gap, info_top, info_width, info_height);
  const char* fields[] = {"Title", "Artist", "Album", "Genre", "File"};
  // The labels' column is as wide as the widest caption (another language may be longer).
  int label_width = Scale(40);
  for (const char* field : fields) {
    label_width = std::max(label_width, forms::TextWidth(controls_[std::string("L") + field]) + Scale(8));
  }
  y = 0;
  for (const char* field : fields) {
    forms::PlaceControl(controls_[std::string("L") + field], 0, y + Scale(3), label_width, row - Scale(4));
    const int left = label_width;
    forms::PlaceControl(controls_[std::string("E") + field], left, y, EditorFieldWidth(info_width, left),
                        row - Scale(2));
    y += row;
  }
  const int group_top = info_top + info_height + gap;
  const int group_height = page.bottom - group_top - gap;
  forms::PlaceControl(controls_["GBLyric"], gap, group_top, page.right - 2 * gap, group_height);
  const int inner_left = gap * 3;
  const int inner_width = page.right - 6 * gap;
  int box_top = group_top + Scale(18);
  if (edit_mode_) {
    const int bar_height = std::max(lyric_bar_.Height(), Scale(22));
    forms::PlaceControl(lyric_bar_.Handle(), inner_left, box_top, inner_width, bar_height);
    box_top += bar_height + gap;
  }
  const int box_height = group_top + group_height - gap * 2 - box_top;
  forms::PlaceControl(lyric_, inner_left, box_top, inner_width, box_height);
  forms::PlaceControl(lyric_ro_, inner_left, box_top, inner_width, box_height);
}

void MusicManager::FormDpiChanged(UINT dpi, const RECT* suggested) {
  // Column widths keep their design size at the new DPI.
  const ColumnLayout playlist_layout = CurrentColumnLayout(play_list_);
  const ColumnLayout songs_layout = CurrentColumnLayout(song_list_);
  dpi_ = dpi;
  status_.SetPanels(kStatusPanels, dpi_);
  if (icons_) ImageList_Destroy(icons_);
  icons_ = MakeKindIcons(dpi_);
  if (glyphs_) ImageList_Destroy(glyphs_);
  glyphs_ = MakeGlyphs(dpi_);
  UseBarGlyphs();
  SendMessageA(play_list_.Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(icons_));
  SendMessageA(song_list_.Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(icons_));
  ApplyFonts();
  ApplyColumnLayout(play_list_, playlist_layout, true);
  ApplyColumnLayout(song_list_, songs_layout, false);
  if (suggested) {
    SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FormResize();
  InvalidateRect(Handle(), nullptr, TRUE);
}

// ---- pages and status ------------------------------------------------------

ManagerPage MusicManager::CurrentPage() const { return static_cast<ManagerPage>(std::max(0, pages_.Current())); }

void MusicManager::ShowPage(ManagerPage page) {
  pages_.Select(static_cast<int>(page));
  PagesChange();
}

void MusicManager::PagesChange() {
  if (CurrentPage() == ManagerPage::kExplorer && !explorer_filled_) ReadMusicDirectory();
  LayoutEditorPage();
  RefreshStatus();
  // The keyboard follows the page: the focus never stays on a control it hid.
  const HWND focus = GetFocus();
  if (focus && IsChild(Handle(), focus) && !IsWindowVisible(focus)) {
    const HWND page = pages_.Page(pages_.Current());
    if (const HWND first = GetNextDlgTabItem(page, nullptr, FALSE)) SetFocus(first);
  }
}

void MusicManager::ShowPlaylistPage() {
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  ShowWindow(Handle(), SW_SHOW);
  ShowPage(ManagerPage::kPlaylist);
  SetForegroundWindow(Handle());
}

void MusicManager::ShowSongEditor() {
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  ShowWindow(Handle(), SW_SHOW);
  BCurrentSongClick();
  ShowPage(ManagerPage::kEditor);
  SetForegroundWindow(Handle());
}

void MusicManager::RefreshStatus() {
  if (!status_.Handle()) return;
  for (int panel = 0; panel < 3; ++panel) status_.SetText(panel, StatusText(panel), panel < 2);
}

std::string MusicManager::StatusText(int panel) const {
  switch (CurrentPage()) {
    case ManagerPage::kPlaylist:
      if (panel == 0) return PlaylistSongCountText(playlist_);
      if (panel == 2) return PlaylistTotalTimeText(playlist_);
      return playlist_notice_;
    case ManagerPage::kExplorer:
      if (panel == 0) return ExplorerSongCountText(songs_.Count());
      if (panel == 1) return status_reading_;
      return ExplorerFolderText(dir_music_, explorer_not_listed_);
    default:
      return panel == 2 ? lyric_notice_ : std::string();
  }
}

// ---- captions ----------------------------------------------------------------

std::string MusicManager::Caption(const std::string& name) const {
  const auto found = captions_.find(name);
  return found == captions_.end() ? std::string() : found->second;
}

std::string MusicManager::MenuCaption(const std::string& name) const { return Caption(name); }

HWND MusicManager::ControlHandle(const std::string& name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

bool MusicManager::SetControlCaption(const std::string& name, const std::string& caption) {
  // Kept either way: a control made later under this name takes it.
  const bool known = captions_.find(name) != captions_.end() || ControlHandle(name);
  captions_[name] = caption;
  if (!known) return false;
  const char* pages[] = {"PagePlaylist", "PageExplorer", "PageEditor"};
  for (int i = 0; i < 3; ++i) {
    if (name == pages[i]) pages_.SetCaption(i, caption);
  }
  for (const BarItem& item : kPlaylistBarItems) {
    if (name == item.name) {
      playlist_bar_.SetButtonText(item.id, caption);
      LayoutPlaylistPage();
    }
  }
  const size_t colon = name.find(':');
  if (colon != std::string::npos) {
    const int column = std::stoi(name.substr(colon + 1));
    (name.compare(0, colon, "PlayList") == 0 ? play_list_ : song_list_).SetColumnCaption(column, caption);
  } else if (HWND control = ControlHandle(name)) {
    SetWindowTextA(control, caption.c_str());
    if (CurrentPage() == ManagerPage::kEditor || name[0] == 'C') LayoutEditorPage();
  }
  return true;
}

// Alt and a letter: the tab or toolbar button whose caption marks that letter
// (the other controls' access keys are the dialog navigation's).
bool MusicManager::AccessKey(char key) {
  const CodePageLeadByteRule rule;
  const char* pages[] = {"PagePlaylist", "PageExplorer", "PageEditor"};
  for (int i = 0; i < 3; ++i) {
    if (!HasAccessKey(Caption(pages[i]), key, rule)) continue;
    ShowPage(static_cast<ManagerPage>(i));
    SetFocus(pages_.Handle());
    return true;
  }
  if (CurrentPage() != ManagerPage::kPlaylist) return false;
  for (const BarItem& item : kPlaylistBarItems) {
    if (!HasAccessKey(Caption(item.name), key, rule)) continue;
    FormCommand(item.id, BN_CLICKED, nullptr);
    return true;
  }
  return false;
}

void MusicManager::SetFormFontName(const std::string& font_name) {
  // The faces old dialogs were drawn in stand for "the system's dialog font",
  // which today is the message font.
  const bool classic = lstrcmpiA(font_name.c_str(), "MS Sans Serif") == 0 ||
                       lstrcmpiA(font_name.c_str(), "MS Shell Dlg") == 0 ||
                       lstrcmpiA(font_name.c_str(), "MS Shell Dlg 2") == 0;
  form_font_name_ = classic ? std::string() : font_name;
  ApplyFonts();
  FormResize();
}

// ---- messages ----------------------------------------------------------------

void MusicManager::FormDropFiles(HDROP drop) {
  playlist_.AddDroppedNames(forms::TakeDroppedNames(drop, kMaxDroppedName), false);
}

LRESULT MusicManager::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // Closing only hides it: it lives as long as the program.
      ShowWindow(Handle(), SW_HIDE);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize.x = kMinimumSize;
      info->ptMinTrackSize.y = kMinimumSize;
      return 0;
    }
    case WM_SIZE:
      FormResize();
      return 0;
    case WM_DROPFILES:
      FormDropFiles(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_NOTIFY:
      return FormNotify(reinterpret_cast<NMHDR*>(lparam));
    case WM_COMMAND:
      FormCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_CONTEXTMENU: {
      const auto from = reinterpret_cast<HWND>(wparam);
      if (from != play_list_.Handle() && from != song_list_.Handle()) break;
      POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (at.x == -1 && at.y == -1) {  // the menu key: at the focused row
        const forms::ReportList& list = from == play_list_.Handle() ? play_list_ : song_list_;
        RECT cell = list.CellRect(std::max(0, list.FocusedRow()), 0);
        at = {cell.left + Scale(8), cell.bottom};
        ClientToScreen(from, &at);
      }
      OpenItemMenu(at, false);
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const int id = static_cast<int>(item->CtlID);
      if (id < kIdBUp || id > kIdBPageDown) break;
      DrawArrowButton(*item, glyphs_, kGlyphUp + (id - kIdBUp));
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      // The read-only "File :" field is written in blue.
      if (reinterpret_cast<HWND>(lparam) == ControlHandle("EFile")) {
        const auto dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(0, 0, 255));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      if (reinterpret_cast<HWND>(lparam) == lyric_ro_) {
        const auto dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, lyric_font_color_);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lparam) == lyric_) {
        const auto dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, lyric_font_color_);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case kCheckPanelFocus: {
      const HWND focus = GetFocus();
      if (focus != ControlHandle("EVolume") && focus != ControlHandle("ESpeed")) HideVolumeSpeedPanel();
      return 0;
    }
    case forms::kNextPageMessage: {
      const int count = pages_.Count();
      ShowPage(static_cast<ManagerPage>((pages_.Current() + (wparam ? 1 : count - 1)) % count));
      return 0;
    }
    case WM_DPICHANGED:
      FormDpiChanged(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_SYSCOMMAND:
      // Alt and a letter no control took: the window has no menu bar to open.
      if ((wparam & 0xFFF0) == SC_KEYMENU && lparam > ' ' && AccessKey(static_cast<char>(lparam))) return 0;
      break;
    default:
      break;
  }
  return DefaultHandler(message, wparam, lparam);
}

void MusicManager::FormCommand(int id, int code, HWND) {
  if ((id == kIdEVolume || id == kIdESpeed) && code == EN_KILLFOCUS) {
    // Leaving the panel hides it; the focus may only be passing to its other field.
    PostMessageA(Handle(), kCheckPanelFocus, 0, 0);
    return;
  }
  if (code != BN_CLICKED && code != 0) return;
  switch (id) {
    case kIdBAdd: BAddClick(); return;
    case kIdBRemove: BRemoveClick(); return;
    case kIdBSave: BSaveClick(); return;
    case kIdBUp: case kIdBDown: case kIdBPageUp: case kIdBPageDown: BMoveClick(id); return;
    case kIdBToPlaylist: BToPlaylistClick(); return;
    case kIdBDelete: BDeleteClick(); return;
    case kIdBUpdate: BUpdateClick(); return;
    case kIdBFolder: BFolderClick(); return;
    case kIdBCurrentSong: BCurrentSongClick(); return;
    case kIdBChange: BChangeClick(); return;
    case kIdBFont: BFontClick(); return;
    case kIdCWordWrap: CWordWrapClick(); return;
    case kIdCEditMode: CEditModeClick(); return;
    case kIdBImportLrc: BImportLrcClick(); return;
    case kIdBExportLrc: BExportLrcClick(); return;
    default:
      if (id >= kIdWtc && id <= kIdNextWord) RunLyricCommand(id);
      return;
  }
}

LRESULT MusicManager::FormNotify(NMHDR* header) {
  const bool playlist = header->idFrom == kIdPlayList;
  const bool explorer = header->idFrom == kIdSongList;
  if (header->idFrom == kIdTabs && header->code == TCN_SELCHANGE) {
    ShowPage(static_cast<ManagerPage>(pages_.Current()));
    return 0;
  }
  if (header->code == TBN_DROPDOWN) {
    const int id = reinterpret_cast<NMTOOLBARA*>(header)->iItem;
    if (id == kIdBAdd) BAddClick();
    if (id == kIdBRemove) BRemoveClick();
    return TBDDRET_DEFAULT;
  }
  if (!playlist && !explorer) return 0;
  forms::ReportList& view = playlist ? play_list_ : song_list_;
  Playlist& model = playlist ? playlist_ : songs_;
  switch (header->code) {
    case LVN_GETDISPINFOA:
      FillCell(model, reinterpret_cast<NMLVDISPINFOA*>(header));
      return 0;
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) {
        NoteShownSelection(view, change->iItem, change->iItem, (change->uNewState & LVIS_SELECTED) != 0);
        ListSelectionChanged(view, model, change->iItem, change->iItem, change->iItem < 0);
      }
      return 0;
    }
    case LVN_ODSTATECHANGED: {
      const auto* change = reinterpret_cast<NMLVODSTATECHANGE*>(header);
      if ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) {
        NoteShownSelection(view, change->iFrom, change->iTo, (change->uNewState & LVIS_SELECTED) != 0);
      }
      ListSelectionChanged(view, model, change->iFrom, change->iTo, false);
      return 0;
    }
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
      if (playlist) PlayListColumnClick(column);
      else SongListColumnClick(column);
      return 0;
    }
    case NM_CLICK:
      if (playlist) {
        PlayListClick();
        PlayListMouseUp();
      } else {
        SongListClick();
      }
      return 0;
    case NM_RCLICK:
      if (playlist) PlayListMouseUp();
      return 0;
    case NM_DBLCLK:
      if (playlist) PlayListDblClick();
      else SongListDblClick();
      return 0;
    case LVN_KEYDOWN:
      ListKeyDown(explorer, reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey);
      return 0;
    default:
      return 0;
  }
}

// ---- the two lists -------------------------------------------------------------

void MusicManager::FillCell(const Playlist& model, NMLVDISPINFOA* info) const {
  LVITEMA& item = info->item;
  const PlaylistRow* row = model.RowAt(item.iItem);
  if (!row) return;
  if (item.mask & LVIF_TEXT) {
    const std::string& text = item.iSubItem == 0 ? row->Caption
                                                 : row->SubItems[static_cast<size_t>(item.iSubItem - 1) %
                                                                 row->SubItems.size()];
    lstrcpynA(item.pszText, text.c_str(), item.cchTextMax);
  }
  if (item.mask & LVIF_IMAGE) item.iImage = row->Icon >= 0 ? row->Icon : I_IMAGENONE;
}

void MusicManager::SyncListFromModel(forms::ReportList& view, const Playlist& model) {
  if (!view.Handle()) return;
  mirroring_ = true;
  const int count = model.Count();
  if (SendMessageA(view.Handle(), LVM_GETITEMCOUNT, 0, 0) != count) {
    view.SetRowCount(count);
    // A new row count starts from a known, empty selection; the model's goes back on below.
    view.SetSelected(-1, false);
    ShownSelection(view).assign(static_cast<size_t>(count), false);
  }
  mirroring_ = false;
  SyncSelection(view, model);
  InvalidateRect(view.Handle(), nullptr, FALSE);
}

void MusicManager::SyncSelection(forms::ReportList& view, const Playlist& model) {
  mirroring_ = true;
  std::vector<bool>& shown = ShownSelection(view);
  shown.resize(static_cast<size_t>(model.Count()), false);
  for (int row = 0; row < model.Count(); ++row) {
    const bool selected = model.IsSelected(row);
    if (shown[static_cast<size_t>(row)] != selected) {
      view.SetSelected(row, selected);
      shown[static_cast<size_t>(row)] = selected;
    }
  }
  mirroring_ = false;
}

std::vector<bool>& MusicManager::ShownSelection(const forms::ReportList& view) {
  return &view == &song_list_ ? song_list_shown_ : play_list_shown_;
}

void MusicManager::NoteShownSelection(const forms::ReportList& view, int first, int last, bool selected) {
  std::vector<bool>& shown = ShownSelection(view);
  if (first < 0) {
    std::fill(shown.begin(), shown.end(), selected);
    return;
  }
  for (int row = first; row <= last && row < static_cast<int>(shown.size()); ++row) {
    shown[static_cast<size_t>(row)] = selected;
  }
}

void MusicManager::ListSelectionChanged(forms::ReportList& view, Playlist& model, int first, int last, bool all) {
  if (mirroring_) return;
  if (all) {
    first = 0;
    last = model.Count() - 1;
  }
  const std::vector<bool>& shown = ShownSelection(view);
  // One change for the model's views, told once every row has its new state.
  Playlist::Batch batch(model);
  for (int row = std::max(first, 0); row <= last && row < model.Count(); ++row) {
    model.SetSelected(row, row < static_cast<int>(shown.size()) && shown[static_cast<size_t>(row)]);
  }
}

bool MusicManager::ListKeyDown(bool explorer, WORD key) {
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (control && key == 'A') {
    SelectAll(explorer);
    return true;
  }
  switch (key) {
    case VK_RETURN:
      if (explorer) SongListDblClick();
      else PlayListDblClick();
      return true;
    case VK_DELETE:
      if (explorer) BDeleteClick();
      else playlist_.RemoveSelected();
      return true;
    case VK_F5:
      if (explorer) ReadMusicDirectory();
      else SyncListFromModel(play_list_, playlist_);
      return true;
    default:
      return false;
  }
}

// ---- playlist listener ----------------------------------------------------------

void MusicManager::RefreshLyricViews() { host_->RefreshLyricViews(true); }

void MusicManager::ScrollIntoView(int row) { play_list_.EnsureVisible(row); }

void MusicManager::ScrollByPage(int direction) {
  RECT client;
  GetClientRect(play_list_.Handle(), &client);
  play_list_.ScrollBy(direction * (client.bottom - client.top - play_list_.RowHeight()));
}

void MusicManager::ConversionError(const std::string& text) { forms::ShowConversionError(Handle(), text); }

void MusicManager::PlaylistLinesSkipped(int count) {
  playlist_notice_ = PlaylistLinesSkippedText(count);
  RefreshStatus();
}

void MusicManager::PlaylistTooLarge(const std::string& path) {
  playlist_notice_ = PlaylistTooLargeText(path);
  RefreshStatus();
}

void MusicManager::RowsLeftOut(int count) {
  std::string text = "The playlist holds at most ";
  text += std::to_string(kMaxPlaylistRows);
  text += " songs. ";
  text += std::to_string(count);
  text += count == 1 ? " file was not added." : " files were not added.";
  forms::ShowMessage(Handle(), text, forms::kProductCaption, MB_OK | MB_ICONWARNING);
}

}  // namespace melodeck
