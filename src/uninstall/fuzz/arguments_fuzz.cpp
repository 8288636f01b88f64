// The command-line reader: any bytes give one of the three passes, and a
// folder it accepts for removal is a full path without wildcards or walks;
// the same bytes read as a marker never name an empty folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "uninstall/uninstall_logic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace melodeck::uninstall;
  std::string line(reinterpret_cast<const char*>(data), size);
  Arguments read = ReadArguments(ArgumentsOf(line));
  if (read.pass != Pass::kRemove && !read.folder.empty()) abort();
  std::string folder = RemovableFolder(read.folder);
  if (!folder.empty()) {
    if (folder.find_first_of("*?") != std::string::npos) abort();
    if (folder.find("\\..\\") != std::string::npos || folder.ends_with("\\..")) abort();
    if (folder.size() <= 3) abort();
    if (RemovableFolder(folder) != folder) abort();
    // The first pass's marker names exactly the folder it was written for
    // (a real one: Windows allows no control characters in names).
    const bool has_control = std::any_of(folder.begin(), folder.end(), [](char c) { return c > 0 && c < ' '; });
    if (!has_control && !MarkerNamesFolder(MarkerText(folder), folder)) abort();
  }
  // No marker, whatever it holds, names the empty folder.
  if (MarkerNamesFolder(line, "")) abort();
  return 0;
}
