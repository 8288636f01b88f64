/*
 * Copies the names out of a drop handle, asking for each length first, and then frees the handle.
 */
#include "forms/dropped_files.h"

namespace melodeck::forms {

std::vector<std::string> TakeDroppedNames(HDROP drop, size_t max_length) {
  std::vector<std::string> names;
  if (!drop) return names;
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileA(drop, i, nullptr, 0);
    if (length == 0 || length > max_length) continue;
    // The queried length leaves out the terminating null, hence the extra byte, which resize cuts
    // off again.
    std::string name(length + 1, '\0');
    name.resize(DragQueryFileA(drop, i, name.data(), length + 1));
    names.push_back(std::move(name));
  }
  DragFinish(drop);
  return names;
}

}  // namespace melodeck::forms
