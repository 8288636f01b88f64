// MELODECK.EXE with the real engine and the delivered skins, driven with real
// mouse input: what it plays is read back from the session's audio capture.
// The capture file starts afresh each time the engine opens the device, that
// is once per song, so a watcher polls it and cuts the songs apart where it
// shrinks; each song is a sine tone told by its frequency.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/decode/wav_writer.h"
#include "songinfo/tests/tag_builder.h"
#include "shell/tests/player_fixture.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRate = 44100;

struct Song {
  const char* file;
  double frequency;
};
constexpr Song kSongs[] = {{"a.wav", 440}, {"b.wav", 1000}, {"c.wav", 2000}};

void WriteSine(const std::string& path, double frequency, double seconds) {
  const uint32_t frames = static_cast<uint32_t>(kRate * seconds);
  std::vector<int16_t> samples(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265358979 * frequency * i / kRate));
    samples[2 * i] = samples[2 * i + 1] = v;
  }
  decode::WriteWavFile(path, kRate, 2, samples);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file names of a .PLA file's rows, in order.
std::vector<std::string> PlaylistNames(const std::string& path) {
  std::vector<std::string> names;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("ADD", 0) != 0) continue;
    size_t slash = line.find_last_of("\\/ ");
    names.push_back(line.substr(slash + 1));
  }
  return names;
}

// Follows the capture file and keeps one tone per device opening.
class CaptureWatch {
 public:
  CaptureWatch() { wintest::ClearCapture(); }

  void Poll() {
    std::vector<int16_t> samples = wintest::ReadCapturedSamples();
    const bool shrank = samples.size() < size_;
    size_ = samples.size();
    if (shrank) {
      // A new opening; what was read may be the old song cut short by the
      // truncation racing the read, so this read tells nothing.
      Close();
      return;
    }
    double f = e2e::ToneFrequency(samples, 0.6);  // each test song lasts 1 s
    if (f > 0) current_ = f;
  }
  // The songs heard so far, by the nearest test song; "?" for anything else.
  std::vector<std::string> Heard() const {
    std::vector<double> all = tones_;
    if (current_ > 0) all.push_back(current_);
    std::vector<std::string> names;
    for (double f : all) {
      std::string name = "?";
      for (const Song& s : kSongs)
        if (std::abs(f - s.frequency) < s.frequency * 0.05) name = s.file;
      names.push_back(name);
    }
    return names;
  }
  // Polls until `count` songs were heard and then `quiet` passed without a new one.
  std::vector<std::string> WaitFor(size_t count, std::chrono::milliseconds limit,
                                   std::chrono::milliseconds quiet = 0ms) {
    wintest::WaitUntil(
        [&] {
          Poll();
          return Heard().size() >= count;
        },
        limit);
    auto end = std::chrono::steady_clock::now() + quiet;
    while (std::chrono::steady_clock::now() < end) {
      Poll();
      wintest::PumpMessages(20ms);
    }
    return Heard();
  }
  // Forget what was heard; the song now being written counts as new.
  void Reset() {
    tones_.clear();
    current_ = 0;
    wintest::ClearCapture();
    size_ = 0;
  }

 private:
  void Close() {
    if (current_ > 0) tones_.push_back(current_);
    current_ = 0;
  }
  std::vector<double> tones_;
  double current_ = 0;

  size_t size_ = 0;
};

class PlaybackE2eTest : public e2e::PlayerFixture {
 protected:
  void SetUp() override {
    InstallToScratch(std::string("playback_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (const Song& s : kSongs) WriteSine(dir_ + "/" + s.file, s.frequency, 1.0);
  }
};

TEST_F(PlaybackE2eTest, PlayButtonPlaysTheListInOrderAndRepeatAndShuffleChangeWhatFollows) {
  WriteHistory({"a.wav", "b.wav", "c.wav"});
  wintest::RunningProgram player(Command());
  ASSERT_TRUE(player.Started());
  HWND main = WaitUntilStarted(player);
  ASSERT_NE(nullptr, main);
  // Row 0 of the history is loaded and shown, not played.
  EXPECT_TRUE(wintest::WaitUntil([&] { return wintest::WindowText(main) == "a.wav"; }, 5s))
      << wintest::WindowText(main);

  wintest::PumpMessages(500ms);
  std::string shot = wintest::ScratchDirectory("playback_artifacts") + "/default_skin.bmp";
  EXPECT_TRUE(wintest::SaveBitmap(wintest::CaptureScreen(main), shot)) << shot;

  CaptureWatch watch;
  Press("PLAYBUTTON");
  EXPECT_EQ((std::vector<std::string>{"a.wav", "b.wav", "c.wav"}), watch.WaitFor(3, 30s, 2500ms))
      << "repeat none: the list once, in order, then silence";
  EXPECT_EQ("c.wav", wintest::WindowText(main)) << "the last row stays current";

  // Repeat single: the current (last) row again and again.
  Press("REPEATBUTTON");
  watch.Reset();
  Press("PLAYBUTTON");
  EXPECT_EQ((std::vector<std::string>{"c.wav", "c.wav", "c.wav"}), watch.WaitFor(3, 30s));

  // Repeat all with shuffle: the song playing, then every row once in some
  // order, and on past the end of the list.
  // Stopped first, so no song ends (and moves on) while the buttons change.
  Press("STOPBUTTON");
  Press("REPEATBUTTON");
  Press("SHUFFLEBUTTON");
  watch.Reset();
  Press("PLAYBUTTON");
  std::vector<std::string> heard = watch.WaitFor(5, 40s);
  Press("STOPBUTTON");
  ASSERT_GE(heard.size(), 5u);
  std::vector<std::string> cycle(heard.begin() + 1, heard.begin() + 4);
  std::sort(cycle.begin(), cycle.end());
  EXPECT_EQ((std::vector<std::string>{"a.wav", "b.wav", "c.wav"}), cycle) << ::testing::PrintToString(heard);

  wintest::ProgramResult result = Close(player);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(0u, result.exit_code);
  EXPECT_EQ((std::vector<std::string>{"a.wav", "b.wav", "c.wav"}), PlaylistNames(dir_ + "/HISTORY.PLA"));
}

TEST_F(PlaybackE2eTest, SecondStartHandsASongOverAndTheHistoryKeepsIt) {
  WriteHistory({"a.wav", "c.wav"});
  wintest::RunningProgram player(Command());
  HWND main = WaitUntilStarted(player);
  ASSERT_NE(nullptr, main);

  CaptureWatch watch;
  wintest::ProgramResult second = wintest::RunProgram(Command(SongPath("b.wav")), 20s);
  EXPECT_TRUE(second.started);
  EXPECT_FALSE(second.timed_out);
  EXPECT_EQ(0u, second.exit_code);
  EXPECT_EQ((std::vector<std::string>{"b.wav"}), watch.WaitFor(1, 20s, 2500ms));
  EXPECT_EQ("b.wav", wintest::WindowText(main));
  EXPECT_EQ(0u, Close(player).exit_code);
  EXPECT_EQ((std::vector<std::string>{"b.wav"}), PlaylistNames(dir_ + "/HISTORY.PLA"));

  // The next start reads it back: b is the current song.
  wintest::RunningProgram again(Command());
  main = WaitUntilStarted(again);
  ASSERT_NE(nullptr, main);
  EXPECT_TRUE(wintest::WaitUntil([&] { return wintest::WindowText(main) == "b.wav"; }, 5s))
      << wintest::WindowText(main);
  EXPECT_EQ(0u, Close(again).exit_code);
  EXPECT_EQ((std::vector<std::string>{"b.wav"}), PlaylistNames(dir_ + "/HISTORY.PLA"));
}

TEST_F(PlaybackE2eTest, StartedWithAPlaylistItPlaysRowZeroAndLeavesTheHistoryUnread) {
  WriteHistory({"a.wav"});
  std::string list = dir_ + "/LIST.PLA";
  std::ofstream(list, std::ios::binary) << "VERSION 10\r\nADD " << SongPath("c.wav") << "\r\nADD "
                                        << SongPath("b.wav") << "\r\n";
  CaptureWatch watch;
  wintest::RunningProgram player(Command(fs::path(list).make_preferred().string()));
  HWND main = WaitUntilStarted(player);
  ASSERT_NE(nullptr, main);
  EXPECT_EQ((std::vector<std::string>{"c.wav", "b.wav"}), watch.WaitFor(2, 30s, 2500ms));
  EXPECT_EQ(0u, Close(player).exit_code);
  EXPECT_EQ((std::vector<std::string>{"c.wav", "b.wav"}), PlaylistNames(dir_ + "/HISTORY.PLA"));
}

TEST_F(PlaybackE2eTest, AnExtendedM3uWithLfLineEndsOpensAndPlaysItsFirstSong) {
  WriteHistory({"a.wav"});
  std::string list = dir_ + "/Other.m3u";
  std::ofstream(list, std::ios::binary) << "#EXTM3U\n#EXTINF:1,Tones - B\nb.wav\n#EXTINF:1,Tones - A\na.wav\n";
  CaptureWatch watch;
  wintest::RunningProgram player(Command(fs::path(list).make_preferred().string()));
  HWND main = WaitUntilStarted(player);
  ASSERT_NE(nullptr, main);
  EXPECT_EQ((std::vector<std::string>{"b.wav", "a.wav"}), watch.WaitFor(2, 30s, 1500ms));
  EXPECT_EQ(0u, Close(player).exit_code);
  EXPECT_EQ((std::vector<std::string>{"b.wav", "a.wav"}), PlaylistNames(dir_ + "/HISTORY.PLA"));
}

// Text beside the music made to cost time and memory delays nothing: a lyric
// file stamping one line 5,000 times, and a list naming itself 4,000 times.
TEST_F(PlaybackE2eTest, HostileLyricAndPlaylistFilesStartPlayingAsUsual) {
  WriteHistory({"a.wav"});
  std::string stampedOften;
  for (int i = 0; i < 5000; ++i) stampedOften += "[00:01.00]";
  stampedOften += std::string(200000, 'x') + "\r\n";
  std::ofstream(dir_ + "/b.lrc", std::ios::binary) << stampedOften;
  std::string selfListing = "b.wav\r\n";
  for (int i = 0; i < 4000; ++i) selfListing += i % 2 ? "self.m3u\r\n" : "SELF.M3U\r\n";
  std::ofstream(dir_ + "/self.m3u", std::ios::binary) << selfListing + "c.wav\r\n";

  for (const char* started : {"b.wav", "self.m3u"}) {
    SCOPED_TRACE(started);
    CaptureWatch watch;
    const auto launched = std::chrono::steady_clock::now();
    wintest::RunningProgram player(Command(SongPath(started)));
    HWND main = WaitUntilStarted(player);
    ASSERT_NE(nullptr, main);
    std::vector<std::string> heard = watch.WaitFor(1, 20s);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ("b.wav", heard.front());
    // The usual start takes a few seconds; these files once held it up for half a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - launched, 15s);
    EXPECT_EQ(0u, Close(player).exit_code);
  }
  EXPECT_EQ((std::vector<std::string>{"b.wav", "c.wav"}), PlaylistNames(dir_ + "/HISTORY.PLA"));
}

TEST_F(PlaybackE2eTest, ASongTaggedOnlyWithId3v2ShowsItsTitleAndArtistAsTheCaption) {
  // A demo song with its own tag taken off and an ID3v2 tag put in front.
  std::string song = ReadFile(MELODECK_PROGRAM_DIR "/DEMO/01-first-light.mp3");
  ASSERT_GT(song.size(), 256u);
  if (song.compare(song.size() - 128, 3, "TAG") == 0) {
    int lyric = static_cast<unsigned char>(song[song.size() - 4]) | (static_cast<unsigned char>(song[song.size() - 3]) << 8);
    bool hasLyric = song[song.size() - 7] == 0 && song[song.size() - 6] == 'L';
    song.resize(song.size() - 128 - (hasLyric ? static_cast<size_t>(lyric) + 128 : 0));
  }
  using namespace tagbuild;
  std::string tag = Tag(3, Frame(3, "TIT2", Text(1, Utf16(u"Morning Tune", false, true))) +
                               Frame(3, "TPE1", Text(0, "The Testers")) + std::string(512, '\0'));
  std::ofstream(dir_ + "/tagged.mp3", std::ios::binary) << tag << song;
  WriteHistory({"tagged.mp3"});

  wintest::RunningProgram player(Command());
  HWND main = WaitUntilStarted(player);
  ASSERT_NE(nullptr, main);
  EXPECT_TRUE(wintest::WaitUntil([&] { return wintest::WindowText(main) == "Morning Tune - The Testers"; }, 5s))
      << wintest::WindowText(main);
  wintest::PumpMessages(500ms);
  std::string shot = wintest::ScratchDirectory("playback_artifacts") + "/id3v2_song.bmp";
  EXPECT_TRUE(wintest::SaveBitmap(wintest::CaptureScreen(main), shot)) << shot;
  EXPECT_EQ(0u, Close(player).exit_code);
  std::string written = ReadFile(dir_ + "/tagged.mp3");
  EXPECT_EQ(written.substr(0, tag.size()), tag) << "the tag is never changed";
}

}  // namespace
}  // namespace melodeck
