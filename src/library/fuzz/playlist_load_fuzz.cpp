// Playlist loading over a small file system in memory: the input is split at
// NUL bytes into the files C:\Lists\a.m3u, b.pla, c.m3u and d.m3u, which may
// list each other, themselves, files that are missing, and songs. Each load
// reads a file at most once, keeps to 1024 rows and adds only safe paths.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "library/playlist.h"
#include "library/win_path.h"
#include "songinfo/text_util.h"

namespace {

constexpr std::array<const char*, 4> kNames = {"C:\\Lists\\a.m3u", "C:\\Lists\\b.pla", "C:\\Lists\\c.m3u",
                                               "C:\\Lists\\d.m3u"};

class MemoryFiles final : public melodeck::PlaylistPlatform {
 public:
  melodeck::WholeFileRead ReadPlaylistFile(const std::string& path, std::string* text) override {
    if (++reads_[melodeck::UpperCopy(path)] > 1) __builtin_trap();  // read twice in one load
    auto found = files_.find(melodeck::UpperCopy(path));
    if (found == files_.end()) return melodeck::WholeFileRead::kCannotRead;
    if (found->second.size() > melodeck::kMaxPlaylistFileBytes) return melodeck::WholeFileRead::kTooLarge;
    *text = found->second;
    return melodeck::WholeFileRead::kRead;
  }
  void Add(const std::string& path, std::string_view text) { files_[melodeck::UpperCopy(path)] = text; }
  void NewLoad() { reads_.clear(); }

 private:
  std::map<std::string, std::string> files_;
  std::map<std::string, int> reads_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  MemoryFiles files;
  for (const char* name : kNames) {
    size_t end = std::min(input.find('\0'), input.size());
    files.Add(name, input.substr(0, end));
    input.remove_prefix(std::min(end + 1, input.size()));
  }
  melodeck::Playlist list;
  list.SetAutoRead(false);
  list.SetPlatform(&files);
  for (const char* name : kNames) {
    files.NewLoad();
    list.LoadPlaylistFile(name);
    if (list.Count() > melodeck::kMaxPlaylistRows) __builtin_trap();
    for (int i = 0; i < list.Count(); ++i) {
      if (!melodeck::IsSafeSongPath(list.EntryAt(i)->FilePath)) __builtin_trap();
    }
  }
  files.NewLoad();
  list.AppendM3u(kNames[0]);  // appending to what the last load left
  if (list.Count() > melodeck::kMaxPlaylistRows) __builtin_trap();
  list.SetPlatform(nullptr);
  return 0;
}
