/*
 * Finds a page's controls by name, makes the keys of list columns and carries column layouts
 * between screens. CurrentColumnLayout takes the screen's scaling out of the widths and
 * ApplyColumnLayout puts it back, so the two must stay inverse.
 */
#include "library/win32/music_manager_page.h"

#include <algorithm>

namespace melodeck {

HWND MusicManagerPage::ControlHandle(const std::string& name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

// Built by appending, which also keeps the 32-bit compiler's overlap warning quiet.
std::string ColumnKey(const char* list, int column) {
  std::string key = list;
  key += ':';
  key += std::to_string(column);
  return key;
}

void ApplyColumnLayout(forms::ReportList& list, const ColumnLayout& layout, UINT dpi) {
  list.SetColumnOrder(layout.Order);
  for (size_t i = 0; i < layout.Widths.size(); ++i) {
    if (layout.Widths[i] > 0) list.SetColumnWidth(static_cast<int>(i), forms::ScaleForDpi(layout.Widths[i], dpi));
  }
}

ColumnLayout CurrentColumnLayout(const forms::ReportList& list, UINT dpi) {
  ColumnLayout layout;
  layout.Order = list.ColumnOrder();
  for (int i = 0; i < list.ColumnCount(); ++i) {
    // At least 1, because ApplyColumnLayout skips a width of 0 and would leave a closed column at
    // its old width.
    layout.Widths.push_back(std::max(1, forms::UnscaleForDpi(list.ColumnWidth(i), dpi)));
  }
  return layout;
}

std::string CurrentFolder() {
  char buffer[MAX_PATH] = {};
  const DWORD n = GetCurrentDirectoryA(sizeof(buffer), buffer);
  // A failed call gives 0 and a short buffer gives the size needed; both end as an empty string.
  return n > 0 && n < sizeof(buffer) ? std::string(buffer, n) : std::string();
}

}  // namespace melodeck
