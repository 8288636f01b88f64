/*
 * Answers the playlist's questions about folders, locale, time and user data with Windows calls.
 * The constructor reads the separators and the date order into members, and later date sorting
 * uses those stored rules. Text comparison asks Windows for the user's locale at each call
 * instead.
 */
#include "library/win32/playlist_platform.h"

#include <windows.h>
#include <shlobj.h>

#include <utility>

#include "library/win32/song_folder.h"
#include "library/win_path.h"
#include "settings/product_identity.h"

namespace melodeck {
namespace {

// The first character of a locale text; fallback when it is missing or not one byte.
char LocaleCharacter(LCTYPE type, char fallback) {
  char text[8] = {};
  // The returned length includes the terminating null, so 1 means an empty text and 0 a failure,
  // such as a text too long for the buffer.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text) < 2) return fallback;
  unsigned char c = static_cast<unsigned char>(text[0]);
  // Only the first byte is kept, so a date separator of ". " becomes '.'. Bytes from 0x80 up may
  // be half of a two-byte character and give the fallback.
  return c > 0 && c < 0x80 ? text[0] : fallback;
}

SortDateRules::DateOrder LocaleDateOrder() {
  switch (LocaleCharacter(LOCALE_IDATE, '1')) {
    case '0': return SortDateRules::kMonthDayYear;
    case '2': return SortDateRules::kYearMonthDay;
    default: return SortDateRules::kDayMonthYear;
  }
}

}  // namespace

Win32PlaylistPlatform::Win32PlaylistPlatform(std::string userDataDirectory)
    : user_data_directory_(std::move(userDataDirectory)) {
  date_rules_.DateSeparator = LocaleCharacter(LOCALE_SDATE, '/');
  date_rules_.TimeSeparator = LocaleCharacter(LOCALE_STIME, ':');
  date_rules_.Order = LocaleDateOrder();
  decimal_separator_ = LocaleCharacter(LOCALE_SDECIMAL, '.');
}

void Win32PlaylistPlatform::ChangeCurrentDirectory(const std::string& directory) {
  PlaylistPlatform::ChangeCurrentDirectory(directory);
  SetCurrentDirectoryA(directory.c_str());
}

std::vector<DirectoryEntry> Win32PlaylistPlatform::ListDirectory(const std::string& directory) {
  std::vector<DirectoryEntry> entries;
  // A folder that can't be listed yields an empty result, just like one without entries.
  for (FolderEntry& found : FindFolderEntries(IncludeTrailingBackslash(directory) + "*")) {
    DirectoryEntry entry{std::move(found.Name), found.IsDirectory};
    entry.IsLink = found.IsLink;
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool Win32PlaylistPlatform::IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
  // count as a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string Win32PlaylistPlatform::UserDataDirectory() {
  // A directory given to the constructor wins; an empty result means that Windows named no
  // application data folder.
  if (!user_data_directory_.empty()) return user_data_directory_;
  char appData[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)) || appData[0] == '\0') {
    return {};
  }
  return IncludeTrailingBackslash(appData) + identity::kUserDataFolder;
}

uint32_t Win32PlaylistPlatform::TickCount() { return GetTickCount(); }

std::optional<double> Win32PlaylistPlatform::SortDateValue(const std::string& text) {
  return SortDateValueWith(text, date_rules_);
}

int Win32PlaylistPlatform::CompareSortText(const std::string& a, const std::string& b) {
  int result = CompareStringA(LOCALE_USER_DEFAULT, 0, a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()));
  // CompareStringA answers 0 only on failure; comparing the bytes then still gives an order.
  if (result == 0) return a.compare(b);
  // Success gives 1, 2 or 3, and subtracting CSTR_EQUAL, which is 2, turns that into -1, 0 or 1.
  return result - CSTR_EQUAL;
}

}  // namespace melodeck
