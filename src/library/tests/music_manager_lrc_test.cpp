// The editor's "Import LRC…" and "Export LRC…" in the real window, from the
// point where their file dialogs have given a name.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "forms/program_files.h"
#include "library/win32/music_manager.h"
#include "songinfo/code_page.h"
#include "songinfo/song_lyric.h"
#include "songinfo/time_code.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

using namespace std::chrono_literals;

// Binary mode keeps CR LF pairs as they are, which the byte-for-byte comparisons below depend on.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Answers the next "Melodeck" message box with button and keeps its text.
class MessageBoxAnswerer {
 public:
  explicit MessageBoxAnswerer(int button = IDOK) {
    worker_ = std::thread([this, button] {
      // Looks up to 400 times, 20 ms apart, so a box that never comes ends the thread after about
      // eight seconds.
      for (int i = 0; i < 400 && !stop_; ++i) {
        if (HWND box = FindWindowA("#32770", "Melodeck")) {
          char text[1024] = {};
          // 0xFFFF is the control id a message box gives its text.
          GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
          // Kept before the button is posted: the post lets the blocked caller go on, and the
          // tests read this text as soon as it returns.
          shown_text = text;
          PostMessageA(box, WM_COMMAND, button, 0);
          answered = true;
          return;
        }
        Sleep(20);
      }
    });
  }
  ~MessageBoxAnswerer() {
    // The flag cuts the polling short when no box came. The join is needed because destroying a
    // running std::thread ends the program.
    stop_ = true;
    worker_.join();
  }
  std::atomic<bool> answered{false};
  std::string shown_text;

 private:
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

// Hands the manager a pointer to its own record, so a test can change the song or its length
// between two steps.
class PlayingHost final : public MusicManagerHost {
 public:
  tagMusicInformation* CurrentSong() override { return &current; }
  double SongLength() override { return length; }
  tagMusicInformation current;
  double length = 0;
};

class MusicManagerLrcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = wintest::ScratchDirectory("mm_lrc");
    song_ = folder_ + "\\Morning.mp3";
    // Any bytes make an MPEG file for the information reader; the tag goes at its end.
    WriteBytes(song_, std::string(4096, '\x55'));
    manager_ = std::make_unique<MusicManager>("", nullptr, nullptr);
    manager_->SetHost(&host_);
    SetWindowPos(manager_->Handle(), HWND_TOP, 40, 40, 560, 480, SWP_SHOWWINDOW);
    ReadInformation(host_.current, song_);
    // The row's rounded time must not be what the lyric is timed by.
    host_.current.PlayTime = 99;
    host_.length = 100.0;
    // Comes after the host's song and length are set, because the editor takes both from the host
    // when it is shown.
    manager_->ShowSongEditor();
    wintest::PumpMessages(30ms);
  }
  void TearDown() override {
    // The manager writes the history file when it is destroyed, so it has to go before the file is
    // deleted.
    manager_.reset();
    DeleteFileA((forms::ProgramDirectory() + "HISTORY.PLA").c_str());
  }
  // Returns only when the click has been handled, including any message box it opens. That is why
  // boxes are answered from another thread.
  void Click(const char* button) { SendMessageA(manager_->ControlHandle(button), BM_CLICK, 0, 0); }
  std::string Box(const char* name) { return wintest::WindowText(manager_->ControlHandle(name)); }

  wintest::ScopedRegistryCleanup clean_;
  std::string folder_;
  std::string song_;
  PlayingHost host_;
  std::unique_ptr<MusicManager> manager_;
};

TEST_F(MusicManagerLrcTest, ImportFillsTheEditorAndOnlyChangeWritesTheSong) {
  const std::string lrc = folder_ + "\\Morning words.lrc";
  const std::string lrc_bytes =
      "[ti:Morning Light]\n[ar:The Quiet Hours]\n[00:10.00]<00:10.00>Morning <00:12.50>light\n[00:50.00]comes slowly\n";
  WriteBytes(lrc, lrc_bytes);
  const std::string song_before = ReadBytes(song_);
  ASSERT_EQ("Morning.mp3", Box("ETitle")) << "a song without tags is titled by its file name";
  ASSERT_TRUE(manager_->EditorTab().ImportLrc(lrc));
  // Calls the importer directly with the exact length. The next check but one compares this value
  // with codes worked out by hand, so the importer is not only tested against itself.
  const std::string expected = ImportLrcFile(lrc, 100.0, SystemCodePage())->Lyric;
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, Box("Lyric")) << "timed by the engine's exact length";
  // A code holds a share of the song's length: 10 s of 100 s is 0.1, 12.5 s is 0.125 and 50 s is
  // 0.5. With the row's 99 s the first would be about 0.101.
  EXPECT_EQ(EncodeTimeCode(0.1) + "Morning " + EncodeTimeCode(0.125) + "light\r\n" + EncodeTimeCode(0.5) +
                "comes slowly",
            expected);
  EXPECT_EQ(StripTimeCodes(expected), Box("LyricRO"));
  EXPECT_EQ("Morning Light", Box("ETitle")) << "a title that is only the file name is filled";
  EXPECT_EQ("The Quiet Hours", Box("EArtist"));
  EXPECT_EQ("", manager_->StatusText(2)) << "nothing was cut";
  EXPECT_EQ(song_before, ReadBytes(song_)) << "importing writes nothing into the song";
  EXPECT_EQ(lrc_bytes, ReadBytes(lrc));

  // Undo brings the old lyric back in one step.
  SendMessageA(manager_->ControlHandle("Lyric"), EM_UNDO, 0, 0);
  EXPECT_EQ("", Box("Lyric"));
  // An edit control keeps one level of undo, so a second undo takes back the first and the
  // imported lyric returns.
  SendMessageA(manager_->ControlHandle("Lyric"), EM_UNDO, 0, 0);
  EXPECT_EQ(expected, Box("Lyric"));

  {
    // Has to exist before the click, which does not return until the confirmation is closed. The
    // inner block ends the helper before the song is read.
    MessageBoxAnswerer confirm(IDYES);
    Click("BChange");
    ASSERT_TRUE(confirm.answered);
  }
  tagMusicInformation written;
  // Read from the disk into a fresh record, so the checks see what was really written.
  ReadInformation(written, song_);
  EXPECT_EQ(expected, written.LyricText);
  EXPECT_EQ("Morning Light", written.Title);
  // Compares only as many bytes as the song had before, since the new tag follows them.
  EXPECT_EQ(song_before, ReadBytes(song_).substr(0, song_before.size())) << "the audio stays as it was";
}

TEST_F(MusicManagerLrcTest, ACutLyricIsToldInTheStatusAndFailuresSayWhy) {
  manager_->ShowPage(ManagerPage::kEditor);
  const std::string lrc = folder_ + "\\long.lrc";
  std::string lines;
  // Ten lines share each second, so the stamps run from 10 to 39 s, all within the song's 100 s.
  // Only the number of lines is too large.
  for (int line = 0; line < 300; ++line) lines += "[00:" + std::to_string(10 + line / 10) + ".00]line\r\n";
  WriteBytes(lrc, lines);
  ASSERT_TRUE(manager_->EditorTab().ImportLrc(lrc));
  LyricCuts cut_lines;
  cut_lines.Lines = true;
  EXPECT_EQ(LyricCutMessage(cut_lines), manager_->StatusText(2));
  const std::string kept = Box("Lyric");
  // 255 of the 300 lines are kept, and the last has no line break after it, which leaves 254.
  EXPECT_EQ(255 - 1, static_cast<int>(std::count(kept.begin(), kept.end(), '\n')));

  // A song the player loads with a cut lyric says so too; one loaded whole clears it.
  tagMusicInformation loaded = host_.current;
  manager_->ReportLoadedLyric(loaded, cut_lines);
  EXPECT_EQ("Morning.mp3: " + LyricCutMessage(cut_lines), manager_->StatusText(2));
  manager_->ReportLoadedLyric(loaded, LyricCuts{});
  EXPECT_EQ("", manager_->StatusText(2));

  const std::string before = Box("Lyric");
  const std::string huge = folder_ + "\\huge.lrc";
  // One byte more than the limit, the smallest file that must be refused.
  WriteBytes(huge, std::string(kMaxLrcFileBytes + 1, 'x'));
  WriteBytes(folder_ + "\\plain.lrc", "no stamps here\r\n");
  struct Failure {
    std::string path;
    double length;
    const char* says;
  };
  const Failure failures[] = {
      {folder_ + "\\missing.lrc", 100, "cannot be read"},
      {huge, 100, "larger than 1 MB"},
      {folder_ + "\\plain.lrc", 100, "no time-stamped lines"},
      {lrc, 0, "not known yet"},
  };
  for (const Failure& failure : failures) {
    // The last case needs a song of unknown length, so the record's time is cleared along with the
    // host's. Showing the editor again makes it take up the new values, and the lyric is then put
    // back as the text a failed import must leave.
    host_.length = failure.length;
    host_.current.PlayTime = 0;
    manager_->ShowSongEditor();
    SetWindowTextA(manager_->ControlHandle("Lyric"), before.c_str());
    // A new helper for each case, because one answers a single box and then ends.
    MessageBoxAnswerer box;
    EXPECT_FALSE(manager_->EditorTab().ImportLrc(failure.path)) << failure.says;
    EXPECT_NE(std::string::npos, box.shown_text.find(failure.says)) << box.shown_text;
    EXPECT_EQ(before, Box("Lyric")) << "the box keeps its lyric: " << failure.says;
  }
}

// 38.44 s in steps of 0.01 s makes 3844 steps. Stamps with two decimals can therefore carry each
// code exactly, and the way out and back loses nothing.
TEST_F(MusicManagerLrcTest, ExportWritesEnhancedLrcThatImportsBackToTheSameCodes) {
  // At 38.44 s one time-code step is exactly a hundredth of a second.
  host_.length = 38.44;
  manager_->ShowSongEditor();
  const std::string lyric = "{0A}First {0F}words\r\n{10}second line\r\nno code here\r\n{V0}last";
  SetWindowTextA(manager_->ControlHandle("Lyric"), lyric.c_str());
  SetWindowTextA(manager_->ControlHandle("EArtist"), "Ann Grey");
  const std::string out = folder_ + "\\exported.lrc";
  // Removes a file left by an earlier run, so the bytes read below come from this export.
  DeleteFileA(out.c_str());
  ASSERT_TRUE(manager_->EditorTab().ExportLrc(out));
  const std::string bytes = ReadBytes(out);
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(std::string::npos, bytes.find("[ar:Ann Grey]\r\n"));
  for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
    // A line feed at the very start would have no byte before it to look at.
    ASSERT_GT(at, 0u);
    EXPECT_EQ('\r', bytes[at - 1]) << "every line ends in CR LF";
  }
  // The length must be the one used for the export, or the same stamps would turn into other
  // codes.
  const std::optional<LrcLyric> back = ImportLrcFile(out, 38.44, SystemCodePage());
  ASSERT_TRUE(back);
  // A line without a code takes the time of the line before it.
  EXPECT_EQ("{0A}First {0F}words\r\n{10}second line\r\n{10}no code here\r\n{V0}last", back->Lyric);
  EXPECT_EQ(lyric, Box("Lyric")) << "exporting leaves the box alone";

  MessageBoxAnswerer box;
  EXPECT_FALSE(manager_->EditorTab().ExportLrc(folder_ + "\\no such folder\\x.lrc"));
  EXPECT_NE(std::string::npos, box.shown_text.find("could not be written")) << box.shown_text;
}

}  // namespace
}  // namespace melodeck
