// What the playlist asks of Windows: the process's current folder, folder
// listing in FindFirstFileA order, the user's locale for sorting and numbers,
// and the tick count that seeds the shuffle order.
#pragma once

#include "library/playlist.h"

namespace melodeck {

class Win32PlaylistPlatform final : public PlaylistPlatform {
 public:
  // Reads the user's locale once. userDataDirectory: where HISTORY.PLA goes
  // when the program's folder cannot be written; empty for "%APPDATA%\Melodeck".
  explicit Win32PlaylistPlatform(std::string userDataDirectory = {});

  void ChangeCurrentDirectory(const std::string& directory) override;
  std::vector<DirectoryEntry> ListDirectory(const std::string& directory) override;
  bool IsDirectory(const std::string& path) override;
  uint32_t TickCount() override;
  std::optional<double> SortDateValue(const std::string& text) override;
  int CompareSortText(const std::string& a, const std::string& b) override;
  char DecimalSeparator() override { return decimal_separator_; }
  std::string UserDataDirectory() override;

  const SortDateRules& DateRules() const { return date_rules_; }

 private:
  SortDateRules date_rules_;
  char decimal_separator_ = '.';
  std::string user_data_directory_;
};

}  // namespace melodeck
