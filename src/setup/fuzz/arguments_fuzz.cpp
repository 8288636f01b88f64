// setup.exe's command line and the target text laid out on its picture: any
// bytes give a clear answer, a folder is acted on only with /S, and the
// target takes at most two lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "setup/setup_logic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace melodeck::setup;
  const std::string line(reinterpret_cast<const char*>(data), size);
  const SetupArguments read = ReadSetupArguments(line);
  if (read.folder) {
    if ((read.valid && !read.silent) || read.folder->empty()) abort();
    if (read.folder->find('"') != std::string::npos) abort();
    const std::optional<std::string> target = TargetForChosenFolder(*read.folder);
    if (!target || !target->ends_with("\\Melodeck\\")) abort();
  }

  // The same bytes as a target, measured one unit per character, in a width
  // taken from the first byte.
  const int max_width = size > 0 ? data[0] % 64 : 0;
  const auto width_of = [](std::string_view text) { return static_cast<int>(text.size()); };
  const std::vector<std::string> lines = TargetLines(line, max_width, width_of);
  if (lines.empty() || lines.size() > 2) abort();
  return 0;
}
