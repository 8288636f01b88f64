// check-skins: names the mistakes of skin scripts, as the player would write
// them to SKINCHECK.TXT.
//   check-skins <folder>...
// A folder holding UI.TXT is one skin; any other folder is searched for skin
// folders one level down. Exit code 1 when a skin has a problem.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "skin/script_check.h"

namespace {

namespace fs = std::filesystem;
using melodeck::skin::CheckSkinScript;
using melodeck::skin::DiskSkinFiles;
using melodeck::skin::FormatSkinProblems;
using melodeck::skin::SkinContext;

// A folder that is itself a skin is returned alone, without looking into its subfolders. An empty
// result means that no skin was found.
std::vector<fs::path> SkinFolders(const fs::path& folder) {
  if (fs::exists(folder / "UI.TXT")) return {folder};
  std::vector<fs::path> skins;
  std::error_code error;
  // Passing the error code makes a missing or unreadable folder give an empty loop instead of an
  // exception, so main can report it as having no skin.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_directory() && fs::exists(entry.path() / "UI.TXT")) skins.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the report the same from run to run.
  std::sort(skins.begin(), skins.end());
  return skins;
}

// The flag tells a file that can't be opened from an empty one, since both return an empty string.
std::string ReadWhole(const fs::path& path, bool& read) {
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  read = file != nullptr;
  std::string bytes;
  if (!file) return bytes;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: check-skins <skin folder or folder of skins>...\n");
    return 2;
  }
  int skins = 0;
  int problems = 0;
  DiskSkinFiles files;
  for (int a = 1; a < argc; ++a) {
    const std::vector<fs::path> folders = SkinFolders(argv[a]);
    if (folders.empty()) {
      // A folder without skins ends the run at once with 2, before the summary and without
      // checking later arguments, so 1 is left to mean that problems were found.
      std::fprintf(stderr, "check-skins: no skin in %s\n", argv[a]);
      return 2;
    }
    for (const fs::path& folder : folders) {
      ++skins;
      SkinContext skin;
      skin.directory = folder.string() + "/";
      skin.name = folder.filename().string();
      bool read = false;
      const std::string script = ReadWhole(folder / "UI.TXT", read);
      melodeck::skin::SkinCheck check;
      if (read) {
        check = CheckSkinScript(script, skin, files);
      } else {
        check.problems.push_back({0, "UI.TXT cannot be read."});
      }
      if (script.size() >= melodeck::skin::kScriptBufferSize) {
        // Put first so that the reader sees it before the problems found in the script. An
        // unreadable file leaves the script empty and never gets here.
        check.problems.insert(check.problems.begin(),
                              {0, "UI.TXT is longer than 32767 bytes; the rest is not read."});
      }
      problems += static_cast<int>(check.problems.size());
      std::fputs(FormatSkinProblems((folder / "UI.TXT").string(), check.problems).c_str(), stdout);
    }
  }
  std::printf("check-skins: %d skin(s), %d problem(s)\n", skins, problems);
  return problems == 0 ? 0 : 1;
}
