// Reads the information of 2,000 generated .MP3 and .SH files (tags, lyric
// blocks and trailers), and of a folder of 10,000 .MP3 files tagged only with
// ID3v2 (text frames, a 200 KiB picture, padding), and of 1,000 FLAC files
// (a 200 KiB picture block before the comments), with a warm cache, and
// reports files per second and the bytes each read touches (files are
// unbuffered, so these are the bytes the system is asked for).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "songinfo/music_information.h"
#include "songinfo/tests/tag_builder.h"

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

// Reads every file's information once, as the explorer does, and reports the
// files read per second and the bytes read per file. `check` sees each record.
template <typename Check>
void ReadEveryFile(benchmark::State& state, const std::vector<std::string>& paths, Check check) {
  uint64_t bytes = 0, files = 0;
  tagMusicInformation info;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      melodeck::FileHandle file;
      file.Open(path, melodeck::FileHandle::kRead);
      melodeck::ReadInformationFrom(info, path, file.IsOpen() ? &file : nullptr);
      check(info);
      bytes += file.BytesRead();
      ++files;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(files));
  state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsRate);
  state.counters["bytes_read_per_file"] = static_cast<double>(bytes) / static_cast<double>(files);
}

void BM_ReadInformation(benchmark::State& state) {
  static const std::vector<std::string> paths = MakeFiles();
  ReadEveryFile(state, paths, [](const tagMusicInformation& info) { benchmark::DoNotOptimize(info.Title.data()); });
}
BENCHMARK(BM_ReadInformation)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picture lies in a hole of the file: it takes no disk space, and it is
// never read.
std::vector<std::string> MakeId3v2Folder() {
  using namespace melodeck::tagbuild;
  fs::path dir = fs::path(MELODECK_TEST_TMP_DIR) / "songinfo_bench_id3v2";
  fs::create_directories(dir);
  constexpr uint32_t kPicture = 200 * 1024;
  std::vector<std::string> paths;
  for (int i = 0; i < 10000; ++i) {
    std::string path = (dir / ("track" + std::to_string(i) + ".mp3")).string();
    paths.push_back(path);
    if (fs::exists(path)) continue;
    std::string frames = Frame(3, "TIT2", Text(1, Utf16(u"Track number " + std::u16string(1, u'0' + i % 10), false, true))) +
                         Frame(3, "TPE1", Text(0, "Artist of the album")) + Frame(3, "TALB", Text(0, "The album")) +
                         Frame(3, "TCON", Text(0, "(17)")) + Frame(3, "TRCK", Text(0, std::to_string(i % 12 + 1)));
    std::string pictureHeader = std::string("APIC") + Be32(kPicture) + std::string(2, '\0');
    std::string after = Frame(3, "TYER", Text(0, "2024")) + std::string(2048, '\0');
    uint32_t bodySize = static_cast<uint32_t>(frames.size() + pictureHeader.size() + kPicture + after.size());
    std::string head = Header(3, 0, bodySize) + frames + pictureHeader;
    std::string audio = "\xFF\xFB\x90\x00" + std::string(4096, '\x55');
    {
      std::ofstream out(path, std::ios::binary);
      out << head;
    }
    fs::resize_file(path, head.size() + kPicture);
    std::ofstream(path, std::ios::binary | std::ios::app) << after << audio;
  }
  return paths;
}

void BM_ReadId3v2Folder(benchmark::State& state) {
  static const std::vector<std::string> paths = MakeId3v2Folder();
  bool all_tagged = true;
  ReadEveryFile(state, paths, [&](const tagMusicInformation& info) {
    all_tagged = all_tagged && info.Artist == "Artist of the album";
  });
  if (!all_tagged) state.SkipWithError("a file lost its ID3v2 information");
}
BENCHMARK(BM_ReadId3v2Folder)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string Le32(uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// A metadata block header: last-block flag, type, 24-bit length.
std::string FlacBlockHeader(bool last, int type, uint32_t length) {
  return {static_cast<char>((last ? 0x80 : 0) | type), static_cast<char>(length >> 16),
          static_cast<char>(length >> 8), static_cast<char>(length)};
}

// STREAMINFO of a 3-minute 44.1 kHz 16-bit stereo song.
std::string FlacStreamInfo() {
  const uint64_t rate = 44100, channels = 2, bits = 16, samples = 180 * rate;
  std::string block = {0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0};  // block sizes 4096, frame sizes unknown
  const uint64_t packed = rate << 44 | (channels - 1) << 41 | (bits - 1) << 36 | samples;
  for (int shift = 56; shift >= 0; shift -= 8) block += static_cast<char>(packed >> shift);
  return block + std::string(16, '\0');  // no MD5
}

std::vector<std::string> MakeFlacFolder() {
  fs::path dir = fs::path(MELODECK_TEST_TMP_DIR) / "songinfo_bench_flac";
  fs::create_directories(dir);
  constexpr uint32_t kPicture = 200 * 1024;
  std::vector<std::string> paths;
  for (int i = 0; i < 1000; ++i) {
    std::string path = (dir / ("track" + std::to_string(i) + ".flac")).string();
    paths.push_back(path);
    if (fs::exists(path)) continue;
    std::string comments = Le32(9) + "reference";
    const std::string fields[] = {"TITLE=Track number " + std::to_string(i), "ARTIST=Artist of the album",
                                  "ALBUM=The album", "GENRE=Rock", "TRACKNUMBER=" + std::to_string(i % 12 + 1)};
    comments += Le32(static_cast<uint32_t>(std::size(fields)));
    for (const std::string& field : fields) comments += Le32(static_cast<uint32_t>(field.size())) + field;
    std::string head = "fLaC" + FlacBlockHeader(false, 0, 34) + FlacStreamInfo() + FlacBlockHeader(false, 6, kPicture);
    std::string after = FlacBlockHeader(false, 4, static_cast<uint32_t>(comments.size())) + comments +
                        FlacBlockHeader(true, 1, 4096) + std::string(4096, '\0');
    std::string audio = "\xFF\xF8" + std::string(8192, '\x55');
    {
      std::ofstream out(path, std::ios::binary);
      out << head;
    }
    fs::resize_file(path, head.size() + kPicture);
    std::ofstream(path, std::ios::binary | std::ios::app) << after << audio;
  }
  return paths;
}

void BM_ReadFlacFolder(benchmark::State& state) {
  static const std::vector<std::string> paths = MakeFlacFolder();
  bool all_read = true;
  ReadEveryFile(state, paths, [&](const tagMusicInformation& info) {
    all_read = all_read && info.Artist == "Artist of the album" && info.Genre == "Rock";
  });
  if (!all_read) state.SkipWithError("a file lost its comments");
}
BENCHMARK(BM_ReadFlacFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
