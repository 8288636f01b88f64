/*
 * Copies the player's files into a target folder, registers them with Windows, and draws the
 * window that lets the user start this. InstallInto serves the silent and the windowed run alike:
 * the checks come first, then the copy, then the registry entry, and a failure in the last two
 * takes back a new folder where no older entry is involved. The window holds the target folder and
 * a tracker of the zone under the pointer. Mouse moves feed the tracker and repaint the band when
 * the zone changes, and a click acts on the zone the tracker then names.
 */
#include "setup/setup_window.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <windowsx.h>

#include <vector>

#include "setup/installation.h"
#include "setup/installer_win.h"

namespace melodeck::setup {

namespace {

// A picture file of exactly the window's size, or nothing.
HBITMAP LoadPicture(const std::string& path) {
  // The two zeros, without LR_DEFAULTSIZE, load the picture in its own size, so the check below
  // sees the file's real measures.
  auto picture = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!picture) return nullptr;
  BITMAP info{};
  GetObject(picture, sizeof(info), &info);
  // CopyPart does not scale, so a picture of another size would be cut off or leave gaps. Null
  // leads HasPictures to choose the plain face instead.
  if (info.bmWidth != kWindowWidth || info.bmHeight != kWindowHeight) {
    DeleteObject(picture);
    return nullptr;
  }
  return picture;
}

RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Source and destination share the same coordinates, because the pictures match the window pixel
// for pixel.
void CopyPart(HDC dc, HDC picture_dc, const Rect& part) {
  BitBlt(dc, part.left, part.top, part.Width(), part.Height(), picture_dc, part.left, part.top, SRCCOPY);
}

std::string WithoutTrailingBackslash(std::string folder) {
  // "C:\Melodeck\" loses its backslash, but the three characters of "C:\" stay: "C:" alone would
  // mean the current folder of that drive.
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Subfolders count as much as files. The entries "." and ".." are listed even in an empty folder
// and so must be passed over.
bool HoldsAnyFile(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  forms::UniqueFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!search) return false;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") return true;
  } while (FindNextFileA(search.Get(), &found));
  return false;
}

// Ties the message to the exit code, so that a silent run returns the same code for a failure as
// one with the window, without the box.
class Reporter {
 public:
  Reporter(HWND owner, bool silent) : owner_(owner), silent_(silent) {}
  // Tells, and returns the failure's exit code.
  int Fail(int code, const std::string& text) const {
    if (!silent_) installation::ShowBox(owner_, text, MB_OK | MB_ICONERROR);
    return code;
  }
  bool Silent() const { return silent_; }
  HWND Owner() const { return owner_; }

 private:
  HWND owner_;
  bool silent_;
};

// The entry's values; the key's number of values before, so a failure can tell
// a fresh entry (removed again) from an existing one (left as it was).
LONG WriteEntry(const std::string& key_name, const std::string& target, uint64_t bytes) {
  forms::UniqueRegistryKey entry;
  const std::string path = std::string(installation::kUninstallKeyPath) + "\\" + key_name;
  // Opens the key if it exists and creates it otherwise. The value returned at the end is the
  // Windows error code of the first call that failed, or ERROR_SUCCESS.
  LONG written = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, const_cast<char*>(installation::kKeyClass),
                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, entry.Receive(), nullptr);
  // Rounds up to whole kilobytes: 1024 bytes give 1, 1025 give 2.
  uint64_t kilobytes = (bytes + 1023) / 1024;
  for (const EntryValue& value :
       UninstallEntryValues(target, static_cast<uint32_t>(kilobytes), EntryDisplayName(key_name, target))) {
    // Stops at the first failure, so that a later success cannot overwrite its code.
    if (written != ERROR_SUCCESS) break;
    std::string stored = value.Bytes();
    // The size of a REG_SZ value includes the terminating zero, which Bytes() has already added.
    written = RegSetValueExA(entry.Get(), value.name.c_str(), 0, value.is_number ? REG_DWORD : REG_SZ,
                             reinterpret_cast<const BYTE*>(stored.data()), static_cast<DWORD>(stored.size()));
  }
  return written;
}

}  // namespace

int InstallInto(const std::string& setup_folder, const std::string& target, HWND owner, bool silent) {
  const Reporter report(owner, silent);
  // A silent run has nobody to ask, so it ends at once while the player runs. Windows does not let
  // the file of a running program be overwritten.
  if (silent ? installation::PlayerIsRunning() : !installation::WaitForPlayerToClose(owner))
    return kExitPlayerRunning;
  const std::string data = setup_folder + kDataFolder;
  // The player's file stands for the whole Data folder here, so a missing or empty one is noticed
  // before the target is touched.
  if (!installation::FileExists(data + "\\" + installation::kPlayerFile))
    return report.Fail(kExitMissingData, "The folder \"" + data + "\" with the files to install is missing or incomplete.");
  // Measured once for two uses: the longest path decides whether the target is short enough, the
  // bytes become the size in the registry entry.
  installation::FolderSize size = installation::MeasureFolder(data);
  if (!TargetFitsFiles(target, size.longest_relative_path))
    return report.Fail(kExitBadTarget, "The folder \"" + target +
                                           "\" is too long for the files Melodeck installs. "
                                           "Please choose a folder with a shorter name.");
  // File checks and shell calls take the folder without its closing backslash; the registry entry
  // gets the target as it was passed in.
  const std::string target_folder = WithoutTrailingBackslash(target);
  if (installation::FileExists(target_folder))
    return report.Fail(kExitBadTarget, "\"" + target_folder +
                                           "\" is a file, so Melodeck cannot be installed there. "
                                           "Please choose another folder.");
  // Must be read before the copy, which creates the folder. It later decides whether a failed
  // installation may delete the folder or has to leave it with what it held.
  const bool target_existed = installation::FolderExists(target_folder);
  // A folder of the user's own is never filled without a word.
  if (target_existed && HoldsAnyFile(target_folder) &&
      !installation::FileExists(target_folder + "\\" + installation::kPlayerFile)) {
    // A folder that already holds the player is upgraded without this question. A silent run takes
    // the answer as no, and the box has No as its default button.
    if (silent || installation::ShowBox(owner, OtherFilesQuestion(target),
                                        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
      return kExitTargetHoldsOtherFiles;
  }

  // SHFileOperationA reads both names as lists closed by an extra zero. The structure keeps bare
  // pointers, so the two strings must live until the call returns.
  std::string from = ShellFileList({CopySource(setup_folder)});
  std::string to = ShellFileList({target_folder});
  SHFILEOPSTRUCTA copy{};
  copy.hwnd = owner;
  copy.wFunc = FO_COPY;
  copy.pFrom = from.c_str();
  copy.pTo = to.c_str();
  // The flags keep the shell from opening dialogs that nobody would answer, and let it overwrite
  // older files unasked. With the window they stay 0, and the shell shows its progress and its own
  // questions.
  if (silent) copy.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
  int copied = SHFileOperationA(&copy);
  // The shell may skip a file it cannot read and still report success.
  if (copied != 0 || copy.fAnyOperationsAborted || !installation::HoldsCopiesOf(target_folder, data)) {
    // An installation that was there keeps its entry; a folder the copy made goes.
    if (!target_existed && installation::FolderExists(target_folder)) installation::ShellDelete(owner, target_folder);
    // The user has just stopped the copy in the shell's dialog, so no further box tells about it.
    if (copied == ERROR_CANCELLED || copy.fAnyOperationsAborted) return kExitCopyFailed;
    return report.Fail(kExitCopyFailed, "Melodeck could not be copied to \"" + target + "\".");
  }

  const std::vector<RegisteredInstallation> registered = installation::RegisteredInstallations();
  // Reinstalling into a registered folder reuses its entry; another folder gets a free name, such
  // as "Melodeck-3" when "Melodeck" and "Melodeck-2" are taken.
  const std::string entry_name = EntryForTarget(registered, target);
  bool entry_existed = false;
  for (const RegisteredInstallation& entry : registered) entry_existed = entry_existed || entry.key_name == entry_name;
  LONG written = WriteEntry(entry_name, target, size.bytes);
  if (written != ERROR_SUCCESS) {
    // A fresh entry may be half written, so the key goes as a whole, and with it a folder the copy
    // made. If the entry was there before, both the entry and the copied files stay, because the
    // entry may already point at them.
    if (!entry_existed) {
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(installation::kUninstallKeyPath) + "\\" + entry_name).c_str());
      if (!target_existed && installation::FolderExists(target_folder)) installation::ShellDelete(owner, target_folder);
    }
    return report.Fail(kExitNotRegistered, "Melodeck could not be registered with Windows (error " +
                                               std::to_string(written) + "), so it was not installed.");
  }

  // The installation is complete by now, so a failed start brings a notice and the result is still
  // kExitDone.
  if (!silent && !installation::StartAsDesktopUser(PlayerPath(target), "/c", target_folder)) {
    installation::ShowBox(owner,
                          "Melodeck is installed in \"" + target +
                              "\". Setup could not start it as you, so it did not start it with administrator "
                              "rights either: start it from the folder or a shortcut.",
                          MB_OK | MB_ICONINFORMATION);
  }
  return kExitDone;
}

SetupWindow::SetupWindow(std::string setup_folder) : setup_folder_(std::move(setup_folder)) {
  // An installed Melodeck is upgraded in place unless another folder is chosen.
  target_ = ProposedTarget(installation::RegisteredInstallations(), DefaultTarget(installation::ShellFolder(CSIDL_PROGRAM_FILES)));
}

// Its handlers must still see the window's last messages.
SetupWindow::~SetupWindow() { Destroy(); }

bool SetupWindow::Create() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (!forms::RegisterWindowClass(kWindowClass, CS_HREDRAW | CS_VREDRAW, LoadIconA(instance, MAKEINTRESOURCEA(1)),
                                  GetSysColorBrush(COLOR_WINDOW)))
    return false;
  // Centres the window on the primary screen, which is the one these two metrics measure.
  int left = (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2;
  int top = (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2;
  if (!Window::Create(kWindowClass, kWindowClass, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, left, top,
                      kWindowWidth, kWindowHeight))
    return false;

  // A picture that is missing or has the wrong size leaves its handle empty. Create still
  // succeeds, and the plain face is drawn.
  normal_.Reset(LoadPicture(setup_folder_ + kNormalPicture));
  lit_.Reset(LoadPicture(setup_folder_ + kLitPicture));
  LOGFONTA font{};
  font.lfHeight = kFontHeight;
  font_.Reset(CreateFontIndirectA(&font));
  // Shown after pictures and font are loaded, so the first paint, which UpdateWindow forces at
  // once, already finds them.
  ShowWindow(Handle(), SW_SHOWNORMAL);
  UpdateWindow(Handle());
  return true;
}

LRESULT SetupWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_MOUSEMOVE: OnMouseMove(lparam); return 0;
    case WM_LBUTTONDOWN: OnLeftButtonDown(lparam); return 0;
    case WM_KEYDOWN: OnKeyDown(wparam); return 0;
    // Escape, the exit zone and a finished installation end here by way of Destroy, and the posted
    // message lets WinMain's loop finish.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefaultHandler(message, wparam, lparam);
  }
}

void SetupWindow::OnPaint() {
  forms::PaintDc dc(Handle());
  Paint(dc.Get(), Repaint::kFull);
}

void SetupWindow::OnMouseMove(LPARAM lparam) {
  // Moves inside the same zone normally stop here, which spares a repaint, and its flicker, for
  // each pixel the pointer travels.
  if (!hover_.MoveTo(static_cast<uint16_t>(LOWORD(lparam)), static_cast<uint16_t>(HIWORD(lparam)))) return;
  forms::WindowDc dc(Handle());
  Paint(dc.Get(), Repaint::kBand);
}

void SetupWindow::OnLeftButtonDown(LPARAM lparam) {
  // The point of the click, not the zone hovered last: after the folder
  // browser closes, no move has told us where the pointer is.
  OnMouseMove(lparam);
  switch (hover_.Hovered()) {
    case Zone::kChooseFolder: ChooseFolder(); break;
    case Zone::kInstall: Install(); break;
    case Zone::kExit: Destroy(); break;
    case Zone::kNone: break;
  }
}

void SetupWindow::OnKeyDown(WPARAM key) {
  if (key == VK_ESCAPE) Destroy();
}

// The face goes first because it covers the area the target text is written on. Painted() then
// tells the tracker that the screen shows the current zone; without it MoveTo would ask for a
// repaint on each move.
void SetupWindow::Paint(HDC dc, Repaint mode) {
  if (HasPictures()) {
    PaintPictures(dc, mode);
  } else {
    PaintPlainFace(dc, mode);
  }
  PaintTarget(dc);
  hover_.Painted();
}

void SetupWindow::PaintPictures(HDC dc, Repaint mode) {
  forms::UniqueMemoryDc picture_dc(CreateCompatibleDC(dc));
  {
    forms::SelectedObject selected(picture_dc.Get(), normal_.Get());
    // Even a band repaint starts from the normal picture, which unlights the zone just left; the
    // lit cell, if there is one, is then laid over it.
    CopyPart(dc, picture_dc.Get(),
             mode == Repaint::kFull ? Rect{0, 0, kWindowWidth, kWindowHeight} : HoverBand(kWindowWidth, kWindowHeight));
  }
  if (hover_.Hovered() != Zone::kNone) {
    forms::SelectedObject selected(picture_dc.Get(), lit_.Get());
    CopyPart(dc, picture_dc.Get(), ZoneCell(hover_.Hovered(), kWindowWidth, kWindowHeight));
  }
}

// Without its pictures setup still shows what each zone does, in system colours.
void SetupWindow::PaintPlainFace(HDC dc, Repaint mode) {
  forms::SelectedObject font(dc, font_.Get());
  SetBkMode(dc, TRANSPARENT);
  // A band repaint skips this part: title, label and field are still there from the last full one.
  if (mode == Repaint::kFull) {
    RECT all{0, 0, kWindowWidth, kWindowHeight};
    FillRect(dc, &all, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT title{0, 40, kWindowWidth, 80};
    DrawTextA(dc, "Melodeck Setup", -1, &title, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    RECT label{kTargetTextRect.left, kTargetTextRect.top - 18, kTargetTextRect.right, kTargetTextRect.top - 2};
    DrawTextA(dc, "Install to:", -1, &label, DT_LEFT | DT_SINGLELINE | DT_BOTTOM);
    RECT field = ToRect(kTargetTextRect);
    // Widens the field by 4 pixels at the sides and 2 above and below, to keep its edge clear of
    // the text.
    InflateRect(&field, 4, 2);
    FillRect(dc, &field, GetSysColorBrush(COLOR_WINDOW));
    DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT);
  }
  // The three cells are drawn in both modes, so the one just left loses its highlight without
  // anyone having to remember which it was.
  for (Zone zone : {Zone::kChooseFolder, Zone::kInstall, Zone::kExit}) {
    RECT cell = ToRect(ZoneCell(zone, kWindowWidth, kWindowHeight));
    bool lit = zone == hover_.Hovered();
    FillRect(dc, &cell, GetSysColorBrush(lit ? COLOR_HIGHLIGHT : COLOR_3DFACE));
    DrawEdge(dc, &cell, lit ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    SetTextColor(dc, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    DrawTextA(dc, ZoneName(zone), -1, &cell, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
}

void SetupWindow::PaintTarget(HDC dc) {
  forms::SelectedObject font(dc, font_.Get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  // Measures with the font selected in dc, so that selection has to come before TargetLines. The
  // length is passed along because a string_view need not end with a zero.
  auto width_of = [dc](std::string_view text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  std::vector<std::string> lines = TargetLines(target_, kTargetTextRect.Width(), width_of);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  int line_height = metrics.tmHeight;
  // Centres the block of lines vertically: in a field 40 pixels high, two lines of 14 start 6
  // below its top.
  int top = kTargetTextRect.top + (kTargetTextRect.Height() - line_height * static_cast<int>(lines.size())) / 2;
  RECT clip = ToRect(kTargetTextRect);
  for (const std::string& line : lines) {
    ExtTextOutA(dc, kTargetTextRect.left, top, ETO_CLIPPED, &clip, line.c_str(), static_cast<UINT>(line.size()),
                nullptr);
    top += line_height;
  }
}

void SetupWindow::ChooseFolder() {
  char display_name[MAX_PATH] = {};
  BROWSEINFOA browse{};
  browse.hwndOwner = Handle();
  browse.pszDisplayName = display_name;
  browse.lpszTitle = "Choose the folder to install Melodeck in. Setup makes a folder named Melodeck inside it.";
  // Lets the user confirm file system folders only, since other shell items have no path to
  // install into.
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&browse);
  // Null when the user cancels; the target then stays as it was.
  if (!item) return;
  char path[MAX_PATH] = {};
  bool has_path = SHGetPathFromIDListA(item, path);
  // The item list belongs to the caller and is freed here, ahead of the return for a missing path.
  CoTaskMemFree(item);
  if (!has_path) return;
  std::optional<std::string> target = TargetForChosenFolder(path);
  if (!target) return;
  target_ = *target;
  forms::WindowDc dc(Handle());
  // Has to be a full repaint: PaintTarget writes on a transparent background, so the face must
  // first wipe out the old folder's text.
  Paint(dc.Get(), Repaint::kFull);
}

void SetupWindow::Install() {
  int result = InstallInto(setup_folder_, target_, Handle(), false);
  // Closed only once installed; otherwise the user may choose again.
  if (result == kExitDone) Destroy();
}

}  // namespace melodeck::setup
