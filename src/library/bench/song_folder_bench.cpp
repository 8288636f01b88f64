// The explorer's read of a music folder (list the songs, read each one's tag
// and lyric block, sort by title) over ten generated folders of 1,000 .MP3
// files each, warm, beside a floor loop that only lists each folder and reads
// every file's last 128 bytes. Reports milliseconds per folder for both and
// their ratio; the goal is under 25 ms a folder and within twice the floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/song_folder.h"
#include "songinfo/file_access.h"
#include "songinfo/music_information.h"
#include "songinfo/tests/tag_builder.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFolders = 10;
constexpr int kSongsPerFolder = 1000;

std::vector<std::string> MakeFolders() {
  std::vector<std::string> folders;
  fs::path root = fs::path(MELODECK_TEST_TMP_DIR) / "song_folder_bench";
  const std::string lyric = "{00}first line of the lyric\r\n{V0}second line of the lyric\r\n";
  for (int f = 0; f < kFolders; ++f) {
    fs::path dir = root / ("folder" + std::to_string(f));
    fs::create_directories(dir);
    for (int i = 0; i < kSongsPerFolder; ++i) {
      fs::path path = dir / ("song" + std::to_string((i * 7919) % kSongsPerFolder) + ".mp3");
      if (fs::exists(path)) continue;
      std::string title = "Title " + std::to_string((i * 104729) % 9973);
      std::ofstream(path, std::ios::binary)
          << melodeck::tagbuild::Audio(16 * 1024) << std::string(128, '\0') << lyric
          << melodeck::tagbuild::V1Tag(title, "Genre", static_cast<int>(lyric.size()));
    }
    folders.push_back(dir.string());
  }
  return folders;
}

// What any folder reader must do at least: list the folder, read each tag.
size_t FloorRead(const std::string& folder) {
  size_t tags = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    melodeck::FileHandle file;
    if (!file.Open(it->path().string(), melodeck::FileHandle::kRead)) continue;
    char tag[128];
    int64_t size = file.Size();
    if (size >= 128 && file.ReadAt(size - 128, tag, sizeof tag) && tag[0] == 'T') ++tags;
  }
  return tags;
}

void BM_ExplorerReadBesideFloor(benchmark::State& state) {
  static const std::vector<std::string> folders = MakeFolders();
  using Clock = std::chrono::steady_clock;
  melodeck::PortableSongFolderLister lister;
  melodeck::Playlist list;
  list.SetShowVolumeAndSpeed(false);
  double explorerSeconds = 0, floorSeconds = 0;
  int64_t folderReads = 0;
  for (auto _ : state) {
    double iterationSeconds = 0;
    for (const std::string& folder : folders) {
      auto start = Clock::now();
      melodeck::ReadSongFolder(list, folder, melodeck::kColumnTitle, lister);
      auto middle = Clock::now();
      benchmark::DoNotOptimize(FloorRead(folder));
      auto end = Clock::now();
      if (list.Count() != kSongsPerFolder) state.SkipWithError("a folder was not read whole");
      double seconds = std::chrono::duration<double>(middle - start).count();
      iterationSeconds += seconds;
      explorerSeconds += seconds;
      floorSeconds += std::chrono::duration<double>(end - middle).count();
      ++folderReads;
    }
    state.SetIterationTime(iterationSeconds);
  }
  double explorerMs = explorerSeconds * 1000 / static_cast<double>(folderReads);
  double floorMs = floorSeconds * 1000 / static_cast<double>(folderReads);
  state.counters["explorer_ms_per_folder"] = explorerMs;
  state.counters["floor_ms_per_folder"] = floorMs;
  state.counters["explorer_over_floor"] = floorMs > 0 ? explorerMs / floorMs : 0;
}
BENCHMARK(BM_ExplorerReadBesideFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
