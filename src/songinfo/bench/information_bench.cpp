// Reads the information of 2,000 generated .MP3 and .SH files (tags, lyric
// blocks and trailers) with a warm cache and reports files per second and the
// bytes each read touches (files are unbuffered, so these are the bytes the
// system is asked for).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "songinfo/music_information.h"

namespace {

namespace fs = std::filesystem;
using melodeck::tagMusicInformation;

std::vector<std::string> MakeFiles() {
  fs::path dir = fs::path(MELODECK_TEST_TMP_DIR) / "songinfo_bench";
  fs::create_directories(dir);
  std::vector<std::string> paths;
  std::string music(64 * 1024, '\x55');
  for (int i = 0; i < 2000; ++i) {
    bool sh = i % 2 == 1;
    std::string path = (dir / ("song" + std::to_string(i) + (sh ? ".sh" : ".mp3"))).string();
    if (!fs::exists(path)) {
      std::ofstream(path, std::ios::binary) << music;
      tagMusicInformation info;
      melodeck::KindFromName(info, path);
      info.Title = "Song number " + std::to_string(i);
      info.Artist = "Artist";
      info.Album = "Album";
      info.Genre = "Genre";
      info.LyricText = "{00}first line of the lyric\r\n{V0}second line of the lyric\r\n";
      melodeck::WriteInformation(info);
    }
    paths.push_back(path);
  }
  return paths;
}

void BM_ReadInformation(benchmark::State& state) {
  static const std::vector<std::string> paths = MakeFiles();
  uint64_t bytes = 0, files = 0;
  tagMusicInformation info;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      melodeck::FileHandle file;
      file.Open(path, melodeck::FileHandle::kRead);
      melodeck::ReadInformationFrom(info, path, file.IsOpen() ? &file : nullptr);
      benchmark::DoNotOptimize(info.Title.data());
      bytes += file.BytesRead();
      ++files;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(files));
  state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
  state.counters["bytes_read_per_file"] = static_cast<double>(bytes) / static_cast<double>(files);
}
BENCHMARK(BM_ReadInformation)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
